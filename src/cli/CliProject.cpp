/*
 * Opens, changes and saves project files for the command-line commands. Open reads the file and
 * locks it first when the project will be changed. It then sets the file's Video CD type and PBC
 * defaults as process-wide values and rebuilds the disc folders. After that it restores the items,
 * analysing each one synchronously as it is read. Save needs the same TCliOpenProject that Open
 * filled: it compares the file against the FileStamp recorded at read time. Ctrl-C style
 * interruption is polled through TCliSignals, which needs the event loop to turn. Errors are
 * printed to standard error with Fail.
 */
#include "CliProject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliSignals.h"
#include "Version.h"
#include "base/TextHelpers.h"
#include "base/UserInterface.h"
#include "iso/CdiFiles.h"
#include "model/PbcSelection.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/SyncAnalysis.h"
#include "vcdimager/VcdImagerTools.h"

namespace CliProject {

TIsoDiscOptions DiscOptions(const TDiscOptions& p) {
  return IsoDiscFolders::OptionsFor(p, CdiFiles::Folder());
}

QString MadeWithText() {
  return QStringLiteral(CORVIDA_PRODUCT_NAME) + QStringLiteral(" v") +
         QStringLiteral(CORVIDA_VERSION);
}

// The analyser's own failure text wins; otherwise the checks run in order: too big, missing, then
// wrong extension. The size is whole MiB, so 3,221,225,472 bytes reads 3072 MB.
QString RefusalText(const TMinfoParam& param) {
  const QString why = param.FailureText.trimmed();
  if (!why.isEmpty()) return TCliUserInterface::ConsoleWording(why);
  const QString path = QFileInfo(param.MpegPath.trimmed()).absoluteFilePath();
  if (param.TooBig)
    return QStringLiteral("the file %1 is too big (%2 MB; at most %3 MB)")
        .arg(path)
        .arg(QFileInfo(path).size() / 1024 / 1024)
        .arg(TCommandVcdXMinfo::MaximumMiB);
  if (!QFileInfo(path).isFile()) return QStringLiteral("the file %1 does not exist").arg(path);
  return QStringLiteral(
             "the file %1 is not an MPEG file (its extension is none of .mpg, .mpeg, .m1p, "
             ".m2p, .mmd)")
      .arg(path);
}

// Tries the lock for 100 ms per turn until it gets it. Returns null on an interruption or on an
// error that waiting cannot cure.
std::unique_ptr<QLockFile> LockProject(const QString& path) {
  auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
  // Held as long as the command runs, however long its analyses take: only the end of the
  // process that holds it frees it.
  lock->setStaleLockTime(0);
  bool told = false;
  for (;;) {
    if (const TCliSignals* interruption = TCliSignals::Instance();
        interruption && interruption->Received())
      return nullptr;
    if (lock->tryLock(100)) return lock;
    // LockFailedError means another process holds the lock. Any other error, such as an unwritable
    // folder, would repeat forever, so it ends the wait.
    if (lock->error() != QLockFile::LockFailedError) {
      Fail(QStringLiteral("the project \"%1\" cannot be locked for a change (%2 cannot be "
                          "written).")
               .arg(path, path + QStringLiteral(".lock")));
      return nullptr;
    }
    // The waiting notice is printed once, not on every 100 ms retry.
    if (!told) {
      qint64 pid = 0;
      QString host;
      QString application;
      lock->getLockInfo(&pid, &host, &application);
      if (application.isEmpty()) application = QStringLiteral("another program");
      QTextStream(stderr) << QStringLiteral(
                                 "waiting: the project \"%1\" is being changed by %2 (process "
                                 "%3); this change follows once it has ended.\n")
                                 .arg(path, application)
                                 .arg(pid);
      told = true;
    }
    // The signals arrive through the event loop.
    QCoreApplication::processEvents();
  }
}

bool Open(const QString& path, TCliContext& context, TCliOpenProject& project,
          const QString& notDone, bool forChange) {
  project.Path = QFileInfo(path).absoluteFilePath();
  if (forChange) {
    project.Lock = LockProject(project.Path);
    if (!project.Lock) return false;
  }
  TProjectDocument& doc = project.Document;
  if (const auto error = ReadProjectFile(project.Path, doc)) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + error->Message());
    return false;
  }
  const TVcdProperties& fromFile = doc.Properties;
  // These are process-wide settings; they come from the file before the folders are built and the
  // items restored.
  SetCurrentVideoCdType(fromFile.VideoCdType);
  TPbcSelection::SetDefaultWait(fromFile.PbcDefaultWait);
  TPbcSelection::SetDefaultUseNumericKeys(fromFile.PbcUseNumericKeys);
  project.Items.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
  project.Tree.SetHasCdromRoot(true);
  const TIsoDiscOptions discOptions = DiscOptions(fromFile);
  // The folders are built from the options before the restore so the tree exists for it to fill.
  // They are rebuilt again after the restore, once the items are in.
  IsoDiscFolders::RebuildAll(project.Tree, project.Items, discOptions);
  TProjectLoadTarget target;
  target.MpegFiles = &project.Items;
  target.IsoTree = &project.Tree;
  target.Properties = &project.Properties;
  const TLogSink sink = context.Runner.LogSink();
  // The lambda captures fromFile and sink by reference. That holds only because RestoreProject
  // calls it within this function.
  target.Analyser = [&fromFile, &sink](TMpegFile& item, QString& refusal) {
    return AnalyseSynchronously(item, fromFile.RelaxedAps, refusal, sink, Interrupted);
  };
  const TProjectLoadResult loaded = RestoreProject(doc, target);
  // Progress ends before any result is checked, so every exit path closes it.
  context.Runner.EndProgress();
  if (Interrupted()) return false;
  if (loaded.Error) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + loaded.Error->Message());
    return false;
  }
  // A single refused item fails the whole open rather than going on with a partial project.
  if (loaded.Aborted || loaded.ItemsRefused > 0) {
    Fail(QStringLiteral("the project \"%1\" %2: %3 of its MPEG files could not be restored.")
             .arg(project.Path, notDone)
             .arg(loaded.ItemsRefused));
    return false;
  }
  IsoDiscFolders::RebuildAll(project.Tree, project.Items, discOptions);
  return true;
}

