/*
 * Implements two command-line commands that unpack VideoCD material: rip, which writes an image's
 * description and extracted files (reading a drive's disc into an image first when --device is
 * given), and dat2mpg, which converts one copied CD-XA track into an MPEG file. Each command
 * parses its options and checks its inputs. It then fills a shared parameter object and asks
 * through MayReplace before an existing output may be replaced. Finally it hands newly allocated
 * commands to the context's runner and, on success, prints the written paths on stdout, one per
 * line.
 */
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliDisc.h"
#include "CliRunner.h"
#include "platform/OutputStaging.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/CommandCdxaToMpeg.h"
#include "vcdimager/CommandVcdXRip.h"
#include "vcdimager/DiscRip.h"

namespace {

// Existing outputs are replaced only when the user says so (--yes without a terminal).
bool MayReplace(const QStringList& outputs) {
  if (ConfirmReplacing(ExistingFiles(outputs))) return true;
  // Reached when ConfirmReplacing refuses; the caller then returns kExitFailure before any command
  // is built or run.
  QTextStream(stderr) << "error: existing files were not replaced: give --yes to replace them.\n";
  return false;
}

}  // namespace

// Returns kExitUsage for bad or missing arguments, and kExitFailure for a missing image, an
// unconfirmed replacement, disc-image files already present, commands that cannot be built, or a
// failed run.
int CmdRip(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Takes a VideoCD image apart: a description and the extracted MPEG files and other\n"
      "files, written into the description's folder. Existing files of those names are\n"
      "replaced only with --yes (or when confirmed on a terminal); the previous files stay\n"
      "as they were when the rip fails or is interrupted. With --device instead of an image,\n"
      "the disc in that drive is read first into DESCRIPTION's name with .bin, .toc and .cue\n"
      "(kept after a rip, deleted after a failure; an image already there is not replaced)."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("image"),
                               QStringLiteral("The image (.cue, .bin, .toc or .nrg)."));
  TDriveOptions drive;
  // Adds the drive options; their Device option is what switches this command from an image file
  // to a disc.
  drive.Add(parser, false);
  QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("The description to write (.xml)."),
                            QStringLiteral("DESCRIPTION"));
  QCommandLineOption xmlOnly(
      QStringLiteral("xml-only"),
      QStringLiteral("Write the description only (its chapter times are then all 0)."));
  QCommandLineOption noSequences(QStringLiteral("no-sequences"),
                                 QStringLiteral("Do not extract the sequences."));
  QCommandLineOption noSegments(QStringLiteral("no-segments"),
                                QStringLiteral("Do not extract the segments."));
  QCommandLineOption noFiles(QStringLiteral("no-files"),
                             QStringLiteral("Do not extract the other files."));
  QCommandLineOption noExtPsd(QStringLiteral("no-ext-psd"),
                              QStringLiteral("Ignore the file /EXT/PSD_X.VCD."));
  QCommandLineOption sector2336(QStringLiteral("sector-2336"),
                                QStringLiteral("The image has 2336-byte sectors."));
  parser.addOptions({output, xmlOnly, noSequences, noSegments, noFiles, noExtPsd, sector2336});
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  const bool fromDisc = parser.isSet(drive.Device);
  // With --device no positional image is allowed, without it exactly one, and -o is always
  // required: "rip a.cue -o a.xml" passes, while "rip --device N a.cue -o a.xml" is refused
  // because 0 positionals are expected.
  if (positional.size() != (fromDisc ? 0 : 1) || !parser.isSet(output))
    return Usage(QStringLiteral("rip needs one image (or --device NODE) and -o DESCRIPTION"));
  // Only an image file can be checked here; with a disc the image does not exist yet.
  if (!fromDisc && !QFileInfo(positional.first()).isFile()) {
    QTextStream(stderr) << "error: the image \"" << positional.first() << "\" does not exist.\n";
    return kExitFailure;
  }
  // Shared with the commands, which fill ExtractedFiles during the run; it is read back below
  // after the run.
  auto param = std::make_shared<TRipParam>();
  // Image stays unset when ripping from a disc.
  if (!fromDisc) param->Image = QFileInfo(positional.first()).absoluteFilePath();
  param->XmlFile = QFileInfo(parser.value(output)).absoluteFilePath();
  param->XmlOnly = parser.isSet(xmlOnly);
  param->NoSequences = parser.isSet(noSequences);
  param->NoSegments = parser.isSet(noSegments);
  param->NoFiles = parser.isSet(noFiles);
  param->NoExtPsd = parser.isSet(noExtPsd);
  param->Sector2336 = parser.isSet(sector2336);
  param->ImagerVersionText = Discovery().ImagerVersionText;
  // Only the description's name goes to the confirmation; the extracted files are known only from
  // param->ExtractedFiles after the run.
  if (!MayReplace({param->XmlFile})) return kExitFailure;
  QList<TCommandInterface*> commands;
  if (fromDisc) {
    // The disc's image is made beside the description; an image already there stays.
    for (const QString& f : DiscRipImage(param->XmlFile).Files())
      if (QFileInfo::exists(f)) {
        QTextStream(stderr) << "error: \"" << f << "\" exists: it is not replaced.\n";
        return kExitFailure;
      }
    int code = kExitOk;
    // On failure Writer yields an empty result and stores the exit status in code, which is
    // returned unchanged.
    const auto drives = Writer(parser, drive, context, &code);
    if (!drives) return code;
    commands = DiscRipCommands(param, drives, false, context.Runner.LogSink());
    // An empty list means the disc rip could not be set up, so nothing is run.
    if (commands.isEmpty()) return kExitFailure;
  } else {
    // A single rip command, with no parent, writes the description and the extracted files named
    // by param.
    commands << new TCommandVcdXRip(
        nullptr, param, TCommandVcdXRip::RipOptions(param->XmlFile, context.Runner.LogSink()));
  }
  // Run reports whether the commands succeeded; "Rip" names the run.
  const bool ok = context.Runner.Run(commands, QStringLiteral("Rip"));
  if (ok) {
    QTextStream out(stdout);
    // The description comes first, then each extracted file, so a script can read the results line
    // by line.
    out << param->XmlFile << "\n";
    for (const QString& f : param->ExtractedFiles) out << f << "\n";
  }
  return ok ? kExitOk : kExitFailure;
}

