/*
 * Runs cdrdao for six jobs: scanning drives, reading disc state, blanking, reading a disc to an
 * image, unlocking a drive and writing an image. Each command builds cdrdao's arguments in
 * GetParameters, may refuse or set up in Prepare, and rewrites each output line in FilterLine,
 * calling CommonFilter at its own point in that filter. MissingResult and the OnSucceeded and
 * OnFailed hooks then turn what the filter saw into status text. Shared info objects carry both
 * inputs and results: disc state gathered by disk-info is what Blank and Write check in Prepare. A
 * read writes into a staging folder, checks the data file against its table of contents, may add a
 * cue sheet, and only then commits under the final names.
 */
#include "recording/CommandsCd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "exec/ConsoleIO.h"
#include "exec/LogLines.h"
#include "settings/Settings.h"

namespace {

// Case-insensitive substring test; every cdrdao message below is matched this way, so a change of
// letter case in cdrdao's wording still matches.
bool Has(const QString& line, const char* what) {
  return line.contains(QLatin1String(what), Qt::CaseInsensitive);
}
bool StartsWith(const QString& line, const char* what) {
  return line.startsWith(QLatin1String(what), Qt::CaseInsensitive);
}

// The start message gets "..." appended, so "Blanking the CDRW" is shown as "Blanking the
// CDRW...".
TCommandInterface::TOptions Options(const QString& name, const QString& start, TLogSink sink) {
  TCommandInterface::TOptions o;
  o.Name = name;
  o.StartMessage = start + QStringLiteral("...");
  o.LogSink = std::move(sink);
  return o;
}

// Used twice by the write's Prepare, once in the message box and once in the log, so both give the
// same wording.
QString DriverAdvice() {
  return Tr(QStringLiteral(
      "If you are sure your disk is empty, then you may have a bad \"Driver\" in the \"CD "
      "Writer/Reader\" settings page"));
}

// The extension of an image, lower-cased without the dot.
QString Extension(const QString& file) { return QFileInfo(file).suffix().toLower(); }

// Never a source MPEG, whatever an image file names.
bool IsSourceMpeg(const QString& file) {
  // Compared against the lower-cased suffix, so "CLIP.MPG" matches "mpg"; "dat" is in the list
  // too.
  static const QStringList kMpeg = {QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                    QStringLiteral("m1v"), QStringLiteral("m2v"),
                                    QStringLiteral("mpv"), QStringLiteral("dat")};
  return kMpeg.contains(Extension(file));
}

}  // namespace

// --- scan --------------------------------------------------------------------------------

TCommandInterface::TOptions TCommandCdScan::ScanOptions(TLogSink sink) {
  return Options(Tr(QStringLiteral("CDR Devices Scan")), Tr(QStringLiteral("CDR Devices Scanning")),
                 std::move(sink));
}

// A scan gets no settings: it names no drive, and its arguments depend only on HasArguments.
TCommandCdScan::TCommandCdScan(QObject* owner, std::shared_ptr<TCdScanInfo> info, TOptions options)
    : TCommandCd(owner, info, nullptr, std::move(options)), m_info(std::move(info)) {
  SetKind(Scan);
  Cancellable = true;
}

// An empty list when HasArguments is false, otherwise the single verb with no device.
QStringList TCommandCdScan::GetParameters() {
  if (!HasArguments()) return {};
  return {QStringLiteral("scanbus")};
}

// Only lines starting with "/" and holding a comma after the colon qualify. For example "/dev/sr1
// :  X, Y, Z" gives "/dev/sr1: X, Y, Z": the lazy node stops before the blanks ahead of ": ", and
// the rest is trimmed at both ends. Any other line gives an empty string.
QString TCommandCdScan::DriveLine(const QString& line) {
  // "/dev/sr0: VENDOR, MODEL , REV" once blanks are tidied (cdrdao prints "/dev/sr0 : ...").
  static const QRegularExpression form(QStringLiteral("^(/\\S+?)\\s*: (.*,.*)$"));
  const QRegularExpressionMatch m = form.match(line.trimmed());
  if (!m.hasMatch()) return {};
  return m.captured(1) + QStringLiteral(": ") + m.captured(2).trimmed();
}

// After a cancel, later lines are left as they are and collect nothing. The sysfs complaint only
// sets the flag that MissingResult reports, ERROR lines never reach the device list, and any other
// line becomes a device only if DriveLine accepts it.
void TCommandCdScan::FilterLine(QString& line) {
  if (Cancelled) return;
  CommonFilter(line);
  line = line.trimmed();
  if (line.isEmpty()) return;
  if (Has(line, "Unable to access sysfs")) {
    m_info->SysfsMissing = true;
    return;
  }
  if (StartsWith(line, "ERROR")) return;
  const QString drive = DriveLine(line);
  if (!drive.isEmpty()) m_info->DeviceLines << drive;
}

// The missing sysfs flag is the only reason given; a scan that found no drive and had no sysfs
// complaint returns no reason.
QStringList TCommandCdScan::MissingResult() {
  if (!m_info->SysfsMissing) return {};
  return {Tr(QStringLiteral(
      "The drives cannot be listed: cdrdao cannot read the system's device list "
      "(/sys/bus/scsi/devices). Give the writer's device node (for example /dev/sr0) "
      "instead"))};
}

