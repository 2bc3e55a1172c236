/*
 * Converts a RIFF CD-XA ".dat" file into an MPEG file by running the external converter on it, and
 * checks what it wrote. Prepare refuses unusable names and opens a staging area in the output's
 * folder, and GetParameters hands the tool the staged name. FilterLine turns the tool's prefixed
 * lines into log tags and collects errors, and Finished adds the not-a-RIFF case. MissingResult
 * then checks the staged file for signs of an incomplete write before committing it to the real
 * name. OnFailed discards the staged file, and a stop removes it through CleanupAfterStop.
 */
#include "vcdimager/CommandCdxaToMpeg.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "platform/OverwriteConfirmation.h"
#include "vcdimager/AuthoringPreparation.h"

namespace {

// Maps the converter's line prefixes to log levels; FilterLine compares them case-insensitively
// and takes the first match, so the order only matters if one prefix could start another.
const struct {
  const char* prefix;
  const QString& level;
} kPrefixes[] = {{"**ERROR:", LogLevel::Error},
                 {"--DEBUG:", LogLevel::Debug},
                 {"++ WARN:", LogLevel::Warning},
                 {"INFO:", LogLevel::Information},
                 {"!ASSERT:", LogLevel::Assertion}};

// A raw input sector is 2352 bytes; the 2324 payload bytes start 24 bytes into it, and only
// payload reaches the output. Ten sectors of data can therefore give at most 23240 output bytes.
constexpr qint64 kRawSector = 2352;
constexpr qint64 kPayload = 2324;
constexpr qint64 kPayloadOffset = 24;

// Whether the payload of input sector `sector` holds anything but zeros; nothing when it
// cannot be read.
std::optional<bool> SectorHasData(QIODevice& in, const TCdxaData& data, qint64 sector) {
  // A sector outside the data chunk counts as empty, not unreadable, so a hole that maps past the
  // last sector is not reported.
  if (sector < 0 || sector >= data.Sectors) return false;
  if (!in.seek(data.Offset + sector * kRawSector + kPayloadOffset)) return std::nullopt;
  const QByteArray payload = in.read(kPayload);
  if (payload.size() != kPayload) return std::nullopt;
  for (const char c : payload)
    if (c != 0) return true;
  return false;
}

// The regions of a file that were never written (holes), as offset and length.
QList<QPair<qint64, qint64>> Holes(const QString& path, qint64 size) {
  // Walks the file with SEEK_HOLE and SEEK_DATA, stopping after 1000 holes. An open failure gives
  // no holes, which MissingEvidence treats as no evidence.
  QList<QPair<qint64, qint64>> holes;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return holes;
  off_t at = 0;
  while (at < size && holes.size() < 1000) {
    const off_t hole = ::lseek(fd, at, SEEK_HOLE);
    // The implicit hole at end of file starts at `size`, so it ends the walk.
    if (hole < 0 || hole >= size) break;
    off_t data = ::lseek(fd, hole, SEEK_DATA);
    // No data after the hole means the hole runs to the end of the file.
    if (data < 0) data = static_cast<off_t>(size);
    holes.append({hole, data - hole});
    at = data;
  }
  ::close(fd);
  return holes;
}

}  // namespace

TCommandInterface::TOptions TCommandCdxaToMpeg::ConversionOptions(TCommandFinishedHandler ended,
                                                                  TLogSink sink) {
  TOptions o;
  o.ResetStatusAfter = true;
  o.ReportResult = true;
  o.FinishedHandler = std::move(ended);
  o.Name = Tr(QStringLiteral(".dat to .mpg conversion"));
  o.StartMessage = Tr(QStringLiteral("Please wait")) + QStringLiteral("...");
  o.LogSink = std::move(sink);
  return o;
}

// Names without the leading dot.
const QStringList& TCommandCdxaToMpeg::InputExtensions() {
  static const QStringList extensions{QStringLiteral("dat"),  QStringLiteral("mmd"),
                                      QStringLiteral("m2p"),  QStringLiteral("m1p"),
                                      QStringLiteral("mpeg"), QStringLiteral("mpg")};
  return extensions;
}