void RebuildFolders(TCliOpenProject& project) {
  SetCurrentVideoCdType(project.Properties.VideoCdType);
  IsoDiscFolders::RebuildAll(project.Tree, project.Items, DiscOptions(project.Properties));
}

bool Interrupted() {
  const TCliSignals* interruption = TCliSignals::Instance();
  if (!interruption) return false;
  // Events are processed only while nothing has been received, since the signal handler reports
  // through the event loop.
  if (interruption->Received() == 0) QCoreApplication::processEvents();
  return interruption->Received() != 0;
}

bool Save(TCliOpenProject& project) {
  if (Interrupted()) return false;
  TDiscOptions options = project.Properties.Options();
  options.IsoTree = &project.Tree;
  options.IsoRootNode = project.Tree.RootNode();
  // Folders and links are brought up to date before the snapshot, so the saved file matches the
  // in-memory project.
  RebuildFolders(project);
  project.Items.DeriveLinks();
  TVcdProperties p = ProjectFile::Snapshot(options, &project.Items,
                                           project.Properties.OutputBaseName, MadeWithText());
  // The stamp taken when the file was read detects a write by another program. In that case the
  // other program's change is kept.
  if (ProjectFile::ChangedSince(project.Path, project.Document.FileStamp)) {
    Fail(QStringLiteral("the project \"%1\" was changed by another program since it was read "
                        "(at %2): its change is kept and this one was not saved.")
             .arg(project.Path,
                  QFileInfo(project.Path).lastModified().toString(QStringLiteral("HH:mm:ss"))));
    return false;
  }
  QString error;
  // SaveProject refreshes FileStamp, so a later Save of the same project does not mistake its own
  // write for a foreign change.
  if (ProjectFile::SaveProject(project.Path, p, &error, &project.Document.FileStamp)) return true;
  Fail(QStringLiteral("the project \"%1\" cannot be written: %2").arg(project.Path, error));
  return false;
}

// Returns the failure exit code so a command can end with return Fail(...).
int Fail(const QString& text) {
  QTextStream(stderr) << "error: " << text << "\n";
  return kExitFailure;
}

}  // namespace CliProject
