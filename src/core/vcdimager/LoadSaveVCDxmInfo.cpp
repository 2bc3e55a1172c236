#include "vcdimager/LoadSaveVCDxmInfo.h"

#include <QFile>
#include <QFileInfo>

#include "base/BoundedFile.h"
#include "model/CRC.h"
#include "platform/Folders.h"

namespace AnalysisCache {

namespace {

const QString kFileSize = QStringLiteral("filesize");
const QString kFingerprint = QStringLiteral("mpeg_file_fingerprint");
const QString kIntegrity = QStringLiteral("integrity");

QString Comment(const QString& key, const QString& value) {
  return QStringLiteral("<!-- ") + key + QLatin1Char(' ') + value + QStringLiteral(" -->");
}

// Lines of a text file cut at LF, a trailing CR dropped; the empty piece after a final line
// break is not a line.
QStringList ReadLines(const QString& path) {
  // A cache holds at most what one analysis run keeps, with its comments: anything larger,
  // or not a regular file, is no cache of ours.
  constexpr qint64 kCacheSizeLimit = qint64(48) << 20;
  const BoundedFile::TRead read = BoundedFile::Read(path, kCacheSizeLimit);
  if (!read.Ok()) return {};
  QStringList lines = QString::fromUtf8(read.Bytes).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  return lines;
}

}  // namespace

QString FileName(const QString& mpegPath, bool relaxedAps) {
  const QString extension = relaxedAps ? RelaxedExtension : PlainExtension;
  QString name = mpegPath;
  if (!name.contains(QLatin1Char('/'))) name = Folders::ProgramFolder() + name;
  if (!name.endsWith(extension, Qt::CaseInsensitive)) name += extension;
  return name;
}

QString TakeCommentValue(QStringList& lines, const QString& key) {
  const QString lowerKey = key.toLower();
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    const QString probe = lines[i].trimmed().toLower();
    if (!probe.startsWith(QLatin1String("<!--")) || !probe.contains(lowerKey)) continue;
    QString value = lines[i];
    const qsizetype open = value.indexOf(QLatin1String("<!--"));
    value = value.mid(open + 4);
    const qsizetype close = value.indexOf(QLatin1String("-->"));
    if (close >= 0) value.truncate(close);
    const qsizetype at = value.indexOf(key, 0, Qt::CaseInsensitive);
    if (at >= 0) value.remove(at, key.size());
    lines.removeAt(i);
    return value.trimmed().toUpper();
  }
  return {};
}

QStringList CommentLines(const QStringList& analysisLines, qint64 fileSize,
                         const QString& fingerprint) {
  QStringList lines = analysisLines;
  lines << Comment(kFileSize, QString::number(fileSize)) << Comment(kFingerprint, fingerprint);
  const QString integrity = Crc::LinesIntegrity(lines);
  return {lines[lines.size() - 2], lines.last(), Comment(kIntegrity, integrity)};
}

bool Save(const QString& mpegPath, bool relaxedAps, const QStringList& analysisLines,
          const QString& fingerprint, qint64 fileSize) {
  const QFileInfo mpeg(mpegPath);
  if (analysisLines.isEmpty() || !mpeg.isFile()) return false;
  const QStringList all =
      analysisLines +
      CommentLines(analysisLines, fileSize < 0 ? mpeg.size() : fileSize,
                   fingerprint.isEmpty() ? Crc::FileFingerprint(mpegPath) : fingerprint);
  QByteArray text;
  for (const QString& line : all) {
    text += line.toUtf8();
    text += "\r\n";
  }
  // Not synced to disk: a cache cut short by a crash fails its integrity test and the file is
  // simply analysed again. One that could not be written whole is removed.
  // A stale cache is removed rather than truncated: rewriting a truncated file costs a flush
  // to disk on some file systems.
  QFile file(FileName(mpegPath, relaxedAps));
  if (file.exists()) file.remove();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = file.write(text) == text.size() && file.flush();
  file.close();
  if (!written) file.remove();
  return written;
}

QStringList Load(const QString& mpegPath, bool relaxedAps, const QString& fingerprint) {
  const QString cache = FileName(mpegPath, relaxedAps);
  const QFileInfo mpeg(mpegPath);
  if (!mpeg.isFile() || !QFileInfo(cache).isFile()) return {};
  QStringList lines = ReadLines(cache);
  if (lines.isEmpty()) return {};
  const QString integrity = TakeCommentValue(lines, kIntegrity);
  if (integrity.isEmpty() || integrity != Crc::LinesIntegrity(lines)) return {};
  const QString stored = TakeCommentValue(lines, kFingerprint);
  const QString actual = fingerprint.isEmpty() ? Crc::FileFingerprint(mpegPath) : fingerprint;
  if (stored.compare(actual, Qt::CaseInsensitive) != 0) return {};
  const QString size = TakeCommentValue(lines, kFileSize);
  if (size != QString::number(mpeg.size())) return {};
  return lines;
}

}  // namespace AnalysisCache