// --- disc information ------------------------------------------------------------------

TCommandInterface::TOptions TCommandCdDiskInfo::DiscInfoOptions(bool burnSequence, TLogSink sink) {
  return Options(burnSequence ? Tr(QStringLiteral("Disc Info")) : Tr(QStringLiteral("Disk Info")),
                 Tr(QStringLiteral("Getting the CD info")), std::move(sink));
}

TCommandCdDiskInfo::TCommandCdDiskInfo(QObject* owner, std::shared_ptr<TCdDiskInfo> info,
                                       std::shared_ptr<const TCdrDaoSettings> settings,
                                       TOptions options)
    : TCommandCd(owner, info, std::move(settings), std::move(options)), m_info(std::move(info)) {
  SetKind(DiscInfo);
  Cancellable = true;
}

// Empty when DriveCommand finds no drive of the chosen side.
QStringList TCommandCdDiskInfo::GetParameters() {
  return DriveCommand(QStringLiteral("disk-info"), m_info->FromWriter);
}

// CommonFilter runs first, so every match below is made against the already filtered text.
void TCommandCdDiskInfo::FilterLine(QString& line) {
  CommonFilter(line);
  if (line.isEmpty()) return;
  // The advice replaces every "Unit not ready" error in the status, and NoDisc set here lets a
  // later "Cannot setup device" error be dropped too.
  if (Has(line, "Unit not ready, giving up")) {
    const QString advice =
        Tr(QStringLiteral("A CD is required (if there is one, then you may have a bad "
                          "\"Driver\" in the \"CD Writer/Reader\" settings page)"));
    Log(this, QStringLiteral("ERROR: ") + advice);
    m_info->NoDisc = true;
    // The result box gives the advice, not cdrdao's words.
    m_status.Errors.removeIf([](const QString& e) { return Has(e, "Unit not ready"); });
    m_status.Errors << advice;
  }
  // Without a disc, cdrdao's closing "Cannot setup device" says nothing more.
  if (m_info->NoDisc && Has(line, "Cannot setup device"))
    m_status.Errors.removeIf([](const QString& e) { return Has(e, "Cannot setup device"); });
  if (Has(line, "blocks, 308/353")) {
    line = m_filter.BadDiscLine();
    return;
  }
  // cdrdao's warning spans two lines: the first is dropped here and the second is replaced below
  // by one translated sentence that covers both.
  if (Has(line, "That data below may not reflect the real status of the inserted medium")) {
    line.clear();
    return;
  }
  if (Has(line, "if a simulation run was performed before. Reload the medium in this case")) {
    line =
        Tr(QStringLiteral("That data below may not reflect the real status of the inserted "
                          "medium. Reload the medium in this case."));
    return;
  }
  // Each entry sets one value and its known flag. For example "CD-R empty: no" sets Empty false
  // and Known true, and the line becomes "Disc empty: NO". The first matching entry ends the
  // filter.
  struct TAnswer {
    const char* Line;
    bool Rewritable;
    bool Yes;
  };
  static const TAnswer kAnswers[] = {{"CD-RW: no", true, false},
                                     {"CD-RW: yes", true, true},
                                     {"CD-R empty: no", false, false},
                                     {"CD-R empty: yes", false, true}};
  for (const TAnswer& a : kAnswers) {
    if (!Has(line, a.Line)) continue;
    (a.Rewritable ? m_info->Rewritable : m_info->Empty) = a.Yes;
    (a.Rewritable ? m_info->RewritableKnown : m_info->Known) = true;
    // The line is cleared once the filter has reported a bad disc; otherwise it shows the
    // translated label with the answer in upper case.
    line = m_filter.BadDiscReported
               ? QString()
               : (a.Rewritable ? Tr(QStringLiteral("ReWritable disc"))
                               : Tr(QStringLiteral("Disc empty"))) +
                     QStringLiteral(": ") +
                     (a.Yes ? Tr(QStringLiteral("Yes")) : Tr(QStringLiteral("No"))).toUpper();
    return;
  }
}

// Lists each answer line that never came. If neither came, the one reason names "CD-RW" and "CD-R
// empty", joined with a comma. Known is the flag that Blank and Write check in Prepare.
QStringList TCommandCdDiskInfo::MissingResult() {
  QStringList lines;
  if (!m_info->RewritableKnown) lines << QStringLiteral("\"CD-RW\"");
  if (!m_info->Known) lines << QStringLiteral("\"CD-R empty\"");
  if (lines.isEmpty()) return {};
  return {FormatS(Tr(QStringLiteral("cdrdao ended without telling the disc's state (no %s line): "
                                    "nothing is known about the disc")),
                  lines.join(QStringLiteral(", ")))};
}

// --- blank ---------------------------------------------------------------------------

TCommandInterface::TOptions TCommandCdBlank::BlankOptions(TLogSink sink) {
  return Options(Tr(QStringLiteral("CD-RW Blank")), Tr(QStringLiteral("Blanking the CDRW")),
                 std::move(sink));
}

// Unlike the other commands, a blank is not marked Cancellable here.
TCommandCdBlank::TCommandCdBlank(QObject* owner, std::shared_ptr<TCdBlankInfo> info,
                                 std::shared_ptr<const TCdrDaoSettings> settings, TOptions options)
    : TCommandCd(owner, info, std::move(settings), std::move(options)), m_info(std::move(info)) {
  SetKind(Blank);
}

