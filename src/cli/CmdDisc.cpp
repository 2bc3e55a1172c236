// The disc commands: the drive scan, disc information, blanking, reading a disc into an
// image, unlocking a drive and burning an image, all through cdrdao on the command manager.
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliDisc.h"
#include "CliRunner.h"
#include "CliUserInterface.h"
#include "exec/CommandsManager.h"
#include "platform/OutputStaging.h"
#include "recording/BurnSequence.h"
#include "recording/CommandsCd.h"
#include "recording/DriverDatabase.h"
#include "settings/Settings.h"

namespace {

bool NoCdrdao() {
  // An empty executable path means cdrdao was not found; the error is printed here, so callers
  // only return failure.
  if (!TCommandCd::CdrdaoExecutable().isEmpty()) return false;
  QTextStream(stderr) << "error: cdrdao is not installed (Debian: apt install cdrdao).\n";
  return true;
}

// The drives the scan lists; ok is false when the scan failed.
QStringList ScanDrives(TCliContext& context, bool* ok) {
  // The scan fills the shared info, which outlives the command given to Run; its lines are
  // returned even when ok is false, so callers check ok first.
  auto info = std::make_shared<TCdScanInfo>();
  auto* scan =
      new TCommandCdScan(nullptr, info, TCommandCdScan::ScanOptions(context.Runner.LogSink()));
  *ok = context.Runner.Run({scan}, QStringLiteral("CdrDevicesScan"));
  return info->DeviceLines;
}

}  // namespace

namespace {

// The scanned line that names the stored drive, else the first one (none: empty).
QString ChosenLine(const QStringList& drives, const QString& stored) {
  // Each scanned line is trimmed and compared without case to the stored line as a whole; with no
  // match the first drive is taken, and an empty scan gives an empty line.
  for (const QString& d : drives)
    if (d.trimmed().compare(stored, Qt::CaseInsensitive) == 0) return d;
  return drives.isEmpty() ? QString() : drives.first();
}

// The device node is the text before the first ": " of a scan line, trimmed.
QString Node(const QString& line) { return line.section(QStringLiteral(": "), 0, 0).trimmed(); }

// The driver for a drive line: the one the user chose for it in the window, else the tables'.
QString DriverFor(const QString& line, bool writer) {
  const TDriverDatabase& db = TDriverDatabase::Instance();
  // A driver remembered for this line wins over the database's choice; either way DriverArgument
  // turns it into the value stored as the driver.
  QString driver = TDriverDatabase::RememberedDriver(line, writer);
  if (driver.isEmpty()) driver = db.DriverForDrive(line, writer);
  return db.DriverArgument(line, driver, false);
}

}  // namespace

