#include "vcdimager/LoadSaveVCDxmInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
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

QStringList CommentLines(const QString& mpegPath, const QStringList& analysisLines) {
  QStringList lines = analysisLines;
  lines << Comment(kFileSize, QString::number(QFileInfo(mpegPath).size()))
        << Comment(kFingerprint, Crc::FileFingerprint(mpegPath));
  const QString integrity = Crc::LinesIntegrity(lines);
  return {lines[lines.size() - 2], lines.last(), Comment(kIntegrity, integrity)};
}

bool Save(const QString& mpegPath, bool relaxedAps, const QStringList& analysisLines) {
  if (analysisLines.isEmpty() || !QFileInfo(mpegPath).isFile()) return false;
  const QStringList all = analysisLines + CommentLines(mpegPath, analysisLines);
  QByteArray text;
  for (const QString& line : all) {
    text += line.toUtf8();
    text += "\r\n";
  }
  // Written whole or not at all: a half-written cache would only be read as stale, but an
  // old valid one must not be lost to a full disc.
  QSaveFile file(FileName(mpegPath, relaxedAps));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text) != text.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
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