// Needs a writer device. With Eject and Minimal set, the result is "blank -v 2 --device NODE
// [speed] [--driver D] --eject --blank-mode minimal"; the mode is always given explicitly.
QStringList TCommandCdBlank::GetParameters() {
  if (!HasArguments() || !m_settings || m_settings->WriterDevice.isEmpty()) return {};
  QStringList args = {QStringLiteral("blank"), QStringLiteral("-v"), QStringLiteral("2"),
                      QStringLiteral("--device"), m_settings->WriterDevice};
  args += m_settings->WriterSpeedArgs();
  if (!m_settings->WriterDriver.trimmed().isEmpty())
    args << QStringLiteral("--driver") << m_settings->WriterDriver.trimmed();
  if (m_info->Eject) args << QStringLiteral("--eject");
  if (m_info->Reload) args << QStringLiteral("--reload");
  // cdrdao blanks minimally unless told otherwise.
  args << QStringLiteral("--blank-mode")
       << (m_info->Minimal ? QStringLiteral("minimal") : QStringLiteral("full"));
  return args;
}

// Steps in order: skip when no blank is needed, refuse a disc that is not rewritable, ask the
// user, and only then the base Prepare.
void TCommandCdBlank::Prepare(bool& ok) {
  // A refusal ends the command as cancelled, not failed.
  const auto refuse = [&] {
    ok = false;
    Cancelled = true;
    m_status.SetCancelled();
  };
  const std::shared_ptr<TCdDiskInfo>& disc = m_info->DiscInfo;
  // Only with disc info present: a disc is blanked only when it is known, rewritable and not
  // empty. Otherwise ok is false but the status is success, so cdrdao never starts. An empty
  // CD-RW, for example, is skipped as done. Without disc info the blank goes on.
  if (m_info->OnlyWhenNeeded && disc && !(disc->Known && disc->Rewritable && !disc->Empty)) {
    ok = false;
    m_status.SetSucceeded();
    return;
  }
  if (m_info->OnlyWhenNeeded)
    Log(this, Tr(QStringLiteral("Blanking the CDRW")) + QStringLiteral("..."));
  // This tests Known, the flag set by the "CD-R empty" answer.
  if (disc && disc->Known && !disc->Rewritable) {
    Log(this, QStringLiteral("ERROR: ") + Tr(QStringLiteral("A CD-RW is required")));
    UserInterface().ShowMessage(TMsgKind::Information,
                                CR + Tr(QStringLiteral("A CD-RW is required")) + Blanks(4) + CR);
    refuse();
    return;
  }
  // With disc info, the user is asked only about a disc known to hold data; without it, whenever
  // Confirm is set. No is the default button, and any answer but Yes refuses.
  const bool ask = disc ? (m_info->Confirm && disc->Known && !disc->Empty) : m_info->Confirm;
  if (ask) {
    UserInterface().PlaySoundCode(20);
    const TMsgButton answer = UserInterface().Ask(
        TMsgKind::Warning,
        CR + Tr(QStringLiteral("Existing CD data will not be recoverable after the blank")) + CR +
            CR + Blanks(4) + Tr(QStringLiteral("Do you really want to erase the CD ?")) + CR,
        TMsgButton::Yes | TMsgButton::No, TMsgButton::No);
    if (answer != TMsgButton::Yes) {
      refuse();
      return;
    }
  }
  // Reached only when nothing above refused, so cdrdao starts only after these checks.
  TCommandCd::Prepare(ok);
}

// These rewrites come before CommonFilter, so the shared rules see the rewritten text.
void TCommandCdBlank::FilterLine(QString& line) {
  if (Has(line, "incompatible medium installed"))
    line = QStringLiteral("ERROR: Incompatible medium installed (not CD-RW ?)");
  // cdrdao names the failed erase without its reason; a CD-R cannot be blanked.
  if (Has(line, "Cannot erase CD-RW"))
    line += QLatin1Char(' ') + Tr(QStringLiteral("(is the disc a CD-RW?)"));
  CommonFilter(line);
}

// Marks the shared disc info empty, so a later check of that same object, such as the write's
// Prepare, accepts the disc.
void TCommandCdBlank::OnSucceeded() {
  if (m_info->DiscInfo) m_info->DiscInfo->Empty = true;
  const QString done = Tr(QStringLiteral("Disc blanked"));
  Log(this, done);
  m_status.Infos << done;
}

// --- read ----------------------------------------------------------------------------

TCommandInterface::TOptions TCommandCdRead::ReadOptions(TLogSink sink) {
  return Options(Tr(QStringLiteral("Creation of the disc image")),
                 Tr(QStringLiteral("Creating CD Image file")), std::move(sink));
}

TCommandCdRead::TCommandCdRead(QObject* owner, std::shared_ptr<TCdReadInfo> info,
                               std::shared_ptr<const TCdrDaoSettings> settings, TOptions options)
    : TCommandCd(owner, info, std::move(settings), std::move(options)), m_info(std::move(info)) {
  SetKind(Read);
  Cancellable = true;
}