// The drive options: the drive from the command line, else the one the window's settings
// chose (when the scan lists it), else the first drive the scan finds; the driver, speed,
// buffers and BURN-Proof choice from the command line, else from the window's settings
// (Corvida.ini), as the window would burn.
std::shared_ptr<TCdrDaoSettings> Writer(QCommandLineParser& parser, TDriveOptions& o,
                                        TCliContext& context, int* exitCode) {
  auto s = std::make_shared<TCdrDaoSettings>();
  *exitCode = kExitOk;
  // Both stored lines are read once, since either path below may need them.
  const TSettings& store = GuiSettings();
  const QString storedWriter = StoredDriveLine(store, true);
  const QString storedReader = StoredDriveLine(store, false);
  QString line;
  QString readerLine;
  // Given --device, no scan runs: the node is used as given, and a stored line is reused only when
  // its node equals it, so stored drivers follow only a drive the settings know.
  if (parser.isSet(o.Device)) {
    s->WriterDevice = parser.value(o.Device);
    // The settings' choices for that drive, when the window chose it.
    if (Node(storedWriter) == s->WriterDevice)
      line = storedWriter;
    else if (Node(storedReader) == s->WriterDevice)
      line = storedReader;
    // Reading uses the same device here; readerLine stays empty when no stored line matched.
    readerLine = line;
  } else {
    bool ok = false;
    // Without --device the drive comes from a scan; a failed scan sets only the exit code.
    const QStringList drives = ScanDrives(context, &ok);
    if (!ok) {
      *exitCode = kExitFailure;
      return nullptr;
    }
    if (drives.isEmpty()) {
      QTextStream(stderr) << "error: no drive was found; give one with --device.\n";
      *exitCode = kExitFailure;
      return nullptr;
    }
    // The stored writer is preferred when the scan lists it; the reader falls back to the writer's
    // line when the settings name no reader.
    line = ChosenLine(drives, storedWriter);
    s->WriterDevice = Node(line);
    readerLine = storedReader.isEmpty() ? line : ChosenLine(drives, storedReader);
  }
  // --driver sets both the writer's and the reader's driver; without it and without a known line
  // no driver is set.
  if (parser.isSet(o.Driver))
    s->WriterDriver = parser.value(o.Driver);
  else if (!line.isEmpty())
    s->WriterDriver = DriverFor(line, true);
  // Stored options come before the --speed check, so a speed from the command line replaces the
  // stored one.
  ApplyStoredWriterOptions(*s, store);
  // isSet is reached only when the first name of the speed option is among the names parsed from
  // the command line.
  if (parser.optionNames().contains(o.Speed.names().first()) && parser.isSet(o.Speed)) {
    bool ok = false;
    const int speed = parser.value(o.Speed).toInt(&ok);
    // A value outside 0 to 100 sets the usage exit code and returns null, like the other failures.
    if (!ok || speed < 0 || speed > 100) {
      *exitCode = Usage(QStringLiteral("--speed takes a number from 0 to 100"));
      return nullptr;
    }
    s->WriterSpeed = speed;
  }
  // A read uses the reader chosen in the settings; given a device, that device.
  s->ReaderDevice = readerLine.isEmpty() ? s->WriterDevice : Node(readerLine);
  if (parser.isSet(o.Driver))
    s->ReaderDriver = parser.value(o.Driver);
  else if (!readerLine.isEmpty())
    s->ReaderDriver = DriverFor(readerLine, false);
  // On success exitCode stays kExitOk; every null return has set it, so callers return code
  // whenever the pointer is null.
  return s;
}

int CmdDevices(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Lists the CD drives (cdrdao scanbus): one line each."));
  parser.addHelpOption();
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  if (!parser.positionalArguments().isEmpty())
    return Usage(QStringLiteral("devices takes no file"));
  if (NoCdrdao()) return kExitFailure;
  bool ok = false;
  // The scan itself is the whole command; its lines go to stdout unchanged.
  const QStringList drives = ScanDrives(context, &ok);
  if (!ok) return kExitFailure;
  QTextStream out(stdout);
  for (const QString& d : drives) out << d << "\n";
  return kExitOk;
}

int CmdDiscInfo(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Tells whether the disc in the writer is a CD-RW and whether it is empty."));
  parser.addHelpOption();
  TDriveOptions drive;
  drive.Add(parser, false);
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  if (!parser.positionalArguments().isEmpty())
    return Usage(QStringLiteral("disc-info takes no file"));
  if (NoCdrdao()) return kExitFailure;
  int code = kExitOk;
  const auto writer = Writer(parser, drive, context, &code);
  if (!writer) return code;
  auto info = std::make_shared<TCdDiskInfo>();
  info->FromWriter = true;
  auto* command = new TCommandCdDiskInfo(
      nullptr, info, writer, TCommandCdDiskInfo::DiscInfoOptions(false, context.Runner.LogSink()));
  if (!context.Runner.Run({command}, QStringLiteral("DiscInfo"))) return kExitFailure;
  QTextStream out(stdout);
  out << "device: " << writer->WriterDevice << "\n";
  // Only what cdrdao told.
  if (info->RewritableKnown) out << "rewritable: " << (info->Rewritable ? "yes" : "no") << "\n";
  if (info->Known) out << "empty: " << (info->Empty ? "yes" : "no") << "\n";
  return kExitOk;
}

