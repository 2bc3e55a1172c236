#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "exec/CommandInterface.h"
#include "recording/BurnSequence.h"
#include "vcdimager/AuthoringPreparation.h"

class TCommandsManager;
class TMpegFiles;
struct TBuildParam;

// What an authoring run leaves behind.
struct TAuthoringResult {
  // Every command of the run succeeded.
  bool Succeeded = false;
  // The description written.
  QString XmlFile;
  // The image files written: the .bin and .cue, or the .toc and its _NN.img files (none for
  // a description only, or when the build failed).
  QStringList ImageFiles;
  // The builder put two chapters on one entry point.
  bool ChaptersMerged = false;
};

// What the run takes from its caller besides the disc.
struct TAuthoringRunSettings {
  // Receives every log line of the run's tools.
  TLogSink LogSink;
  // Receives the command lines of the tools (the log page's "Command Lines").
  TCommandMemo* CommandLines = nullptr;
  // The cue sheet names the bin file without its folder ("Expert_LongBinNameOnly").
  bool LongBinNameOnly = true;
  // The VCDImager version text the image build logs first.
  QString ImagerVersionText;
  // The writer of the burn sequence; without one nothing is burned, whatever Simulate and
  // Burn say.
  std::shared_ptr<const TCdrDaoSettings> Writer;
  // The writer page's choices (eject, reload, overburn, force, the blank confirmation); the
  // run fills in the image, Simulate, Burn, the copies and the deletions.
  TBurnOptions Burn;
  // The image is the result the caller asked for (the command line): a burn never deletes it.
  bool KeepImage = false;
};

// The authoring run behind "Go" and corvida-cli author: the checks before anything runs, the
// description, the image build and the burn sequence, queued on the command manager as the
// run "GoVcdCreation". It asks the user only through the user interface; the window and the
// command line both start it and follow it through its signals. A refused start (a box was
// shown, or a dialog cancelled) starts nothing and emits nothing.
class TAuthoringRun : public QObject {
  Q_OBJECT

 public:
  // The preparation keeps the output name and its overwrite confirmation between runs.
  TAuthoringRun(TCommandsManager& manager, TAuthoringPreparation& preparation,
                QObject* parent = nullptr);
  ~TAuthoringRun() override;

  TAuthoringRunSettings Settings;

  // Checks the disc, prepares the output files and starts the run. False when refused or
  // when a run is already active.
  bool Start(TMpegFiles& files, const TAuthoringInput& input);
  bool IsRunning() const { return m_running; }

  TAuthoringPreparation& Preparation() { return m_preparation; }

 signals:
  // The checks passed and the commands are queued; the run starts right after. outputName is
  // the main output file (the .xml, .bin or .toc), as the output box shows it.
  void Starting(const QString& outputName);
  // The description's text, as the XML viewer shows it.
  void XmlGenerated(const QString& xmlText);
  void Finished(const TAuthoringResult& result);

 private:
  void QueueDescription(const std::shared_ptr<TVcdProperties>& snapshot);
  void QueueImageBuild(const TVcdProperties& snapshot);
  // The burn sequence after the image build; false when nothing is to be burned.
  bool QueueBurn(const TVcdProperties& snapshot);
  // A burn that did not succeed keeps the temporary image: the failure box says where.
  void NoteKeptImage(TCommandsManager& manager);
  void RunEnded(bool allSucceeded);

  TCommandsManager& m_manager;
  TAuthoringPreparation& m_preparation;
  bool m_running = false;
  QString m_xmlFile;
  std::shared_ptr<TBuildParam> m_build;
  // A temporary image (outside expert mode) is deleted once the burn succeeded, never after
  // a failed burn.
  bool m_deleteTemporaryImage = false;
};
