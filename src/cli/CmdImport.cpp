/*
 * Turns a VideoCD description (.xml) into a saved project file. The description is read into a
 * project document, its disc names are linked, and its type and playback-control defaults are set
 * globally before anything is restored. RestoreProject then fills an empty item list, ISO tree and
 * property set through a load target. The target's analyser runs a synchronous analysis and is
 * wrapped so each item also passes the checks of a file added to a project. Any aborted or refused
 * item stops the command before anything is written. Otherwise the disc folders are rebuilt from
 * the restored options, links are derived, the project is saved and its path is printed.
 */
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliProject.h"
#include "base/TextHelpers.h"
#include "base/UserInterface.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "settings/Settings.h"
#include "vcdimager/ImportDescription.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/SyncAnalysis.h"

// Returns kExitUsage for bad arguments, the code CliProject::Fail gives for a refusal, and kExitOk
// once the project is written.
int CmdImport(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Makes an editable project of a VideoCD description (one a rip wrote, or any the image\n"
      "builder accepts): its items analysed again, entries as chapters, its play lists with\n"
      "their links and keys, the files of its ISO 9660 part and its options. Each item passes\n"
      "the checks a file passes when it is added in the window; a refused item leaves no\n"
      "project behind."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("description"),
                               QStringLiteral("The VideoCD description (.xml)."));
  QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("The project file to write (.cpj)."),
                            QStringLiteral("PROJECT"));
  parser.addOption(output);
  QCommandLineOption expert(QStringLiteral("expert"),
                            QStringLiteral("Expert mode: some compliance checks of the items ask "
                                           "instead of\nrefusing; the project is an expert one."));
  parser.addOption(expert);
  QCommandLineOption noChecks(QStringLiteral("no-checks"),
                              QStringLiteral("With --expert: no MPEG compliance checks."));
  parser.addOption(noChecks);
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1 || !parser.isSet(output))
    return Usage(QStringLiteral("import needs one description and -o PROJECT"));
  if (parser.isSet(noChecks) && !parser.isSet(expert))
    return Usage(QStringLiteral("--no-checks needs --expert"));

  // The output path is made absolute once, so the name check and SaveProject both see the same
  // full path.
  const QString project = QFileInfo(parser.value(output)).absoluteFilePath();
  if (const QString refusal = ProjectFile::NameRefusal(project); !refusal.isEmpty())
    return CliProject::Fail(refusal);
  const QString description = QFileInfo(positional.first()).absoluteFilePath();
  TProjectDocument doc;
  // Read reports failure through a value that tests true and carries the message.
  if (const auto error = ImportDescription::Read(description, doc))
    return CliProject::Fail(error->Message());
  QString linkError;
  if (!ImportDescription::LinkDiscNames(doc, description, &linkError))
    return CliProject::Fail(linkError);
  // These global defaults come from the description and are set before RestoreProject runs.
  SetCurrentVideoCdType(doc.Properties.VideoCdType);
  TPbcSelection::SetDefaultWait(doc.Properties.PbcDefaultWait);
  TPbcSelection::SetDefaultUseNumericKeys(doc.Properties.PbcUseNumericKeys);

  TMpegFiles items;
  items.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
  TIsoTree tree;
  // The generated disc folders are built from the description's options before the restore fills
  // the tree.
  tree.SetHasCdromRoot(true);
  const TIsoDiscOptions discOptions = CliProject::DiscOptions(doc.Properties);
  IsoDiscFolders::RebuildAll(tree, items, discOptions);
  // The restore writes the properties into restored, while doc.Properties stays as the description
  // gave them.
  TVcdProperties restored;
  TProjectLoadTarget target;
  target.MpegFiles = &items;
  target.IsoTree = &tree;
  target.Properties = &restored;
  // The analyser captures sink by reference, so sink must outlive every analyser call; both are
  // locals here, and RestoreProject runs within this function.
  const TLogSink sink = context.Runner.LogSink();
  const bool relaxed = doc.Properties.RelaxedAps;
  target.Analyser = [relaxed, &sink](TMpegFile& item, QString& refusal) {
    return AnalyseSynchronously(item, relaxed, refusal, sink, CliProject::Interrupted);
  };
  // The items pass the checks of files added to a project.
  MpegChecks::TAcceptanceInput input;
  input.Type = doc.Properties.VideoCdType;
  input.System = doc.Properties.TvSystem;
  input.ExpertMode = parser.isSet(expert);
  input.ComplianceChecks = !parser.isSet(noChecks);
  // Scan offsets are updated only on an SVCD, and only when the description asks for it.
  input.UpdateScanOffsets =
      doc.Properties.VideoCdType == VideoCdType::Svcd10 && doc.Properties.UpdateScanOffsets;
  MpegChecks::ReadWarningSettings(input, GuiSettings());
  // input is fully filled before it goes to WithAddChecks, together with the item list the checks
  // count against.
  target.Analyser = ImportDescription::WithAddChecks(target.Analyser, input, items);
  const TProjectLoadResult loaded = RestoreProject(doc, target);
  // Progress is ended before the interruption check, so it also ends on an interrupted run.
  context.Runner.EndProgress();
  if (CliProject::Interrupted()) return kExitFailure;
  // If one item of five is refused, the message reads "1 of the description's MPEG files could not
  // be taken" and no file is written.
  if (loaded.Aborted || loaded.ItemsRefused > 0)
    return CliProject::Fail(
        QStringLiteral("no project was written: %1 of the description's MPEG files could not be "
                       "taken.")
            .arg(loaded.ItemsRefused));
  ImportDescription::AdoptTvSystem(items, restored);
  // Expert mode and compliance checks come from the command line, not from the description.
  restored.ExpertMode = parser.isSet(expert);
  restored.ComplianceChecks = !parser.isSet(noChecks);
  // The folders are rebuilt with the restored options, after the TV system has been adopted and
  // the mode flags have been set.
  IsoDiscFolders::RebuildAll(tree, items, CliProject::DiscOptions(restored));
  items.DeriveLinks();

  TVcdProperties p = ProjectFile::Snapshot(restored, &items, QString(), CliProject::MadeWithText());
  p.IsoTree = &tree;
  p.IsoRootNode = tree.RootNode();
  QString error;
  // A second interruption check comes just before the file is written.
  if (CliProject::Interrupted()) return kExitFailure;
  if (!ProjectFile::SaveProject(project, p, &error))
    return CliProject::Fail(
        QStringLiteral("the project \"%1\" cannot be written: %2").arg(project, error));
  // On success, only the absolute project path goes to standard output.
  QTextStream(stdout) << project << "\n";
  return kExitOk;
}
