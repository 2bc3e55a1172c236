/*
 * Implements the stills command, which turns pictures into MPEG stills, one per picture, in an
 * output folder. ExpandPictures turns the named files and folders into absolute picture paths, and
 * Choice maps option words to values case-insensitively. CmdStills checks every option into a
 * TTransformInfo and per-job settings, then requires mjpegtools before expanding the pictures.
 * After that it makes the output folder and asks before replacing existing stills. Last it runs
 * one TCommandStillEncode per picture, several at a time, with a callback that prints each result
 * as it ends.
 */
#include <QColor>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include "CliCommands.h"
#include "base/FileNameText.h"
#include "base/UserInterface.h"
#include "platform/DiscoveryResults.h"
#include "startup/ToolDiscovery.h"
#include "stills/StillEncoding.h"

namespace {

// The pictures named: files as they are, folders expanded to their pictures (sorted by
// name; sub-folders after the folder's own files when recursive). Pictures whose names are not
// UTF-8 text, which cannot be read under the name read, go to unusable.
QStringList ExpandPictures(const QStringList& names, const QStringList& extensions, bool recursive,
                           QStringList& unusable) {
  // Named files are kept as given, without any extension check; only folder contents are filtered
  // by extension.
  QStringList files, folders;
  for (const QString& name : names) (QFileInfo(name).isDir() ? folders : files) << name;
  QStringList result;
  for (const QString& file : files) result << QFileInfo(file).absoluteFilePath();
  // A std::function, so that the lambda can call itself for sub-folders.
  std::function<void(const QString&)> scan = [&](const QString& folder) {
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
      // The suffix gets a leading dot and is lower-cased: "Photo.JPG" gives ".jpg".
      const QString suffix = QLatin1Char('.') + info.suffix().toLower();
      if (extensions.contains(suffix)) result << info.absoluteFilePath();
    }
    // Entries whose names are not UTF-8 are tested with the same extension rule, and matching ones
    // go to unusable instead of result.
    for (const QString& path : FileNameText::NotUtf8Entries(dir.absolutePath()))
      if (extensions.contains(QLatin1Char('.') + QFileInfo(path).suffix().toLower()))
        unusable << path;
    if (!recursive) return;
    // Depth-first: each folder's own files come first in name order, then each sub-folder in name
    // order.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      scan(info.absoluteFilePath());
  };
  // Folders are scanned after every named file, so "dir b.jpg" yields b.jpg first, then dir's
  // pictures.
  for (const QString& folder : folders) scan(folder);
  return result;
}

// Linear, case-insensitive match against each word; on a match out gets its value, otherwise out
// is left unchanged and false is returned.
template <typename T>
bool Choice(const QString& value, const QList<QPair<QString, T>>& choices, T& out) {
  for (const auto& choice : choices) {
    if (value.compare(choice.first, Qt::CaseInsensitive) == 0) {
      out = choice.second;
      return true;
    }
  }
  return false;
}

}  // namespace