// Takes exactly IN.dat and OUT.mpg as positionals and returns kExitOk only when the conversion
// succeeds.
int CmdDatToMpg(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Converts a track copied from a VideoCD (a RIFF CD-XA \".dat\" file) into an MPEG file.\n"
      "An existing output is replaced only with --yes (or when confirmed on a terminal), and\n"
      "only once the new file is complete."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("The .dat file."));
  parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The MPEG file."));
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 2) return Usage(QStringLiteral("dat2mpg needs IN.dat and OUT.mpg"));
  if (!QFileInfo(positional[0]).isFile()) {
    QTextStream(stderr) << "error: the file \"" << positional[0] << "\" does not exist.\n";
    return kExitFailure;
  }
  auto param = std::make_shared<TDatToMpgParam>();
  param->InputFile = QFileInfo(positional[0]).absoluteFilePath();
  param->OutputFile = QFileInfo(positional[1]).absoluteFilePath();
  param->ImagerVersionText = Discovery().ImagerVersionText;
  // Checked before MayReplace, so the user is never asked whether to replace the input with its
  // own output.
  if (TCommandCdxaToMpeg::SameFile(param->InputFile, param->OutputFile)) {
    QTextStream(stderr) << "error: the output is the input file: give another name.\n";
    return kExitFailure;
  }
  if (!MayReplace({param->OutputFile})) return kExitFailure;
  auto* command = new TCommandCdxaToMpeg(
      nullptr, param, TCommandCdxaToMpeg::ConversionOptions({}, context.Runner.LogSink()));
  const bool ok = context.Runner.Run({command}, QStringLiteral("DatToMpg"));
  // Only the output path is printed, and only on success.
  if (ok) QTextStream(stdout) << param->OutputFile << "\n";
  return ok ? kExitOk : kExitFailure;
}