// Valid only when the file starts with "RIFF" and has "CDXA" at byte 8 and a "data" chunk is found
// among the first 64 chunks after byte 12. Each chunk header is a 4-byte id followed by a
// little-endian 32-bit size.
TCdxaData TCommandCdxaToMpeg::ReadCdxaData(QIODevice& in) {
  TCdxaData result;
  if (!in.seek(0)) return result;
  const QByteArray head = in.read(12);
  if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "CDXA") return result;
  qint64 at = 12;
  // A few chunks at most precede the data: "fmt " and perhaps a list of notes.
  for (int chunk = 0; chunk < 64; ++chunk) {
    if (!in.seek(at)) return result;
    const QByteArray header = in.read(8);
    if (header.size() != 8) return result;
    const qint64 size = qFromLittleEndian<quint32>(header.constData() + 4);
    if (header.startsWith("data")) {
      result.Valid = true;
      result.Offset = at + 8;
      const qint64 available = qMax<qint64>(0, in.size() - result.Offset);
      // A chunk that claims more than the file holds is cut to what is there. For example, 23520
      // bytes give 10 whole sectors, and a trailing partial sector is dropped.
      result.Sectors = qMin(size, available) / kRawSector;
      return result;
    }
    // Chunks are padded to an even length, so a 17-byte chunk advances 8 + 17 + 1 = 26 bytes.
    at += 8 + size + (size % 2);
  }
  return result;
}

// Returns a message when the output shows it was not fully written, and empty when nothing can be
// proven, including when the input cannot be read.
QString TCommandCdxaToMpeg::MissingEvidence(const QString& input, const QString& output) {
  const QFileInfo out(output);
  if (!out.isFile() || out.size() == 0)
    return FormatS(Tr(QStringLiteral("Nothing was written to %s")), output);
  QFile in(input);
  if (!in.open(QIODevice::ReadOnly)) return {};
  const TCdxaData data = ReadCdxaData(in);
  if (!data.Valid) return {};
  const qint64 size = out.size();
  // Every sector gives exactly 2324 bytes, so any other multiple, or more than the input can give,
  // cannot come from a complete conversion.
  if (size > data.Sectors * kPayload || size % kPayload != 0)
    return FormatS(Tr(QStringLiteral("%s has %s bytes, which %s sectors of %s cannot give")),
                   {output, QString::number(size), QString::number(data.Sectors), input});
  const QList<QPair<qint64, qint64>> holes = Holes(output, size);
  if (holes.isEmpty()) return {};
  // The output starts at the first input sector with data.
  qint64 first = 0;
  while (first < data.Sectors) {
    const std::optional<bool> has = SectorHasData(in, data, first);
    if (!has) return {};
    if (*has) break;
    ++first;
  }
  for (const auto& [offset, length] : holes) {
    // A hole at byte 4648 of length 2324 maps to the single sector first + 2, since (4648 + 2323)
    // / 2324 is 2. A hole is reported only when a sector it covers holds data.
    const qint64 from = first + offset / kPayload;
    const qint64 to = first + (offset + length - 1) / kPayload;
    for (qint64 s = from; s <= to; ++s) {
      const std::optional<bool> has = SectorHasData(in, data, s);
      if (!has) return {};
      if (*has)
        return FormatS(Tr(QStringLiteral("%s was not written completely: from byte %s on, it "
                                         "lacks data that %s holds (is the disk full?)")),
                       {output, QString::number(offset), input});
    }
  }
  return {};
}

bool TCommandCdxaToMpeg::SameFile(const QString& a, const QString& b) {
  return ComparablePath(a) == ComparablePath(b);
}

TCommandCdxaToMpeg::TCommandCdxaToMpeg(QObject* owner, std::shared_ptr<TDatToMpgParam> parameter,
                                       TOptions options)
    : TCommandVcd(owner, parameter, std::move(options)), m_param(std::move(parameter)) {
  CommandKind = 1;
}

QString TCommandCdxaToMpeg::GetExecutable() {
  return VcdImagerTools::Executable(TVcdTool::CdxaToMpeg, m_flavour);
}

QStringList TCommandCdxaToMpeg::GetParameters() {
  return {VcdImagerTools::ToolPath(m_param->InputFile),
          VcdImagerTools::ToolPath(m_staging.Staged(m_param->OutputFile))};
}

QString TCommandCdxaToMpeg::GetWorkingDirectory() {
  return QFileInfo(m_param->OutputFile).absolutePath();
}

