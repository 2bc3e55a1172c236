/*
 * The author command opens a project without its lock and refuses it when a user file of its ISO
 * tree is gone. It builds an authoring input from the restored project values plus any
 * command-line overrides, then settles and checks the output base before anything is built. With
 * --burn, the writer and burn options are resolved first, so a missing drive fails early. A
 * TAuthoringRun then runs in a local event loop that SIGINT or SIGTERM can cancel through the
 * runner, and on success the paths of the files that exist are printed on standard output.
 */
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliDisc.h"
#include "CliProject.h"
#include "CliSignals.h"
#include "base/TextHelpers.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "settings/Translate.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/AuthoringRun.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/SyncAnalysis.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

// The authoring input of a project: its own options, as the window's controls hold them once
// the project is open.
TAuthoringInput InputFromProject(const TVcdProperties& p) {
  TAuthoringInput in;
  // All of the project's options are copied first; the lines below then override single fields.
  in.Options() = p.Options();
  // The box counts only in expert mode, as in the window.
  in.XmlOnly = p.ExpertMode && p.XmlOnly;
  in.ImagerVariant = VcdImagerTools::StandardFlavour;
  in.MadeWithText = CliProject::MadeWithText();
  // Nothing is burned: the image is the result, under the name the user gave.
  in.SimulateEnabled = false;
  in.BurnEnabled = false;
  in.UseTemporaryName = false;
  return in;
}

// The first of the user's files in a project's file tree whose source is gone. The CD-i
// folder of the default application is rebuilt from the program's data, not from the file.
QString MissingUserFile(const QList<TProjectFsNode>& nodes, bool skipCdi) {
  for (const TProjectFsNode& node : nodes) {
    // skipCdi is passed only at the top level, so a folder named CDI (in any case) is skipped
    // among the root nodes only. Nested calls pass false.
    if (skipCdi && node.IsFolder &&
        node.Name.compare(QLatin1String("CDI"), Qt::CaseInsensitive) == 0)
      continue;
    // A file node counts as missing when its Src is not an existing regular file, so a folder at
    // that path also counts. The first one found, depth first, is returned; an empty string means
    // none is missing.
    if (!node.IsFolder && !QFileInfo(node.Src).isFile()) return node.Src;
    if (const QString missing = MissingUserFile(node.Children, false); !missing.isEmpty())
      return missing;
  }
  return {};
}

// The files an authoring run on this base replaces.
QStringList OutputFiles(const QString& base, const TAuthoringInput& input) {
  // The XML is always written. Toc and Toast images add the .toc file and its data files, and
  // every other type adds .bin and .cue.
  QStringList files{base + QStringLiteral(".xml")};
  if (input.XmlOnly) return files;
  if (input.CdImageType == CdImageType::Toc || input.CdImageType == CdImageType::Toast)
    files << base + QStringLiteral(".toc") << TCommandVcdXBuild::TocDataFiles(base);
  else
    files << base + QStringLiteral(".bin") << base + QStringLiteral(".cue");
  return files;
}

// The output base must be a plain file name in a writable folder, its files plain files;
// existing files are replaced only when confirmed (--yes without a terminal).
int CheckOutputBase(const QString& base, const TAuthoringInput& input, bool suggested) {
  const QFileInfo info(base);
  const QString name = info.fileName();
  // This refuses an empty name, as for a base ending in "/", and a name starting with a dot.
  if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
    return CliProject::Fail(
        QStringLiteral("the output name \"%1\" is not a file name: give one with -o.").arg(base));
  // The whole path is checked, not just the file name. Any character below 0x20, or DEL, refuses
  // it.
  for (const QChar c : base)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      return CliProject::Fail(QStringLiteral("the output name \"%1\" holds a control character "
                                             "(a line break or the like): give another with -o.")
                                  .arg(base));
  const QFileInfo folder(info.absolutePath());
  if (!folder.isDir() || !folder.isWritable())
    return CliProject::Fail(
        QStringLiteral("the output folder \"%1\" does not exist or cannot be written.")
            .arg(folder.filePath()));
  QStringList existing;
  for (const QString& f : OutputFiles(base, input)) {
    const QFileInfo file(f);
    // A dangling symbolic link is not reported by exists but is by isSymLink, so it still reaches
    // the check below and is refused.
    if (!file.exists() && !file.isSymLink()) continue;
    // Folders, other special files and symbolic links are refused rather than replaced.
    if (!file.isFile() || file.isSymLink())
      return CliProject::Fail(
          QStringLiteral("\"%1\" is not a plain file: it is not replaced; give another name "
                         "with -o.")
              .arg(f));
    existing << f;
  }
  if (existing.isEmpty()) return kExitOk;
  const QString question =
      (suggested ? QStringLiteral("The project's output name would replace existing files:\n  %1\n")
                 : QStringLiteral("The output name would replace existing files:\n  %1\n"))
          .arg(existing.join(QStringLiteral("\n  "))) +
      QStringLiteral("Replace them?");
  // No is the default, and only an explicit Yes lets the existing files be replaced.
  if (UserInterface().Ask(TMsgKind::Warning, question, TMsgButton::Yes | TMsgButton::No,
                          TMsgButton::No) == TMsgButton::Yes)
    return kExitOk;
  return CliProject::Fail(
      QStringLiteral("existing files were not replaced: give another output name with -o, or "
                     "--yes to replace them."));
}

}  // namespace