// Both names are required. Data and toc are passed as their staged paths, so cdrdao writes into
// the staging folder and never over the final names: "read-cd -v 2 --device NODE [--driver D]
// [--read-raw] --datafile STAGED_DATA STAGED_TOC".
QStringList TCommandCdRead::GetParameters() {
  if (m_info->DataFile.isEmpty() || m_info->TocFile.isEmpty()) return {};
  QStringList args = DriveCommand(QStringLiteral("read-cd"), m_info->FromWriter);
  if (args.isEmpty()) return {};
  if (!m_info->NoRaw) args << QStringLiteral("--read-raw");
  args << QStringLiteral("--datafile") << m_staging.Staged(m_info->DataFile)
       << m_staging.Staged(m_info->TocFile);
  return args;
}

// Runs in the toc's final folder; without a toc, in the base folder.
QString TCommandCdRead::GetWorkingDirectory() {
  return m_info->TocFile.isEmpty() ? WorkingFolder() : QFileInfo(m_info->TocFile).absolutePath();
}

// Resets the length so a second run never scales progress by the previous disc. The staging folder
// is begun in the toc's folder, and a failure there fails the command before cdrdao is started.
void TCommandCdRead::Prepare(bool& ok) {
  m_lengthSeconds = 0;
  m_lengthText.clear();
  QString reason;
  if (ok && !m_info->TocFile.isEmpty() &&
      !m_staging.Begin(QFileInfo(m_info->TocFile).absolutePath(), &reason)) {
    const QString text = Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") +
                         m_info->TocFile + QStringLiteral(" (") + reason + QLatin1Char(')');
    Log(this, QStringLiteral("ERROR: ") + text);
    m_status.Errors << text;
    m_status.SetFailed();
    Failed = true;
    ok = false;
    return;
  }
  TCommandCd::Prepare(ok);
}

void TCommandCdRead::FilterLine(QString& line) {
  CommonFilter(line);
  if (line.isEmpty()) return;
  if (Has(line, "cannot read CD-TEXT data")) {
    line.clear();
    return;
  }
  // The lead-out line gives the disc length. It is logged, and shown as a progress line at 0%.
  if (line.startsWith(QLatin1String("Leadout "))) {
    Log(this, line);
    m_lengthSeconds = LeadOutSeconds(line, &m_lengthText);
    line = MakeProgressLine(QStringLiteral("CD Length ") + m_lengthText + QStringLiteral(" s"), 0);
    return;
  }
  // An eight-character line with its colon at index 2, such as "03:10:00", is a read position and
  // becomes a percentage of the length taken from the lead-out line.
  if (line.size() == 8 && line.indexOf(QLatin1Char(':')) == 2) {
    const TCdProgress p = ReadProgress(line, m_lengthSeconds, m_lengthText);
    line = MakeProgressLine(p.Message, p.Percent);
  }
}

// The success is counted under the "[R" prefix for whichever drive was read, the writer or the
// reader.
void TCommandCdRead::OnSucceeded() {
  if (m_settings)
    TCommandCdWrite::CountSuccess(
        m_settings->Settings, QStringLiteral("CdReaderConf"), QStringLiteral("CdReaderInfo"),
        QStringLiteral("[R"), m_info->FromWriter ? m_settings->WriterInfo : m_settings->ReaderInfo);
  const QString done = Tr(QStringLiteral("CD Image creation successful"));
  Log(this, done);
  m_status.Infos << done;
}

// Only what this read wrote goes: files of the image's names that were there before it are
// never touched.
std::function<void()> TCommandCdRead::CleanupAfterStop() { return m_staging.Remover(); }

// A failed read drops its staging folder, so the final names keep whatever they held before.
void TCommandCdRead::OnFailed() { m_staging.Discard(); }

namespace {

// One track of a cdrdao toc stored in a given data file.
struct TTocTrack {
  // 2352, 2336, 2324 or 2048, as set by the track's mode.
  int Block = 0;  // bytes per block of the track's mode
  // Byte offset of the track in the data file, from the optional "#n"; 0 when there is none.
  qint64 Offset = 0;
  // Length in CD frames, 75 to a second.
  qint64 Frames = 0;
};

// The tracks a cdrdao toc stores in dataFile (names resolve from tocFolder), in order.
QList<TTocTrack> TocTracks(const QByteArray& toc, const QString& tocFolder,
                           const QString& dataFile) {
  // The bytes of one block of each track mode cdrdao writes.
  static const QMap<QString, int> kBlock = {
      {QStringLiteral("AUDIO"), 2352},       {QStringLiteral("MODE0"), 2336},
      {QStringLiteral("MODE1"), 2048},       {QStringLiteral("MODE1_RAW"), 2352},
      {QStringLiteral("MODE2"), 2336},       {QStringLiteral("MODE2_FORM1"), 2048},
      {QStringLiteral("MODE2_FORM2"), 2324}, {QStringLiteral("MODE2_FORM_MIX"), 2336},
      {QStringLiteral("MODE2_RAW"), 2352}};
  // A TRACK line sets the block size for the DATAFILE lines after it; an unknown mode gives 0, and
  // that track's data lines are skipped.
  static const QRegularExpression track(QStringLiteral("^\\s*TRACK\\s+(\\w+)"));
  // Captures the quoted name, an optional "#offset" of up to 15 digits, and a length MM:SS:FF.
  static const QRegularExpression data(
      QStringLiteral("^\\s*DATAFILE\\s+\"([^\"]*)\"(?:\\s+#(\\d{1,15}))?\\s+(\\d{1,3}):(\\d{1,2}):"
                     "(\\d{1,2})"));
  QList<TTocTrack> tracks;
  // A toc of cdrdao is small; a huge one is not cdrdao's.
  if (toc.size() > 1024 * 1024) return tracks;
  const QString wanted = QFileInfo(dataFile).absoluteFilePath();
  const QDir folder(tocFolder);
  int block = 0;
  for (const QString& line : QString::fromUtf8(toc).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch t = track.match(line);
    if (t.hasMatch()) {
      block = kBlock.value(t.captured(1).toUpper(), 0);
      continue;
    }
    const QRegularExpressionMatch d = data.match(line);
    if (!d.hasMatch() || block == 0) continue;
    // Names resolve from the toc's folder and must reach the same absolute path as dataFile;
    // entries of other files are ignored.
    if (QFileInfo(folder.filePath(d.captured(1))).absoluteFilePath() != wanted) continue;
    TTocTrack entry;
    entry.Block = block;
    entry.Offset = d.captured(2).toLongLong();
    // For example 02:30:10 gives (2*60+30)*75+10 = 11260 frames.
    entry.Frames = (d.captured(3).toLongLong() * 60 + d.captured(4).toLongLong()) * 75 +
                   d.captured(5).toLongLong();
    tracks << entry;
  }
  return tracks;
}

}  // namespace