// `ok` starts false so that every early return refuses. The empty-name and missing-input refusals
// show no box here, while PrepareOutputFile and ShowUnableToCreate show their own.
void TCommandCdxaToMpeg::Prepare(bool& ok) {
  ok = false;
  m_notCdxa = false;
  // The names are used as given: a double quote is a character of a file name.
  if (m_param->InputFile.isEmpty() || !QFileInfo(m_param->InputFile).isFile()) return;
  if (m_param->OutputFile.isEmpty()) return;
  // Writing the output over the input would destroy the input before it is read.
  if (SameFile(m_param->InputFile, m_param->OutputFile)) {
    UserInterface().ShowMessage(TMsgKind::Error,
                                CR + Tr(QStringLiteral("The files must be different")) + CR);
    return;
  }
  if (!TAuthoringPreparation::PrepareOutputFile(m_param->OutputFile)) return;
  // The output is written beside its place and replaces a file of its name only when whole.
  QString reason;
  if (!m_staging.Begin(QFileInfo(m_param->OutputFile).absolutePath(), &reason)) {
    TAuthoringPreparation::ShowUnableToCreate(m_param->OutputFile, reason);
    return;
  }
  ok = true;
  // The version text is logged before the base Prepare, which may still clear `ok`.
  if (!m_param->ImagerVersionText.isEmpty())
    Log(this, MakeLogTag({}, LogLevel::Information, m_param->ImagerVersionText));
  TCommandVcd::Prepare(ok);
}

void TCommandCdxaToMpeg::FilterLine(QString& line) {
  line = line.trimmed();
  if (line.startsWith(QLatin1String("PROGRES:"), Qt::CaseInsensitive)) line = line.mid(8).trimmed();
  for (const auto& prefix : kPrefixes) {
    if (line.startsWith(QLatin1String(prefix.prefix), Qt::CaseInsensitive)) {
      line = MakeLogTag({}, prefix.level, line.mid(qstrlen(prefix.prefix)).trimmed());
      break;
    }
  }
  // Lines that are not log tags after the prefix mapping go to the base filter unchanged.
  if (!IsTag(line, QStringLiteral("log"))) {
    TCommandVcd::FilterLine(line);
    return;
  }
  const QString level = TagAttribute(line, QStringLiteral("level"));
  const QString text = TagText(line, QStringLiteral("log")).trimmed();
  if (level == LogLevel::Information &&
      text.contains(QLatin1String("extraction done"), Qt::CaseInsensitive)) {
    m_status.Infos.append(text);
  } else if (level == LogLevel::Error) {
    m_status.Errors.append(text);
    Failed = true;
  } else if (text.contains(QLatin1String("unknown chunk id"), Qt::CaseInsensitive)) {
    // Not a RIFF file at all: the tool writes an empty output and exits 0.
    m_notCdxa = true;
  } else if (text.contains(QLatin1String("premature end of file"), Qt::CaseInsensitive)) {
    m_status.Errors.append(text);
    Failed = true;
  }
}

void TCommandCdxaToMpeg::Finished(QObject* sender, quint32 exitCode) {
  // A cancelled run is not reported as a wrong input.
  if (!Cancelled && m_notCdxa) {
    Failed = true;
    m_status.Errors.append(
        FormatS(Tr(QStringLiteral("%s is not a RIFF CD-XA (\".dat\") file")), m_param->InputFile));
  }
  TCommandVcd::Finished(sender, exitCode);
}

QStringList TCommandCdxaToMpeg::MissingResult() {
  const QString staged = m_staging.Staged(m_param->OutputFile);
  QString missing = MissingEvidence(m_param->InputFile, staged);
  // The evidence is checked on the staged file before Commit, so an incomplete output never
  // replaces an existing file of the output's name.
  if (!missing.isEmpty()) {
    // The staged name means nothing to the user: the output is named.
    return {missing.replace(staged, m_param->OutputFile)};
  }
  QString reason;
  if (!m_staging.Commit({}, &reason))
    return {Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + reason};
  return {};
}

void TCommandCdxaToMpeg::OnSucceeded() {
  WithdrawOverwriteConfirmation(m_param->OutputFile, {QStringLiteral("mpg")});
  // The converter itself says nothing: the result names the file and its size.
  const QString text =
      FormatS(Tr(QStringLiteral("MPEG file written: %s (%s bytes)")),
              {m_param->OutputFile, QString::number(QFileInfo(m_param->OutputFile).size())});
  m_status.Infos.append(text);
  m_status.Outcome = text;
  Log(this, MakeLogTag({}, LogLevel::Information, text));
}

// Drops the staged output, so a failed conversion leaves any earlier file of that name untouched.
void TCommandCdxaToMpeg::OnFailed() { m_staging.Discard(); }

void TCommandCdxaToMpeg::OnCancelled() {
  // The staging folder goes once the converter is gone (CleanupAfterStop).
}

std::function<void()> TCommandCdxaToMpeg::CleanupAfterStop() { return m_staging.Remover(); }