int CmdBlank(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Erases the CD-RW in the writer (asks first when it holds data; --yes answers).\n"
      "--quick erases only the table of contents."));
  parser.addHelpOption();
  TDriveOptions drive;
  drive.Add(parser, true);
  QCommandLineOption quick(QStringLiteral("quick"), QStringLiteral("Quick (minimal) blanking."));
  parser.addOption(quick);
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  if (!parser.positionalArguments().isEmpty()) return Usage(QStringLiteral("blank takes no file"));
  if (NoCdrdao()) return kExitFailure;
  int code = kExitOk;
  const auto writer = Writer(parser, drive, context, &code);
  if (!writer) return code;
  auto disc = std::make_shared<TCdDiskInfo>();
  disc->FromWriter = true;
  // The info options are built first and moved into the info command below.
  TCommandInterface::TOptions infoOptions =
      TCommandCdDiskInfo::DiscInfoOptions(false, context.Runner.LogSink());
  auto blank = std::make_shared<TCdBlankInfo>();
  blank->Minimal = parser.isSet(quick);
  // Whether to reload the tray comes only from the window's stored burn choices; there is no
  // command-line option for it.
  blank->Reload = StoredBurnChoices(GuiSettings()).Reload;
  // The blank info holds the same TCdDiskInfo that the info command fills, and that command comes
  // first in the list given to Run.
  blank->DiscInfo = disc;
  const bool ok = context.Runner.Run(
      {new TCommandCdDiskInfo(nullptr, disc, writer, std::move(infoOptions)),
       new TCommandCdBlank(nullptr, blank, writer,
                           TCommandCdBlank::BlankOptions(context.Runner.LogSink()))},
      QStringLiteral("Blank"));
  return ok ? kExitOk : kExitFailure;
}

int CmdReadCd(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Reads the disc in the drive into BASE.bin and BASE.toc (raw 2352-byte sectors unless\n"
      "--sector-2336); \"-o x.bin\" is \"-o x\". Existing files of those names are replaced\n"
      "only with --yes (or when confirmed on a terminal), once the new image is complete: a\n"
      "failed or interrupted read leaves them as they were and nothing of its own behind."));
  parser.addHelpOption();
  TDriveOptions drive;
  drive.Add(parser, false);
  QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("Output path without extension."),
                            QStringLiteral("BASE"));
  QCommandLineOption sector2336(QStringLiteral("sector-2336"),
                                QStringLiteral("Read 2336-byte sectors."));
  parser.addOptions({output, sector2336});
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  if (!parser.positionalArguments().isEmpty() || !parser.isSet(output))
    return Usage(QStringLiteral("read-cd needs -o BASE"));
  // The base is made absolute before the extension check, and each known extension is chopped by
  // its four characters in turn: "x.toc.bin" becomes "x.toc", then "x". A name that is only the
  // extension, such as ".bin", keeps it because its completeBaseName is empty.
  QString base = QFileInfo(parser.value(output)).absoluteFilePath();
  // A name given with the image's extension names the image: "x.bin" is the base "x".
  for (const char* extension : {".bin", ".toc"})
    if (base.endsWith(QLatin1String(extension), Qt::CaseInsensitive) &&
        !QFileInfo(base).completeBaseName().isEmpty())
      base.chop(4);
  // The folder is checked before cdrdao and the drive, so a bad path fails without a scan.
  if (!QFileInfo(QFileInfo(base).absolutePath()).isWritable()) {
    QTextStream(stderr) << "error: the folder \"" << QFileInfo(base).absolutePath()
                        << "\" does not exist or cannot be written.\n";
    return kExitFailure;
  }
  if (NoCdrdao()) return kExitFailure;
  int code = kExitOk;
  const auto writer = Writer(parser, drive, context, &code);
  if (!writer) return code;
  auto info = std::make_shared<TCdReadInfo>();
  // The read is marked as not from the writer; Writer has filled ReaderDevice and ReaderDriver for
  // it.
  info->FromWriter = false;
  info->NoRaw = parser.isSet(sector2336);
  info->DataFile = base + QStringLiteral(".bin");
  info->TocFile = base + QStringLiteral(".toc");
  // Existing files are replaced only when confirmed (--yes without a terminal), and only once
  // the new image is complete.
  if (!ConfirmReplacing(ExistingFiles({info->DataFile, info->TocFile}))) {
    QTextStream(stderr) << "error: existing files were not replaced: give --yes to replace them.\n";
    return kExitFailure;
  }
  auto* command = new TCommandCdRead(nullptr, info, writer,
                                     TCommandCdRead::ReadOptions(context.Runner.LogSink()));
  const bool ok = context.Runner.Run({command}, QStringLiteral("ReadCd"));
  if (!ok) return kExitFailure;
  // Both paths are printed only after a successful run.
  QTextStream(stdout) << info->DataFile << "\n" << info->TocFile << "\n";
  return kExitOk;
}