// The end of the furthest track, or -1 when the toc stores no track in dataFile. One track at
// offset 0 with 11260 frames of 2352 bytes gives 26483520.
qint64 TCommandCdRead::TocDataSize(const QByteArray& toc, const QString& tocFolder,
                                   const QString& dataFile) {
  qint64 size = -1;
  for (const TTocTrack& t : TocTracks(toc, tocFolder, dataFile))
    size = qMax(size, t.Offset + t.Frames * t.Block);
  return size;
}

// Returns an empty cue unless there are 1 to 99 tracks, all of the first track's size (2352 or
// 2336), each starting on a whole block. A track at offset 26483520 with 2352-byte blocks starts
// at frame 11260, which is written as INDEX 01 02:30:10; 4500 is the frames in a minute.
QByteArray TCommandCdRead::CueSheet(const QByteArray& toc, const QString& tocFolder,
                                    const QString& dataFile) {
  const QList<TTocTrack> tracks = TocTracks(toc, tocFolder, dataFile);
  if (tracks.isEmpty() || tracks.size() > 99) return {};
  const int block = tracks.first().Block;
  if (block != 2352 && block != 2336) return {};
  // Only the file name is written, so the cue resolves the data file from its own folder.
  QByteArray cue = "FILE \"" + QFileInfo(dataFile).fileName().toUtf8() + "\" BINARY\n";
  int number = 0;
  for (const TTocTrack& t : tracks) {
    // One file of one sector size, every track starting on a whole block.
    if (t.Block != block || t.Offset % block != 0) return {};
    const qint64 start = t.Offset / block;
    cue += QStringLiteral("  TRACK %1 MODE2/%2\n    INDEX 01 %3:%4:%5\n")
               .arg(++number, 2, 10, QLatin1Char('0'))
               .arg(block)
               .arg(start / 4500, 2, 10, QLatin1Char('0'))
               .arg(start / 75 % 60, 2, 10, QLatin1Char('0'))
               .arg(start % 75, 2, 10, QLatin1Char('0'))
               .toUtf8();
  }
  return cue;
}

// Checks in order: both files exist, the data size equals the toc's, and the cue is written when
// asked for. The toc's names are then rewritten and the staging is committed. Any reason returned
// means the image is not complete.
QStringList TCommandCdRead::MissingResult() {
  // The evidence is read where cdrdao wrote: in the staging folder, under the final names.
  const QString dataFile = m_staging.Staged(m_info->DataFile);
  const QString tocFile = m_staging.Staged(m_info->TocFile);
  // Replaces the staging folder prefix with the destination, so reasons show the names the user
  // chose.
  const auto named = [this](QString text) {
    return text.replace(m_staging.Folder() + QLatin1Char('/'),
                        m_staging.Destination() + QLatin1Char('/'));
  };
  QStringList reasons;
  for (const QString& f : {dataFile, tocFile})
    if (!QFileInfo(f).isFile())
      reasons << named(FormatS(Tr(QStringLiteral("cdrdao ended without writing %s")), Quoted(f)));
  if (!reasons.isEmpty()) return reasons;
  QFile toc(tocFile);
  // Reads one byte past 1 MiB, so an oversized toc is seen as such and TocTracks rejects it.
  const qint64 expected =
      toc.open(QIODevice::ReadOnly)
          ? TocDataSize(toc.read(1024 * 1024 + 1), QFileInfo(tocFile).absolutePath(), dataFile)
          : -1;
  const qint64 size = QFileInfo(dataFile).size();
  // -1 here means the toc describes no track stored in this data file.
  if (expected < 0)
    return {named(FormatS(Tr(QStringLiteral("The table of contents %s does not describe %s")),
                          {Quoted(tocFile), Quoted(dataFile)}))};
  if (size != expected)
    return {
        named(FormatS(Tr(QStringLiteral("%s holds %s bytes where its table of contents gives %s")),
                      {Quoted(dataFile), QString::number(size), QString::number(expected)}))};
  if (!m_info->CueFile.isEmpty()) {
    // A cue sheet for the image, which the VideoCD tools read it through.
    toc.seek(0);
    const QByteArray cue =
        CueSheet(toc.read(1024 * 1024 + 1), QFileInfo(tocFile).absolutePath(), dataFile);
    // A cue in the image's destination folder is staged and committed with the image; a cue
    // anywhere else is written in place.
    const QString cueFile = QFileInfo(m_info->CueFile).absolutePath() == m_staging.Destination()
                                ? m_staging.Staged(m_info->CueFile)
                                : m_info->CueFile;
    QFile file(cueFile);
    if (cue.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(cue) != cue.size() || !file.flush())
      return {FormatS(Tr(QStringLiteral("The cue sheet %s could not be written")),
                      Quoted(m_info->CueFile))};
  }
  // Complete: the table of contents names the data file where it goes, then the image
  // replaces the files of its names.
  QString reason;
  // A failed rename gives the toc's name as the reason; a failed commit gives its own. Either way
  // the staging is discarded.
  if (!m_staging.RewriteNames(tocFile)) reason = m_info->TocFile;
  if (reason.isEmpty() && m_staging.Commit({}, &reason)) return {};
  m_staging.Discard();
  return {Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + reason};
}