int CmdStills(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Turns pictures into MPEG stills for VCD or SVCD menus and slide shows, one still per\n"
      "picture, named after it (PICTURE's base name + \".mpg\") in the output folder; a\n"
      "name given twice in one run gets _2, _3... Existing stills are replaced only with\n"
      "--yes, and only once the new still is complete."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("pictures"),
                               QStringLiteral("Pictures, or folders of pictures."),
                               QStringLiteral("PICTURE...|FOLDER"));
  const QCommandLineOption type({QStringLiteral("t"), QStringLiteral("type")},
                                QStringLiteral("vcd or svcd."), QStringLiteral("TYPE"));
  const QCommandLineOption system({QStringLiteral("s"), QStringLiteral("system")},
                                  QStringLiteral("pal or ntsc."), QStringLiteral("SYSTEM"));
  const QCommandLineOption resolution(QStringLiteral("resolution"),
                                      QStringLiteral("low or high (default high)."),
                                      QStringLiteral("RES"), QStringLiteral("high"));
  const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("The folder the stills are written to (made, with "
                                                 "its parents, when it does not exist)."),
                                  QStringLiteral("FOLDER"));
  const QCommandLineOption quality(QStringLiteral("quality"),
                                   QStringLiteral("Size of the still, 0..100 (default 100)."),
                                   QStringLiteral("Q"), QStringLiteral("100"));
  const QCommandLineOption crop(QStringLiteral("crop"),
                                QStringLiteral("TV cropping in percent, 0..50 (default 0)."),
                                QStringLiteral("PERCENT"), QStringLiteral("0"));
  const QCommandLineOption aspect(
      QStringLiteral("aspect"),
      QStringLiteral("Aspect correction: none, 4:3 or 16:9 (default 4:3; SVCD needs one)."),
      QStringLiteral("ASPECT"), QStringLiteral("4:3"));
  const QCommandLineOption filter(
      QStringLiteral("filter"),
      QStringLiteral("Resize filter: nearest, linear, spline or lanczos (default spline)."),
      QStringLiteral("FILTER"), QStringLiteral("spline"));
  const QCommandLineOption antiFlicker(QStringLiteral("anti-flicker"),
                                       QStringLiteral("Anti-flicker strength, 0..1 (default 0)."),
                                       QStringLiteral("STRENGTH"), QStringLiteral("0"));
  const QCommandLineOption background(QStringLiteral("background"),
                                      QStringLiteral("Background colour (default black)."),
                                      QStringLiteral("COLOR"), QStringLiteral("black"));
  const QCommandLineOption maximize(QStringLiteral("maximize"),
                                    QStringLiteral("Enlarge pictures smaller than the frame."));
  const QCommandLineOption caption(
      QStringLiteral("caption"),
      QStringLiteral("Caption text: %f file name, %n name, %e extension, %p folder, %d date,\n"
                     "%t time (upper case: upper-cased), @Tag an EXIF value (@DateTime)."),
      QStringLiteral("TEXT"));
  const QCommandLineOption hacked(QStringLiteral("hacked"),
                                  QStringLiteral("SVCD: the display size many players expect."));
  const QCommandLineOption noRotate(QStringLiteral("no-rotate"),
                                    QStringLiteral("Do not turn pictures by their EXIF data."));
  const QCommandLineOption recursive(QStringLiteral("recursive"),
                                     QStringLiteral("Include the sub-folders of FOLDER."));
  const QCommandLineOption jobs(
      QStringLiteral("jobs"),
      QStringLiteral("How many stills are encoded at a time (default: the processor count)."),
      QStringLiteral("N"), QString::number(std::max(1, QThread::idealThreadCount())));
  parser.addOptions({type, system, resolution, output, quality, crop, aspect, filter, antiFlicker,
                     background, maximize, caption, hacked, noRotate, recursive, jobs});
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;

  // These defaults are overwritten by Choice; -t and -s have no default, so an unset option reads
  // as "" and is refused, which makes them required.
  bool vcd = true, pal = true, high = true;
  if (!Choice<bool>(parser.value(type), {{"vcd", true}, {"svcd", false}}, vcd))
    return Usage(QStringLiteral("stills needs -t vcd or -t svcd"));
  if (!Choice<bool>(parser.value(system), {{"pal", true}, {"ntsc", false}}, pal))
    return Usage(QStringLiteral("stills needs -s pal or -s ntsc"));
  if (!Choice<bool>(parser.value(resolution), {{"high", true}, {"low", false}}, high))
    return Usage(QStringLiteral("--resolution takes low or high"));
  TTransformInfo transform;
  // Type, system and resolution together select the still type.
  transform.StillType = StillTypeFor(vcd, pal, high);
  if (!Choice<TAspectCode>(parser.value(aspect),
                           {{"none", TAspectCode::None},
                            {"4:3", TAspectCode::Display43},
                            {"16:9", TAspectCode::Display169}},
                           transform.AspectCode))
    return Usage(QStringLiteral("--aspect takes none, 4:3 or 16:9"));
  // An SVCD still always gets a correction: mpeg2enc refuses square pixels for SVCD.
  if (!vcd && transform.AspectCode == TAspectCode::None)
    transform.AspectCode = TAspectCode::Display43;
  if (!Choice<TResizeFilter>(parser.value(filter),
                             {{"nearest", TResizeFilter::Nearest},
                              {"linear", TResizeFilter::Linear},
                              {"spline", TResizeFilter::Spline},
                              {"lanczos", TResizeFilter::Lanczos}},
                             transform.ResizeFilter))
    return Usage(QStringLiteral("--filter takes nearest, linear, spline or lanczos"));
  bool ok = false;
  // Quality is checked here but only stored in each job below.
  const int q = parser.value(quality).toInt(&ok);
  if (!ok || q < 0 || q > 100) return Usage(QStringLiteral("--quality takes 0..100"));
  // toInt clears ok for text such as "abc", which gives the same usage error as an out-of-range
  // value.
  transform.Cropping = parser.value(crop).toInt(&ok);
  if (!ok || transform.Cropping < 0 || transform.Cropping > 50)
    return Usage(QStringLiteral("--crop takes 0..50"));
  transform.AntiFlicker = parser.value(antiFlicker).toDouble(&ok);
  if (!ok || transform.AntiFlicker < 0 || transform.AntiFlicker > 1)
    return Usage(QStringLiteral("--anti-flicker takes 0..1"));
  // QColor::fromString accepts colour names and #rrggbb; anything else gives an invalid colour.
  transform.BackColor = QColor::fromString(parser.value(background));
  if (!transform.BackColor.isValid())
    return Usage(QStringLiteral("--background takes a colour (a name or #rrggbb)"));
  transform.Maximize = parser.isSet(maximize);
  transform.Caption.Text = parser.value(caption);
  const int jobCount = parser.value(jobs).toInt(&ok);
  if (!ok || jobCount < 1 || jobCount > 64) return Usage(QStringLiteral("--jobs takes 1..64"));
  // The folder is only resolved here; it is made later, after every other check has passed.
  if (!parser.isSet(output)) return Usage(QStringLiteral("stills needs -o FOLDER"));
  const QString folder = QFileInfo(parser.value(output)).absoluteFilePath();
  if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir()) {
    QTextStream(stderr) << "error: the output \"" << folder << "\" is not a folder.\n";
    return kExitFailure;
  }
  if (parser.positionalArguments().isEmpty())
    return Usage(QStringLiteral("stills needs a picture or a folder"));
  // Every named path must exist before any work starts; whether it is a file or a folder is
  // decided in ExpandPictures.
  for (const QString& name : parser.positionalArguments()) {
    if (!QFileInfo::exists(name)) {
      QTextStream(stderr) << "error: \"" << name << "\" does not exist.\n";
      return kExitFailure;
    }
  }

  TDiscoveryEnvironment environment;
  // Anything but a usable mjpegtools stops the command before the folder is made or anything is
  // encoded.
  if (FindMjpegtools(DiscoveryForStartup(), environment) != TFindOutcome::Usable) {
    QTextStream(stderr) << "error: mjpegtools (jpeg2yuv, mpeg2enc, mplex) are needed.\n";
    return kExitFailure;
  }
  // These extensions are compared with ".ext" in lower case, the form built in ExpandPictures.
  const QStringList extensions = PictureFilter(QStringLiteral("Pictures")).Extensions;
  QStringList unusable;
  const QStringList pictures = DistinctPictures(
      ExpandPictures(parser.positionalArguments(), extensions, parser.isSet(recursive), unusable));
  // Unusable names are reported but do not stop the others; they still make the exit status a
  // failure at the end.
  for (const QString& path : unusable)
    QTextStream(stderr) << "error: " << path
                        << ": this file name holds bytes that are not UTF-8 text (shown as "
                        << QChar(QChar::ReplacementCharacter)
                        << "), so the picture cannot be read under this name: rename it.\n";
  // For example, a folder that holds no file with a picture extension.
  if (pictures.isEmpty()) {
    QTextStream(stderr) << "error: no picture to encode.\n";
    return kExitFailure;
  }

  QTextStream out(stdout);
  QTextStream err(stderr);
  // The manager hands the ends over in the pictures' order, whichever encode ends first.
  auto ended = [&out, &err](TCommandInterface* sender, TExecuteStatus& status, bool&,
                            TCommandParam*) {
    // Every command built below is a TCommandStillEncode, so the cast holds for every sender.
    const TStillJob& job = static_cast<TCommandStillEncode*>(sender)->Job();
    for (const QString& warning : status.Warnings)
      err << "warning: " << job.SourcePicture << ": " << warning << "\n";
    // A success prints the still's path; a cancelled encode prints nothing, and any other failure
    // prints its errors joined by "; ".
    if (status.IsSucceeded())
      out << job.StillFile << "\n";
    else if (!status.IsCancelled())
      err << "error: " << job.SourcePicture << ": " << status.Errors.join(QStringLiteral("; "))
          << "\n";
    // Flushed after each end, so results appear as each still finishes rather than at the end of
    // the run.
    out.flush();
    err.flush();
  };
  // Made only after all checks and the tool search, so a refused command leaves no new folder
  // behind.
  if (!QFileInfo(folder).isDir()) {
    if (!QDir().mkpath(folder)) {
      QTextStream(stderr) << "error: the output folder \"" << folder << "\" cannot be made.\n";
      return kExitFailure;
    }
    QTextStream(stderr) << "Made the output folder \"" << folder << "\".\n";
  }
  // stills[i] is used as the output of pictures[i] below, so the two lists are taken in the same
  // order.
  const QStringList stills = StillFilesFor(pictures, folder);
  // Existing stills are replaced only when the user says so; each is replaced only once its
  // new still is complete.
  QStringList existing;
  for (const QString& still : stills) {
    const QFileInfo info(still);
    // A symbolic link also counts, even when its target is missing and exists() is false, since
    // its name would still be replaced.
    if (info.exists() || info.isSymLink()) existing << still;
  }
  // The default answer is No; any answer other than Yes stops the command before anything is
  // encoded.
  if (!existing.isEmpty() &&
      UserInterface().Ask(TMsgKind::Warning,
                          QStringLiteral("The stills would replace existing files:\n  %1\n"
                                         "Replace them?")
                              .arg(existing.join(QStringLiteral("\n  "))),
                          TMsgButton::Yes | TMsgButton::No, TMsgButton::No) != TMsgButton::Yes) {
    QTextStream(stderr) << "error: existing files were not replaced: give another output "
                           "folder with -o, or --yes to replace them.\n";
    return kExitFailure;
  }
  QList<TCommandInterface*> commands;
  // One job per picture; Index is 1-based, so the first of 10 pictures is 1 of Count 10.
  for (int i = 0; i < pictures.size(); ++i) {
    auto job = std::make_shared<TStillJob>();
    job->SourcePicture = pictures[i];
    job->StillFile = stills[i];
    // EXIF rotation is on unless --no-rotate is given.
    job->AutoRotate = !parser.isSet(noRotate);
    job->Quality = q;
    job->SvcdHacked = parser.isSet(hacked);
    job->Transform = transform;
    job->Tools = TStillTools::FromDiscovery();
    job->Index = i + 1;
    job->Count = static_cast<int>(pictures.size());
    commands << new TCommandStillEncode(
        nullptr, job, TCommandStillEncode::EncodeOptions(*job, context.Runner.LogSink(), ended));
  }
  // jobCount bounds how many encodes run at a time; all is true only when every still succeeds.
  const bool all =
      context.Runner.Run(commands, QStringLiteral("MpegStills.Generate"), false, jobCount);
  // Any failed still, or any picture skipped for its name, gives kExitFailure.
  return all && unusable.isEmpty() ? kExitOk : kExitFailure;
}