int CmdAuthor(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Authors a project: checks it as \"Go\" does in the window, writes its VideoCD\n"
      "description (BASE.xml) and builds the disc image (BASE.bin and BASE.cue, or BASE.toc\n"
      "and its BASE_NN.img files). Options not given are taken from the project.\n"
      "BASE defaults to the project's output name, else to the project file's path without\n"
      "\".cpj\". Existing output files are replaced only with --yes (or when confirmed on a\n"
      "terminal), and only once the new image is complete: a failed or interrupted run\n"
      "leaves them as they were.\n"
      "A project file changed outside the program is refused, and so is a\n"
      "project one of whose MPEG files is missing or has changed."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("project"),
                               QStringLiteral("The project file (.cpj)."));
  QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("Output path without extension."),
                            QStringLiteral("BASE"));
  QCommandLineOption image(QStringLiteral("image"), QStringLiteral("cue, advcue or toc."),
                           QStringLiteral("TYPE"));
  QCommandLineOption sector2336(QStringLiteral("sector-2336"),
                                QStringLiteral("Use 2336-byte sectors (instead of 2352)."));
  QCommandLineOption xmlOnly(QStringLiteral("xml-only"),
                             QStringLiteral("Write the description only, no image."));
  QCommandLineOption bareBin(
      QStringLiteral("bare-bin-name"),
      QStringLiteral("Write the bin file's bare name into the cue sheet (the default)."));
  QCommandLineOption longBinName(
      QStringLiteral("long-bin-name"),
      QStringLiteral("Write the bin file's full path into the cue sheet."));
  parser.addOptions({output, image, sector2336, xmlOnly, bareBin, longBinName});
  QCommandLineOption burnOption(
      QStringLiteral("burn"),
      QStringLiteral("Burn the image after the build (disc information, blanking of a written\n"
                     "CD-RW, then the write of every copy). The image is kept."));
  parser.addOption(burnOption);
  TDriveOptions drive;
  drive.Add(parser, true);
  TBurnCliOptions burn;
  burn.Add(parser);
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;

  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1) return Usage(QStringLiteral("author needs one project file"));
  const bool burning = parser.isSet(burnOption);
  if (!burning) {
    // Drive and burn options are refused without --burn. The message names each option by its
    // first name.
    for (const QCommandLineOption* o : {&drive.Device, &drive.Driver, &drive.Speed, &burn.Simulate,
                                        &burn.Copies, &burn.Eject, &burn.Overburn})
      if (parser.isSet(*o))
        return Usage(QStringLiteral("--%1 goes with --burn").arg(o->names().constFirst()));
  }
  if (burning && !burn.CopyCount(parser))
    return Usage(QStringLiteral("--copies takes a number from 1 to 9"));
  if (burning && parser.isSet(xmlOnly))
    return Usage(QStringLiteral("--burn needs an image, not --xml-only"));
  // The type is lowercased, so "TOC" or "Cue" is accepted too.
  const QString typeText = parser.value(image).toLower();
  if (parser.isSet(image) && typeText != QLatin1String("cue") &&
      typeText != QLatin1String("advcue") && typeText != QLatin1String("toc"))
    return Usage(QStringLiteral("--image takes cue, advcue or toc"));

  const QFileInfo projectInfo(positional.first());
  TCliOpenProject project;
  // Because forChange is false, no lock is taken and the project is never saved by this command.
  if (!CliProject::Open(positional.first(), context, project, QStringLiteral("was not authored"),
                        false))
    return kExitFailure;
  const QString& projectPath = project.Path;
  const TVcdProperties& fromFile = project.Document.Properties;
  const TVcdProperties& restored = project.Properties;
  TMpegFiles& items = project.Items;
  TIsoTree& tree = project.Tree;
  const TLogSink sink = context.Runner.LogSink();
  // The tree leaves out a file that is gone: the disc would silently lack it.
  const bool defaultCdi =
      fromFile.DefaultCdiApplication && fromFile.VideoCdType != VideoCdType::Svcd10;
  if (const QString missing = MissingUserFile(project.Document.FileSystem, defaultCdi);
      !missing.isEmpty())
    return CliProject::Fail(
        QStringLiteral("the project \"%1\" was not authored: the file \"%2\" of the disc's ISO "
                       "9660 part does not exist.")
            .arg(projectPath, missing));

  TAuthoringInput input = InputFromProject(restored);
  if (parser.isSet(image)) input.CdImageType = CdImageTypeFromText(typeText);
  if (parser.isSet(sector2336)) input.CdImageAs2336 = true;
  if (parser.isSet(xmlOnly)) input.XmlOnly = true;
  input.LogVerbose = context.Runner.Verbose;
  input.IsoTree = &tree;
  input.IsoRootNode = tree.RootNode();
  // The sectors of the user's files are counted from the tree for the chosen disc type.
  input.UserIsoSectors = IsoDiscFolders::UserFilesSectors(tree, input.VideoCdType);

  // The output base: the user's, the project's own, or the project file's path. A name that
  // comes from the project file is only a suggestion: a received project must not choose
  // which files are replaced.
  QString base = TAuthoringPreparation::Unquoted(parser.value(output));
  bool suggested = false;
  if (base.isEmpty()) {
    base = restored.OutputBaseName.trimmed();
    suggested = !base.isEmpty();
    // A relative name from the project is resolved against the project file's folder, not the
    // current directory.
    if (suggested && QFileInfo(base).isRelative()) base = projectInfo.absoluteDir().filePath(base);
  }
  if (base.isEmpty()) {
    base = projectPath;
    // For example, "/d/show.cpj" becomes "/d/show"; the extension is matched regardless of case.
    if (base.endsWith(QStringLiteral(".cpj"), Qt::CaseInsensitive)) base.chop(4);
  }
  // The base is made absolute and cleaned, so "/d/a/../b" becomes "/d/b" before the checks.
  base = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
  if (const int refused = CheckOutputBase(base, input, suggested); refused != kExitOk)
    return refused;

  // The writer is found before anything is built: a burn without a drive fails at once.
  std::shared_ptr<TCdrDaoSettings> writer;
  if (burning) {
    int code = kExitOk;
    // When no writer is found, Writer sets code, and that code is returned.
    writer = Writer(parser, drive, context, &code);
    if (!writer) return code;
    const TBurnOptions b = burn.Options(parser);
    input.SimulateEnabled = input.BurnEnabled = true;
    input.SimulateTicked = b.Simulate;
    input.BurnTicked = b.Burn;
    input.Copies = b.Copies;
    // cdrdao refuses the advanced cue sheet: the TOC is burned instead.
    if (input.CdImageType == CdImageType::AdvCue && !parser.isSet(image))
      input.CdImageType = CdImageType::Toc;
  }

  TAuthoringPreparation preparation;
  preparation.Log = [&sink](const QString& line) { sink(nullptr, line); };
  preparation.OutputName =
      base + QLatin1Char('.') + MainOutputExtension(input.XmlOnly, input.CdImageType);
  TAuthoringRun run(context.Runner.Manager(), preparation);
  run.Settings.LogSink = sink;
  // This is true unless --long-bin-name is given, so --bare-bin-name changes nothing.
  run.Settings.LongBinNameOnly = !parser.isSet(longBinName);
  if (burning) {
    run.Settings.Writer = writer;
    run.Settings.Burn = burn.Options(parser);
    run.Settings.KeepImage = true;
  }
  QEventLoop loop;
  TAuthoringResult result;
  QObject::connect(&run, &TAuthoringRun::Finished, &loop, [&](const TAuthoringResult& r) {
    context.Runner.EndProgress();
    result = r;
    loop.quit();
  });
  // SIGINT and SIGTERM cancel the run as the window's Cancel button does.
  QMetaObject::Connection interrupt;
  if (TCliSignals* interruption = TCliSignals::Instance())
    interrupt = QObject::connect(interruption, &TCliSignals::Interrupted, &loop,
                                 [&context] { context.Runner.Interrupt(); });
  // If Start refuses, the command fails at once and the loop is never entered.
  if (!run.Start(items, input)) return kExitFailure;
  // Finished may already have fired inside Start; the loop then would never be quit, so it runs
  // only while the run is still going.
  if (run.IsRunning()) loop.exec();
  QObject::disconnect(interrupt);
  // As in TCliRunner::Run, the signal is settled before Received is read, so a forgiven signal
  // skips the wait for stopped tools.
  context.Runner.SettleInterrupt(result.Succeeded);
  if (const TCliSignals* interruption = TCliSignals::Instance();
      interruption && interruption->Received() != 0)
    context.Runner.WaitForStoppedTools();
  if (!result.Succeeded) return kExitFailure;
  QTextStream out(stdout);
  const QStringList outputs = QStringList{result.XmlFile} + result.ImageFiles;
  // The XML comes first, then the image files, and a listed file that does not exist is left out.
  for (const QString& f : outputs)
    if (QFileInfo::exists(f)) out << f << "\n";
  return kExitOk;
}
