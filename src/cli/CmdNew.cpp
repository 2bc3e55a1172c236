/*
 * Makes a new project file from MPEG files given on the command line. CmdNew first validates the
 * options against the chosen disc type and checks the output name. It then sets the global disc
 * type and playback-control defaults and runs an analysis batch. For each analysed file, the
 * accept callback runs the acceptance gate, takes accepted items into the shared item list and
 * counts refusals. A single refusal ends the run without writing. Otherwise the disc properties
 * are filled, the ISO tree gets its generated folders plus the user's root and EXT files, links
 * are derived, the project is saved and its name is printed.
 */
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliProject.h"
#include "base/TextHelpers.h"
#include "iso/CdiFiles.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "model/VolumeLabel.h"
#include "settings/Settings.h"
#include "settings/TypedSettings.h"
#include "vcdimager/AuthoringPreparation.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/UsefulMpeg.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

// Matching ignores case ("SVCD" works). On an unknown text, type is left as it was and false is
// returned.
bool TypeFromText(const QString& text, VideoCdType& type) {
  const QString t = text.toLower();
  if (t == QLatin1String("vcd11"))
    type = VideoCdType::Vcd11;
  else if (t == QLatin1String("vcd20"))
    type = VideoCdType::Vcd20;
  else if (t == QLatin1String("svcd"))
    type = VideoCdType::Svcd10;
  else
    return false;
  return true;
}

// Matching ignores case, and an unknown text leaves system unchanged.
bool SystemFromText(const QString& text, TvSystem& system) {
  const QString t = text.toLower();
  if (t == QLatin1String("pal"))
    system = TvSystem::Pal;
  else if (t == QLatin1String("ntsc"))
    system = TvSystem::Ntsc;
  else
    return false;
  return true;
}

// Adds the user's files to a folder of the tree; false (with the reason shown) when one is
// refused.
bool AddUserFiles(TIsoTree& tree, TIsoTreeNode* folder, const QStringList& paths) {
  // Each path must be an existing regular file. The first refused file stops the loop, leaving the
  // earlier files in the tree.
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.isFile()) {
      CliProject::Fail(QStringLiteral("the file \"%1\" does not exist.").arg(path));
      return false;
    }
    TIsoTreeNode* node = tree.AddFile(folder, info.absoluteFilePath(), false, false, false);
    if (!tree.Conflicts.isEmpty()) {
      for (const QString& conflict : tree.Conflicts)
        CliProject::Fail(TCliUserInterface::PlainText(conflict));
      return false;
    }
    // A missing node, or one whose Origin is not this file, means the file did not get onto the
    // disc as itself.
    if (!node || node->Origin() != info.absoluteFilePath()) {
      CliProject::Fail(QStringLiteral("the file \"%1\" cannot be put on the disc.")
                           .arg(info.absoluteFilePath()));
      return false;
    }
  }
  return true;
}

}  // namespace