// Cleanup is left to CleanupAfterStop, so nothing is removed here.
void TCommandCdRead::OnCancelled() {
  // The staging folder goes once cdrdao is really gone (CleanupAfterStop).
}

// --- unlock --------------------------------------------------------------------------

TCommandInterface::TOptions TCommandCdUnlock::UnlockOptions(bool fromWriter, TLogSink sink) {
  return Options(Tr(QStringLiteral("CD Writer Unlock")),
                 fromWriter ? Tr(QStringLiteral("Trying to unlock the CD Writer"))
                            : Tr(QStringLiteral("Trying to unlock the CD Reader")),
                 std::move(sink));
}

TCommandCdUnlock::TCommandCdUnlock(QObject* owner, std::shared_ptr<TCdUnlockInfo> info,
                                   std::shared_ptr<const TCdrDaoSettings> settings,
                                   TOptions options)
    : TCommandCd(owner, info, std::move(settings), std::move(options)), m_info(std::move(info)) {
  SetKind(Unlock);
  Cancellable = true;
}

QStringList TCommandCdUnlock::GetParameters() {
  return DriveCommand(QStringLiteral("unlock"), m_info->FromWriter);
}

void TCommandCdUnlock::OnSucceeded() {
  const QString done = Tr(QStringLiteral("Drive unlocked"));
  Log(this, done);
  m_status.Infos << done;
}

// --- write ---------------------------------------------------------------------------

TCommandInterface::TOptions TCommandCdWrite::WriteOptions(bool simulate, TLogSink sink) {
  return Options(
      simulate ? Tr(QStringLiteral("CD Write Simulation")) : Tr(QStringLiteral("CD Write")),
      Tr(QStringLiteral("Please wait")), std::move(sink));
}

// Like the blank, the write is not marked Cancellable here.
TCommandCdWrite::TCommandCdWrite(QObject* owner, std::shared_ptr<TCdWriteInfo> info,
                                 std::shared_ptr<const TCdrDaoSettings> settings, TOptions options)
    : TCommandCd(owner, info, std::move(settings), std::move(options)), m_info(std::move(info)) {
  SetKind(Write);
}

QString TCommandCdWrite::GetWorkingDirectory() {
  // Names inside cue and toc files resolve from the folder cdrdao runs in.
  return m_info->ImageFile.isEmpty() ? WorkingFolder()
                                     : QFileInfo(m_info->ImageFile).absolutePath();
}

// Only a toc or cue image with a writer device gives arguments; any other extension gives none.
// Order: "write -v 2 [--reload] [speed] --device NODE -n [--driver D] [buffer] [protection 0]
// [--eject] [--simulate] [--overburn] [--force] IMAGE".
QStringList TCommandCdWrite::GetParameters() {
  if (!HasArguments() || !m_settings || m_info->ImageFile.isEmpty() ||
      m_settings->WriterDevice.isEmpty())
    return {};
  const QString ext = Extension(m_info->ImageFile);
  if (ext != QLatin1String("toc") && ext != QLatin1String("cue")) return {};
  QStringList args = {QStringLiteral("write"), QStringLiteral("-v"), QStringLiteral("2")};
  if (m_info->Reload) args << QStringLiteral("--reload");
  args += m_settings->WriterSpeedArgs();
  args << QStringLiteral("--device") << m_settings->WriterDevice << QStringLiteral("-n");
  if (!m_settings->WriterDriver.trimmed().isEmpty())
    args << QStringLiteral("--driver") << m_settings->WriterDriver.trimmed();
  args += m_settings->WriterBufferArgs();
  if (m_settings->BurnProofOff)
    args << QStringLiteral("--buffer-under-run-protection") << QStringLiteral("0");
  if (m_info->Eject) args << QStringLiteral("--eject");
  if (m_info->Simulate) args << QStringLiteral("--simulate");
  if (m_info->Overburn) args << QStringLiteral("--overburn");
  if (m_info->Force) args << QStringLiteral("--force");
  args << m_info->ImageFile;
  return args;
}

