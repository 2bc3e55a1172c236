/*
 * Builds a VideoCD disc image from the command line. The arguments are checked, then a shared
 * TBuildParam is filled from them and from the discovered imager version. One TCommandVcdXBuild
 * carries that param through the context's runner. Image files this base and type would produce
 * that already exist must be confirmed for replacement before anything runs. On success the paths
 * the command recorded in WrittenFiles are printed, one per line.
 */
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliRunner.h"
#include "platform/OutputStaging.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/CommandVcdXBuild.h"

int CmdBuild(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Builds a disc image from a VideoCD description. Existing image files of\n"
                     "that name are replaced only with --yes (or when confirmed on a terminal),\n"
                     "once the new image is complete."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("description"),
                               QStringLiteral("The VideoCD description (.xml)."));
  QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("Image path without extension."),
                            QStringLiteral("BASE"));
  // The default "cue" makes --image optional; the value is lowercased before the check below, so
  // "TOC" is accepted as "toc".
  QCommandLineOption image(QStringLiteral("image"), QStringLiteral("cue (default), advcue or toc."),
                           QStringLiteral("TYPE"), QStringLiteral("cue"));
  QCommandLineOption sector2336(QStringLiteral("sector-2336"),
                                QStringLiteral("Use 2336-byte sectors (instead of 2352)."));
  QCommandLineOption bareBin(QStringLiteral("bare-bin-name"),
                             QStringLiteral("Write the bin file's bare name into the cue sheet."));
  parser.addOptions({output, image, sector2336, bareBin});
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;

  const QStringList positional = parser.positionalArguments();
  // -o has no default and is required, because the image file names are derived from this base for
  // the replace check and the build.
  if (positional.size() != 1 || !parser.isSet(output))
    return Usage(QStringLiteral("build needs one description and -o BASE"));
  const QString typeText = parser.value(image).toLower();
  if (typeText != QLatin1String("cue") && typeText != QLatin1String("advcue") &&
      typeText != QLatin1String("toc"))
    return Usage(QStringLiteral("--image takes cue, advcue or toc"));

  const QFileInfo xml(positional.first());
  if (!xml.isFile()) {
    QTextStream(stderr) << "error: the description \"" << positional.first()
                        << "\" does not exist.\n";
    return kExitFailure;
  }
  const QFileInfo base(parser.value(output));
  // Only the folder must exist; the base itself names files that are yet to be written.
  if (!base.absoluteDir().exists()) {
    QTextStream(stderr) << "error: the output folder \"" << base.absolutePath()
                        << "\" does not exist.\n";
    return kExitFailure;
  }
  auto param = std::make_shared<TBuildParam>();
  param->XmlFile = xml.absoluteFilePath();
  // The base is made absolute, so the replace check and the command both work with the same full
  // path.
  param->OutputBase = QFileInfo(parser.value(output)).absoluteFilePath();
  param->ImageType = CdImageTypeFromText(typeText);
  param->As2336 = parser.isSet(sector2336);
  param->LongBinNameOnly = parser.isSet(bareBin);
  param->LogVerbose = context.Runner.Verbose;
  param->ImagerVersionText = Discovery().ImagerVersionText;
  // ExistingFiles keeps only those names from ImageFiles for this base and type that are on disk;
  // refusing ends the command before anything is queued.
  if (!ConfirmReplacing(
          ExistingFiles(TCommandVcdXBuild::ImageFiles(param->OutputBase, param->ImageType)))) {
    QTextStream(stderr) << "error: existing files were not replaced: give --yes to replace them.\n";
    return kExitFailure;
  }

  // The param is shared with the command, so WrittenFiles can still be read here after Run
  // returns.
  auto* command = new TCommandVcdXBuild(
      nullptr, param, TCommandVcdXBuild::AuthoringOptions({}, context.Runner.LogSink()));
  const bool ok = context.Runner.Run({command}, QStringLiteral("BuildImage"));
  if (ok) {
    for (const QString& f : param->WrittenFiles) QTextStream(stdout) << f << "\n";
  }
  return ok ? kExitOk : kExitFailure;
}
