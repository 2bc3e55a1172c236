/*
 * Runs the analyses of a project's MPEG files as commands and keeps their lines in one shared
 * TResults, keyed by absolute path. MakeCommands must be used, and its commands run, before the
 * Analyser it hands to the restore looks anything up; both hold the same shared_ptr, so the
 * results outlive whichever of the two goes first.
 */
#include "vcdimager/ProjectAnalyses.h"

#include <QFileInfo>

#include "base/Translate.h"
#include "model/MpegFile.h"
#include "vcdimager/ParseMpegAnalysis.h"

TProjectAnalyses::TProjectAnalyses() : m_results(std::make_shared<TResults>()) {}

QList<TCommandInterface*> TProjectAnalyses::MakeCommands(const QStringList& files, bool relaxedAps,
                                                         const TMinfoEnvironment& environment,
                                                         TLogSink sink) {
  const std::shared_ptr<TResults> results = m_results;
  QList<TCommandInterface*> commands = MakeAnalysisBatch(
      files, relaxedAps, environment,
      [results](TCommandInterface* sender, TExecuteStatus& status, bool&, TCommandParam*) {
        const TMinfoParam& p = static_cast<TCommandVcdXMinfo*>(sender)->Param();
        const QString path = QFileInfo(p.MpegPath).absoluteFilePath();
        if (status.IsSucceeded() && !p.AnalysisLines.isEmpty())
          results->Lines.insert(path, p.AnalysisLines);
        else if (!p.FailureText.trimmed().isEmpty())
          results->Refusals.insert(path, p.FailureText.trimmed());
      },
      std::move(sink));
  // Set on the fresh commands before they are queued, so each run keeps its lines and stays out of
  // the log.
  for (TCommandInterface* command : commands) {
    TMinfoParam& p = static_cast<TCommandVcdXMinfo*>(command)->Param();
    p.KeepLines = true;
    p.Quiet = true;
  }
  return commands;
}

TProjectItemAnalyser TProjectAnalyses::Analyser() const {
  const std::shared_ptr<TResults> results = m_results;
  return [results](TMpegFile& item, QString& refusal) {
    const QString path = QFileInfo(item.FullPath()).absoluteFilePath();
    const auto found = results->Lines.constFind(path);
    if (found != results->Lines.cend()) {
      // A copy, because ParseMpegAnalysis rewrites lines, so the same file can be restored again
      // from the same kept lines.
      QStringList lines = *found;
      ParseMpegAnalysis(lines, item);
      // Lines that do not reach the end of mpeg-info leave the item not analysed, and it is
      // refused like a failure.
      if (item.Analysed()) return true;
    }
    refusal = results->Refusals.value(
        path, FormatS(Tr(QStringLiteral("The MPEG analysis of %s failed.")), path));
    return false;
  };
}