int CmdNew(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Makes a project file from MPEG files, in the order given. Each file is analysed and\n"
      "passes the checks a file passes when it is added in the window; a refused file leaves\n"
      "no project behind. An existing project file of that name is replaced."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("files"),
                               QStringLiteral("The MPEG files: videos, stills, audio."),
                               QStringLiteral("FILE..."));
  QCommandLineOption type({QStringLiteral("t"), QStringLiteral("type")},
                          QStringLiteral("Disc type: vcd11, vcd20 or svcd."),
                          QStringLiteral("TYPE"));
  QCommandLineOption system({QStringLiteral("s"), QStringLiteral("system")},
                            QStringLiteral("TV system: pal or ntsc."), QStringLiteral("SYSTEM"));
  QCommandLineOption pbc(QStringLiteral("pbc"),
                         QStringLiteral("Interactivity (PlayBack Control), VCD 2.0 and SVCD."));
  QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("The project file (.cpj)."), QStringLiteral("PROJECT"));
  QCommandLineOption isoFile(QStringLiteral("iso-file"),
                             QStringLiteral("A file for the disc's root folder (repeatable)."),
                             QStringLiteral("PATH"));
  QCommandLineOption extFile(QStringLiteral("ext-file"),
                             QStringLiteral("A file for the disc's EXT folder, VCD 2.0 and SVCD "
                                            "(repeatable)."),
                             QStringLiteral("PATH"));
  QCommandLineOption relaxed(QStringLiteral("relaxed-aps"),
                             QStringLiteral("Relax the APS constraints for chapter entry points."));
  QCommandLineOption expert(QStringLiteral("expert"),
                            QStringLiteral("Expert mode: some compliance checks ask instead of "
                                           "refusing."));
  QCommandLineOption noChecks(QStringLiteral("no-checks"),
                              QStringLiteral("With --expert: no MPEG compliance checks."));
  QCommandLineOption scanOffsets(
      QStringLiteral("update-scan-offsets"),
      QStringLiteral("SVCD: update the scan data offsets of the MPEG files (no question about\n"
                     "files encoded with the Chinese specifications, unless the setting\n"
                     "ShowSDOWarning is on)."));
  QCommandLineOption cdi(
      QStringLiteral("cdi"),
      QStringLiteral("VCD 1.1 / 2.0: put the default CD-i application on the disc. Its files\n"
                     "(CDI_VCD.APP, CDI_TEXT.FNT, CDI_IMAG.RTF, optionally CDI_VCD.CFG) are\n"
                     "not shipped: they are read from the data folder's Cdi or\n"
                     "$XDG_DATA_HOME/corvida/Cdi."));
  parser.addOptions(
      {type, system, pbc, output, isoFile, extFile, relaxed, expert, noChecks, scanOffsets, cdi});
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;

  const QStringList files = parser.positionalArguments();
  // The type, the system, the output name and at least one file are all required.
  if (files.isEmpty() || !parser.isSet(type) || !parser.isSet(system) || !parser.isSet(output))
    return Usage(
        QStringLiteral("new needs -t TYPE, -s SYSTEM, -o PROJECT and at least one MPEG "
                       "file"));
  // These starting values are always replaced or lead to a usage exit.
  VideoCdType discType = VideoCdType::Vcd20;
  if (!TypeFromText(parser.value(type), discType))
    return Usage(QStringLiteral("-t takes vcd11, vcd20 or svcd"));
  TvSystem tvSystem = TvSystem::Pal;
  if (!SystemFromText(parser.value(system), tvSystem))
    return Usage(QStringLiteral("-s takes pal or ntsc"));
  // Each option is checked against the disc type: --pbc and --ext-file need VCD 2.0 or SVCD,
  // --update-scan-offsets needs SVCD, and --cdi needs a VCD.
  if (parser.isSet(pbc) && discType == VideoCdType::Vcd11)
    return Usage(QStringLiteral("--pbc needs a VCD 2.0 or SVCD disc"));
  if (parser.isSet(extFile) && discType == VideoCdType::Vcd11)
    return Usage(QStringLiteral("--ext-file needs a VCD 2.0 or SVCD disc"));
  if (parser.isSet(noChecks) && !parser.isSet(expert))
    return Usage(QStringLiteral("--no-checks needs --expert"));
  if (parser.isSet(scanOffsets) && discType != VideoCdType::Svcd10)
    return Usage(QStringLiteral("--update-scan-offsets needs an SVCD disc"));
  if (parser.isSet(cdi) && discType == VideoCdType::Svcd10)
    return Usage(QStringLiteral("--cdi needs a VCD 1.1 or VCD 2.0 disc"));
  // The CD-i files are checked before any analysis starts, so a missing file costs no analysis
  // time.
  if (parser.isSet(cdi))
    if (const QString refusal = CdiFiles::MissingFilesRefusal(); !refusal.isEmpty())
      return CliProject::Fail(TCliUserInterface::ConsoleWording(refusal));

  QString projectName = parser.value(output);
  // A name without a suffix gets ".cpj": "disc" becomes "disc.cpj". A name such as "disc.old"
  // keeps its own suffix.
  if (QFileInfo(projectName).suffix().isEmpty()) projectName += QStringLiteral(".cpj");
  TAuthoringPreparation names;
  // CheckOutputName may return another name, or an empty one, which ends the command.
  projectName = names.CheckOutputName(projectName, ProjectFile::Extension, false);
  if (projectName.isEmpty()) return kExitFailure;
  if (const QString refusal = ProjectFile::NameRefusal(projectName); !refusal.isEmpty())
    return CliProject::Fail(refusal);

  // The type and the playback-control defaults (a wait of 2, numeric keys on) are set before the
  // analysis, which runs with them in place.
  SetCurrentVideoCdType(discType);
  TPbcSelection::SetDefaultWait(2);
  TPbcSelection::SetDefaultUseNumericKeys(true);
  TMpegFiles items;
  items.SetNbMaxFiles(Vcd::MaxFilesMainWindow);

  // The acceptance gate of every analysed file, as the window's add-files run has it.
  int refused = 0;
  const bool expertMode = parser.isSet(expert);
  const bool complianceChecks = !parser.isSet(noChecks);
  // The runner calls this once per analysed file. The parameter is cast to TMinfoParam, which
  // carries the item, its texts and the TooBig flag. refused, items and tvSystem are captured by
  // reference and shared across calls.
  auto accept = [&](TCommandInterface*, TExecuteStatus& status, bool& continueRun,
                    TCommandParam* param) {
    auto* p = static_cast<TMinfoParam*>(param);
    TMpegFile* item = p->Item.get();
    bool accepted = false;
    bool gateSpoke = false;
    // Only a successful analysis of an existing, analysed item reaches the gate. A cancelled
    // status stops the run, and that file is still counted as refused.
    if (status.IsSucceeded() && item && item->Analysed()) {
      MpegChecks::TAcceptanceInput input;
      input.Type = discType;
      input.System = tvSystem;
      // The counts passed to the gate are those of the files taken so far, so each acceptance sees
      // the items taken before it.
      input.NbItems = items.Count();
      input.NbSequences = items.NbSequences();
      input.NbSegments = items.NbSegments();
      input.ExpertMode = expertMode;
      input.ComplianceChecks = complianceChecks;
      input.UpdateScanOffsets = parser.isSet(scanOffsets);
      // The warnings the user switched off in the window's settings, or with --set.
      MpegChecks::ReadWarningSettings(input, GuiSettings());
      accepted = MpegChecks::AcceptAnalysedMpeg(*item, input);
      gateSpoke = !accepted;
      // If the gate changes the TV system, later files are checked against the new one, and the
      // project is saved with it.
      if (input.TvSystemChanged) tvSystem = input.System;
    } else if (status.IsCancelled()) {
      continueRun = false;
    }
    // Only one message is shown per refused file: the analysis failure text, or the gate's own
    // message, or none for a too-big file, or the generic refusal text.
    if (!accepted) {
      ++refused;
      if (!p->FailureText.isEmpty())
        UserInterface().ShowMessage(TMsgKind::Error, CR + p->FailureText);
      else if (!gateSpoke && !p->TooBig)  // a too-big file's box has spoken
        CliProject::Fail(CliProject::RefusalText(*p));
      return;
    }
    if (!p->WarningsText.isEmpty())
      UserInterface().ShowMessage(TMsgKind::Information, p->WarningsText);
    // TakeItem hands the item over. If the list refuses it, it is deleted here and counted as
    // refused.
    TMpegFile* taken = p->TakeItem();
    if (!items.Add(taken)) {
      delete taken;
      ++refused;
    }
  };
  TMinfoEnvironment environment;
  QStringList absolute;
  // The batch gets absolute paths, so later file references do not depend on the working
  // directory.
  for (const QString& f : files) absolute << QFileInfo(f).absoluteFilePath();
  {
    // The bracket lives exactly as long as the run, and it ends when this block closes.
    TPbcUpdateBracket bracket;
    context.Runner.Run(MakeAnalysisBatch(absolute, parser.isSet(relaxed), environment, accept,
                                         context.Runner.LogSink()),
                       QStringLiteral("MpegFilesVcdAddRequest"), false,
                       TRunOptions::OneSlotPerCore);
  }
  // For example, one refusal among three files reports "1 of 3 files refused".
  if (refused > 0)
    return CliProject::Fail(QStringLiteral("%1 of %2 files refused: no project was written.")
                                .arg(refused)
                                .arg(files.size()));

  TVcdProperties p;
  p.VideoCdType = discType;
  p.TvSystem = tvSystem;
  p.PbcEnabled = parser.isSet(pbc);
  p.ExpertMode = expertMode;
  p.ComplianceChecks = complianceChecks;
  p.RelaxedAps = parser.isSet(relaxed);
  p.UpdateScanOffsets = parser.isSet(scanOffsets);
  p.DefaultCdiApplication = parser.isSet(cdi);
  // The CD-i application id is filled only when --cdi is given.
  if (p.DefaultCdiApplication) p.ApplicationId = CdiFiles::ApplicationId();
  // As the window names a disc: after its first item only when FillVolumeLabel asks for it.
  p.VolumeId =
      VolumeLabel::AfterFirstItem(VolumeLabel::DefaultFor(discType), items.Item(0)->FileName(),
                                  TypedSettings::FillVolumeLabel(GuiSettings()));
  p.MadeWithText = CliProject::MadeWithText();
  p.ImagerVariant = VcdImagerTools::StandardFlavour;
  p.MpegFiles = &items;
  // A disc that has segments but no sequence gets a stock video for the current TV system and disc
  // type as its sequence file.
  if (items.NbSequences() == 0 && items.NbSegments() > 0)
    p.OnlySegmentsSequenceFile = StockVideoPath(p.TvSystem, p.VideoCdType);
  // The empty segment folder is used only when the segment folder is always written and there are
  // no segments.
  p.EmptySegmentFolder = p.AlwaysSegmentFolder && items.NbSegments() == 0;

  // The disc's file tree with its generated folders, and the user's own files.
  TIsoTree tree;
  // The generated folders are built before the user's files are added, so EXT can be found below.
  tree.SetHasCdromRoot(true);
  tree.SetTitle(p.VolumeId);
  IsoDiscFolders::RebuildAll(tree, items, CliProject::DiscOptions(p));
  if (!AddUserFiles(tree, tree.RootNode(), parser.values(isoFile))) return kExitFailure;
  // The EXT folder is looked up only when --ext-file was given, and that option was already
  // limited to VCD 2.0 and SVCD.
  if (parser.isSet(extFile) &&
      !AddUserFiles(tree, tree.FindChild(tree.RootNode(), QStringLiteral("EXT")),
                    parser.values(extFile)))
    return kExitFailure;
  p.IsoTree = &tree;
  p.IsoRootNode = tree.RootNode();

  // Links are derived once the item list is final, before the check for interruption and before
  // saving.
  items.DeriveLinks();
  if (CliProject::Interrupted()) return kExitFailure;
  QString error;
  if (!ProjectFile::SaveProject(projectName, p, &error))
    return CliProject::Fail(
        QStringLiteral("the project \"%1\" cannot be written: %2").arg(projectName, error));
  QTextStream(stdout) << projectName << "\n";
  return kExitOk;
}
