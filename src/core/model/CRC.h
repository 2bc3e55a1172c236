#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// CRC-32 of ISO 3309 (reflected polynomial, initial value all ones, final complement), the
// fingerprint of MPEG files and the integrity value of the analysis and project files.
// Fingerprints and integrity values cover at most the first 65536 bytes.
namespace Crc {

inline constexpr qint64 FingerprintLimit = 65536;
// Pass as `limit` to cover everything.
inline constexpr qint64 NoLimit = -1;

// CRC of the first `limit` bytes of `data` (all of it when shorter or when limit is NoLimit).
quint32 Crc32(const QByteArray& data, qint64 limit = FingerprintLimit);
// CRC of the first `limit` bytes of a file, read in blocks; 0 when it cannot be read.
quint32 Crc32OfFile(const QString& path, qint64 limit = FingerprintLimit);

// 8 upper-case hexadecimal digits, most significant first ("00000000" for 0).
QString CrcText(quint32 crc);

// The fingerprint of an MPEG file as written in analysis and project files.
QString FileFingerprint(const QString& path);
// The integrity value of a stored text: the lines, each followed by CR LF, encoded as UTF-8.
QString LinesIntegrity(const QStringList& lines);
// The same over an already encoded text.
QString TextIntegrity(const QByteArray& text);

}  // namespace Crc
