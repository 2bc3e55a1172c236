/*
 * Computes CRC-32 values through zlib's crc32, feeding data in blocks of 8192 bytes, and formats
 * them as the hexadecimal fingerprints and integrity values the header describes.
 */
#include "model/CRC.h"

#include <zlib.h>

#include <QFile>

namespace Crc {

namespace {
constexpr qint64 BlockSize = 8192;

quint32 Update(quint32 crc, const char* data, qint64 size) {
  // The cast to uInt is why every caller hands over at most BlockSize bytes at a time.
  return static_cast<quint32>(
      crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}
}  // namespace

quint32 Crc32(const QByteArray& data, qint64 limit) {
  qint64 size = data.size();
  if (limit >= 0 && limit < size) size = limit;
  // zlib's crc32 with a null buffer returns the starting value for a new CRC.
  quint32 crc = static_cast<quint32>(crc32(0L, Z_NULL, 0));
  for (qint64 done = 0; done < size; done += BlockSize)
    crc = Update(crc, data.constData() + done, qMin(BlockSize, size - done));
  return crc;
}

quint32 Crc32OfFile(const QString& path, qint64 limit) {
  QFile file(path);
  // 0 also comes back on a read error midway, the same value as an unreadable file.
  if (!file.open(QIODevice::ReadOnly)) return 0;
  quint32 crc = static_cast<quint32>(crc32(0L, Z_NULL, 0));
  char buffer[BlockSize];
  qint64 remaining = limit;
  // A negative limit reads to the end of the file; otherwise reading stops after limit bytes or at
  // the end, whichever comes first, e.g. limit 65536 takes eight blocks of 8192.
  while (limit < 0 || remaining > 0) {
    const qint64 want = limit < 0 ? BlockSize : qMin(BlockSize, remaining);
    const qint64 got = file.read(buffer, want);
    if (got < 0) return 0;
    if (got == 0) break;
    crc = Update(crc, buffer, got);
    remaining -= got;
  }
  return crc;
}

QString CrcText(quint32 crc) {
  return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

QString FileFingerprint(const QString& path) { return CrcText(Crc32OfFile(path)); }

QString LinesIntegrity(const QStringList& lines) {
  QByteArray text;
  for (const QString& line : lines) {
    text += line.toUtf8();
    text += "\r\n";
    // The check follows the append, so the text may pass 65536 bytes; Crc32's default limit then
    // covers only the first 65536.
    if (text.size() >= FingerprintLimit) break;
  }
  return TextIntegrity(text);
}

QString TextIntegrity(const QByteArray& text) { return CrcText(Crc32(text)); }

}  // namespace Crc
