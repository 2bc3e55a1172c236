#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "exec/CommandInterface.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/ProjectFile.h"

// The analyses of a project's MPEG files made ahead of its restore, as one asynchronous run of
// the command manager (the window's project load): the window stays responsive, Cancel works,
// and nothing else starts meanwhile. The restore then fills each item from the kept analysis
// lines without running a tool or turning the event loop.
class TProjectAnalyses {
 public:
  TProjectAnalyses();

  // One quiet analysis command per file, keeping its lines (queue them in one run).
  QList<TCommandInterface*> MakeCommands(const QStringList& files, bool relaxedAps,
                                         const TMinfoEnvironment& environment, TLogSink sink);
  // The analyser RestoreProject takes: an item is filled from its file's kept analysis; a file
  // whose analysis failed (or never ran) is refused with the analysis's own words.
  TProjectItemAnalyser Analyser() const;

 private:
  struct TResults {
    QHash<QString, QStringList> Lines;
    QHash<QString, QString> Refusals;
  };
  std::shared_ptr<TResults> m_results;
};