// A disc known to hold data stops the write as failed, not cancelled, before cdrdao starts.
// Otherwise the three run flags are reset for this run.
void TCommandCdWrite::Prepare(bool& ok) {
  const std::shared_ptr<TCdDiskInfo>& disc = m_info->DiscInfo;
  if (disc && disc->Known && !disc->Empty) {
    const QString first = Tr(QStringLiteral("An empty disk is required")) + QStringLiteral("...");
    UserInterface().ShowMessage(TMsgKind::Error, CR + first + Blanks(3) + CR + CR +
                                                     QLatin1Char('(') + DriverAdvice() +
                                                     QStringLiteral(".)") + Blanks(6) + CR + CR);
    m_status.SetFailed();
    Failed = true;
    Log(this, QStringLiteral("ERROR: ") + first);
    Log(this, QStringLiteral("ERROR: (") + DriverAdvice() + QStringLiteral(".)"));
    m_status.Errors << first;
    ok = false;
    return;
  }
  m_writing = false;
  m_finished = false;
  m_overflow = false;
  TCommandCd::Prepare(ok);
}

// m_finished is set only by FilterLine on a "finished successfully" line; without that line one
// reason is returned.
QStringList TCommandCdWrite::MissingResult() {
  if (m_finished) return {};
  return {m_info->Simulate
              ? Tr(QStringLiteral("cdrdao ended without reporting a finished simulation (no "
                                  "\"Simulation finished successfully\" line)"))
              : Tr(QStringLiteral("cdrdao ended without reporting a finished write (no \"Writing "
                                  "finished successfully\" line): the disc may hold nothing"))};
}

// Overburn and capacity rewrites happen before CommonFilter; the status tracking after it sees the
// filtered line.
void TCommandCdWrite::FilterLine(QString& line) {
  const QString overburn = Quoted(QStringLiteral("Allow Overburn"));
  // Only a line starting with "error" or "WARNING" is rewritten, and it keeps that prefix; any
  // other line holding this text is left as it is.
  if (Has(line, "exceeds capacity of CD-R (00:00:00, 0 blocks)")) {
    const QString advice = Tr(QStringLiteral(
        "Unable to determine the capacity of the CD-R(W)... maybe a problem with the driver "
        "used for burning..."));
    if (StartsWith(line.trimmed(), "error"))
      line = QStringLiteral("error: ") + advice;
    else if (StartsWith(line.trimmed(), "WARNING"))
      line = QStringLiteral("WARNING: ") + advice;
  }
  // cdrdao 1.2.4 prints "to startrecording anyway": the sentence is matched by its start.
  const int overburnAt = line.indexOf(QLatin1String("Please use option '--overburn' to start"), 0,
                                      Qt::CaseInsensitive);
  // Text before the match stays, and everything from the match on becomes the translated hint that
  // names the overburn setting, ending with a period.
  if (overburnAt >= 0)
    line = line.left(overburnAt) +
           FormatS(Tr(QStringLiteral("Please use option %s to force recording")), overburn) +
           QLatin1Char('.');
  const int ignoredAt = line.indexOf(QLatin1String("Ignored because of option '--overburn'."), 0,
                                     Qt::CaseInsensitive);
  if (ignoredAt >= 0)
    line = line.left(ignoredAt) +
           FormatS(Tr(QStringLiteral("Ignored because of option %s")), overburn) + QLatin1Char('.');
  CommonFilter(line);
  if (line.isEmpty()) return;
  // A line holding both phrases counts only as an error.
  if (Has(line, "syntax error"))
    m_status.Errors << line;
  else if (Has(line, "finished successfully")) {
    m_status.Infos << line;
    m_finished = true;
  }
  // An empty line is sent to cdrdao's input when a console exists; the line shown becomes the
  // translated notice.
  if (Has(line, "Disk seems to be written")) {
    // cdrdao waits for Return before it reloads the disc.
    if (m_console) m_console->SendLine(QString());
    line = Tr(QStringLiteral("Disk seems to be written, will reload the disk to be sure")) +
           QStringLiteral("...");
    return;
  }
  // m_writing decides OnFailed's message and whether it tries to unlock the drive.
  if (Has(line, "Writing track") || Has(line, "Writing lead-in") || Has(line, "power calibration"))
    m_writing = true;
  // The C library's word when cdrdao overruns a buffer, a file name too long for it.
  if (Has(line, "buffer overflow detected")) m_overflow = true;
  // A line starting with "Wrote" and holding " of " is a progress count and becomes a progress
  // line.
  if (line.startsWith(QLatin1String("Wrote"), Qt::CaseInsensitive) &&
      line.contains(QLatin1String(" of "))) {
    const TCdProgress p = WriteProgress(line);
    line = MakeProgressLine(p.Message, p.Percent);
    return;
  }
  // Logs a notice; the line itself is left as it is.
  if (Has(line, "Flushing cache..."))
    Log(this, Tr(QStringLiteral("Please wait while finalizing the CD")) + QStringLiteral("..."));
}

