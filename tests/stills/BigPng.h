/*
 * Writes a valid PNG in which every pixel has the same grey value. It emits the signature, an IHDR
 * chunk, one IDAT chunk and an IEND chunk. Each chunk is framed by the chunk lambda. Every row is
 * fed through one zlib deflate stream, and only the compressed output is collected. Because all
 * rows are identical, that output stays small. Returns false if the file cannot be opened or
 * deflate cannot start; otherwise returns whether the file reported no error.
 */
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

// Writes a PNG of width x height RGB pixels, all one grey, row by row: a huge picture in a
// small file, made without holding the picture in memory.
inline bool WriteBigPng(const QString& path, int width, int height, quint8 grey = 90) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Frames a chunk as a big-endian length of the data, the 4-byte type, the data, and a CRC-32
  // computed over the type and data together.
  auto chunk = [&file](const char* type, const QByteArray& data) {
    QByteArray bytes(4, '\0');
    qToBigEndian(static_cast<quint32>(data.size()), bytes.data());
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                            static_cast<uInt>(body.size()))),
                 crc.data());
    file.write(bytes + body + crc);
  };
  file.write(QByteArray("\x89PNG\r\n\x1A\n", 8));
  QByteArray header(13, '\0');
  qToBigEndian(static_cast<quint32>(width), header.data());
  qToBigEndian(static_cast<quint32>(height), header.data() + 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  chunk("IHDR", header);
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return false;
  // Each row is a filter byte followed by 3 bytes per pixel; a width of 1000 gives 3001 bytes. The
  // same buffer is fed for every row.
  QByteArray row(1 + 3 * width, static_cast<char>(grey));
  row[0] = 0;  // no filter
  QByteArray out(1 << 16, '\0');
  QByteArray compressed;
  for (int y = 0; y < height; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = static_cast<uInt>(row.size());
    // Only the last row finishes the stream, so all rows end up in one deflate stream.
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer means deflate may still hold output, so the loop drains
    // until space is left over.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      compressed.append(out.constData(), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  chunk("IDAT", compressed);
  chunk("IEND", {});
  return file.error() == QFileDevice::NoError;
}