int CmdUnlock(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Unlocks the writer's tray."));
  parser.addHelpOption();
  TDriveOptions drive;
  drive.Add(parser, false);
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  if (!parser.positionalArguments().isEmpty()) return Usage(QStringLiteral("unlock takes no file"));
  if (NoCdrdao()) return kExitFailure;
  int code = kExitOk;
  const auto writer = Writer(parser, drive, context, &code);
  if (!writer) return code;
  auto info = std::make_shared<TCdUnlockInfo>();
  auto* command = new TCommandCdUnlock(
      nullptr, info, writer, TCommandCdUnlock::UnlockOptions(true, context.Runner.LogSink()));
  return context.Runner.Run({command}, QStringLiteral("Unlock")) ? kExitOk : kExitFailure;
}

int CmdBurn(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Burns a CUE or TOC image: disc information, blanking of a written CD-RW (asks first;\n"
      "--yes answers), then the write of every copy. The image files are kept.\n"
      "With --simulate only the simulation runs, as the window's CD Tools page runs it:\n"
      "it writes nothing, so cdrdao itself tells a disc that is not empty."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("image"),
                               QStringLiteral("The image (.cue or .toc)."));
  TDriveOptions drive;
  drive.Add(parser, true);
  TBurnCliOptions burn;
  burn.Add(parser);
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1) return Usage(QStringLiteral("burn needs one image (.cue or .toc)"));
  // The copy count is checked before the image, so a bad --copies is a usage error even when the
  // file is missing.
  if (!burn.CopyCount(parser)) return Usage(QStringLiteral("--copies takes a number from 1 to 9"));
  const QFileInfo image(positional.first());
  // The extension is compared in lower case, so ".CUE" is accepted.
  const QString ext = image.suffix().toLower();
  if (ext != QLatin1String("cue") && ext != QLatin1String("toc"))
    return Usage(QStringLiteral("burn takes a .cue or a .toc image"));
  if (!image.isFile()) {
    QTextStream(stderr) << "error: the image \"" << positional.first() << "\" does not exist.\n";
    return kExitFailure;
  }
  // Every file the image names must exist before any drive is touched; the first missing one is
  // reported.
  for (const QString& f : TCommandCdWrite::ImageFiles(image.absoluteFilePath()))
    if (!QFileInfo(f).isFile()) {
      QTextStream(stderr) << "error: the file \"" << f
                          << "\" that the image names does not exist.\n";
      return kExitFailure;
    }
  if (NoCdrdao()) return kExitFailure;
  int code = kExitOk;
  const auto writer = Writer(parser, drive, context, &code);
  if (!writer) return code;
  TBurnOptions options = burn.Options(parser);
  options.ImageFile = image.absoluteFilePath();
  // Simulation alone is a single write command run directly; otherwise the whole burn sequence is
  // queued on the manager.
  if (options.Simulate && !options.Burn) {
    TCommandCdWrite* simulation = ImageWrite(options, writer, context.Runner.LogSink());
    // A null write command ends with failure without running anything.
    if (!simulation) return kExitFailure;
    return context.Runner.Run({simulation}, QStringLiteral("Burn")) ? kExitOk : kExitFailure;
  }
  TCommandsManager& manager = context.Runner.Manager();
  auto tally = std::make_shared<TBurnTally>();
  // The tally is shared with the queued sequence, so after Run its counts tell how far the burn
  // got.
  if (!QueueBurnSequence(manager, options, writer, context.Runner.LogSink(), tally))
    return kExitFailure;
  // The commands are already queued on the manager, so Run is given no new ones.
  if (context.Runner.Run({}, QStringLiteral("Burn"))) return kExitOk;
  // Stopped between two copies: say how far it went and why.
  if (tally->NextDiscRefused)
    QTextStream(stderr) << "error: " << tally->CopiesWritten << " of " << options.Copies
                        << " copies written: the next disc was not confirmed"
                        << (context.Ui.Interactive ? "" : " (no terminal to ask; use --yes)")
                        << ".\n";
  // Every failed run ends here with failure; only a refused next disc adds the summary above.
  return kExitFailure;
}