// Both settings must exist, the identity must be non-empty and the stored count must be 0 to 2.
// The identity is stored as base64 of prefix + identity. A different drive restarts the count at
// 0, so 1 is stored; the same drive counts on, for example 2 to 3, after which further calls
// change nothing.
void TCommandCdWrite::CountSuccess(TSettings* settings, const QString& confName,
                                   const QString& infoName, const QString& prefix,
                                   const QString& identity) {
  if (!settings || identity.isEmpty() || !settings->Find(confName) || !settings->Find(infoName))
    return;
  const int count = settings->GetInt(confName);
  if (count < 0 || count >= 3) return;
  const QString encoded = QString::fromLatin1((prefix + identity).toUtf8().toBase64());
  int next = count;
  if (settings->GetString(infoName) != encoded) next = 0;
  settings->SetValue(infoName, encoded);
  settings->SetValue(confName, next + 1);
}

// The image itself plus every FILE or DATAFILE name in it, resolved from the image's folder, each
// listed once. An unreadable file or one over 1 MiB gives an empty list, so nothing is deleted.
QStringList TCommandCdWrite::ImageFiles(const QString& imageFile) {
  QFile file(imageFile);
  if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) return {};
  const QDir folder = QFileInfo(imageFile).absoluteDir();
  QStringList files = {QFileInfo(imageFile).absoluteFilePath()};
  static const QRegularExpression named(
      QStringLiteral("^\\s*(?:FILE|DATAFILE)\\s+\"([^\"]+)\""),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  auto it = named.globalMatch(QString::fromUtf8(file.readAll()));
  while (it.hasNext()) {
    const QString name = it.next().captured(1);
    const QString full = QFileInfo(folder.filePath(name)).absoluteFilePath();
    if (!files.contains(full)) files << full;
  }
  return files;
}

// A failure with no write started and no crash signal adds nothing.
void TCommandCdWrite::OnFailed() {
  const bool crashed = m_console && m_console->CrashSignal() != 0;
  if (!m_writing && !crashed) return;
  // A crash before writing: m_overflow selects the message about the name's length, counted in
  // UTF-8 bytes of the image's file name.
  if (!m_writing) {
    // Ended before it wrote anything: the disc is as it was, and the reason is not the disc.
    const QString message =
        m_overflow
            ? FormatS(Tr(QStringLiteral("cdrdao stopped before writing anything: it cannot "
                                        "take a name this long (%s bytes). Give the image "
                                        "a shorter name; the disc is unchanged.")),
                      QString::number(QFileInfo(m_info->ImageFile).fileName().toUtf8().size()))
            : Tr(QStringLiteral("cdrdao stopped before writing anything: the disc is "
                                "unchanged."));
    Log(this, QStringLiteral("ERROR: ") + message);
    m_status.Errors.prepend(message);
    return;
  }
  // Prepended, so this message comes first in the error list.
  const QString message =
      m_info->Simulate
          ? Tr(QStringLiteral("The write simulation stopped before its end."))
          : Tr(QStringLiteral("The write stopped before its end: the disc in the drive is "
                              "probably unusable. The image files were kept."));
  Log(this, QStringLiteral("ERROR: ") + message);
  m_status.Errors.prepend(message);
  // cdrdao locks the tray while it writes; one that failed halfway may leave it locked.
  if (m_settings && !m_settings->WriterDevice.isEmpty()) {
    // Waits for this unlock run with a limit of 20000, passing the writer's device arguments; only
    // the exit code decides the logged outcome.
    const TCaptureResult unlock = RunAndCapture(
        GetExecutable(),
        QStringList{QStringLiteral("unlock"), QStringLiteral("-v"), QStringLiteral("1")} +
            m_settings->WriterDeviceArgs(),
        20000);
    Log(this, unlock.ExitCode == 0 ? Tr(QStringLiteral("Drive unlocked"))
                                   : QStringLiteral("WARNING: ") +
                                         Tr(QStringLiteral("The drive could not be unlocked")));
  }
}

// A simulation counts nothing and deletes nothing.
void TCommandCdWrite::OnSucceeded() {
  if (m_info->Simulate) return;
  if (m_settings)
    CountSuccess(m_settings->Settings, QStringLiteral("CdWriterConf"),
                 QStringLiteral("CdWriterInfo"), QStringLiteral("[W"), m_settings->WriterInfo);
  if (m_info->ImageFile.isEmpty() || !m_info->DeleteImages) return;
  const QString ext = Extension(m_info->ImageFile);
  Log(this, ext == QLatin1String("toc") ? QStringLiteral("Deleting Toc CD Image files")
                                        : QStringLiteral("Deleting Bin/Cue CD Image files"));
  // Only the files the image names, and the image itself: never every file that looks like
  // one, and never a source MPEG.
  for (const QString& f : ImageFiles(m_info->ImageFile)) {
    // Skips anything that is not a writable file, and any file with an MPEG extension;
    // DeletedFiles lists only what was really removed.
    const QFileInfo fi(f);
    if (!fi.isFile() || !fi.isWritable() || IsSourceMpeg(f)) continue;
    if (QFile::remove(f)) m_info->DeletedFiles << f;
  }
  if (m_info->DeleteXml) {
    Log(this, QStringLiteral("Deleting XML file"));
    const QFileInfo fi(m_info->ImageFile);
    // The complete base name keeps inner dots: "a.b.cue" gives "a.b.xml" in the image's folder.
    const QString xml = fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".xml"));
    if (QFileInfo(xml).isFile() && QFileInfo(xml).isWritable() && QFile::remove(xml))
      m_info->DeletedFiles << xml;
  }
}
