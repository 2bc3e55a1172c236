/*
 * Checks whether a JPEG stream reaches its end-of-image marker by walking it forwards. After the
 * two start bytes it reads each marker, skips each segment by its two-byte big-endian length, and
 * after a start-of-scan segment reads the coded bytes until a marker that is neither a stuffed
 * zero nor a restart. TForwardReader feeds the walk from 64 KB reads, and skips by seeking on
 * random-access devices or by reading and discarding on sequential ones.
 */
#include "stills/JpegCheck.h"

#include <QFile>

namespace {

// Reads a device forwards through a buffer; -1 at its end.
class TForwardReader {
 public:
  explicit TForwardReader(QIODevice* device) : m_device(device) {}

  // The buffer is refilled only once it is used up; an empty read, whether end or error, gives -1.
  int Next() {
    if (m_at >= m_buffer.size()) {
      m_buffer = m_device->read(64 * 1024);
      m_at = 0;
      if (m_buffer.isEmpty()) return -1;
    }
    // The cast to quint8 makes bytes 0x80 to 0xFF come out as 128 to 255, so a byte is never
    // negative and never taken for -1.
    return static_cast<quint8>(m_buffer.at(m_at++));
  }

  // Skips n bytes; false when the device ends first.
  bool Skip(qint64 n) {
    const qint64 buffered = m_buffer.size() - m_at;
    if (n <= buffered) {
      m_at += n;
      return true;
    }
    n -= buffered;
    m_buffer.clear();
    m_at = 0;
    // On a random-access device a seek does the skip; a target past the size means the segment
    // runs past the end: pos 1000, size 1200, n 300 gives 1300, so false.
    if (!m_device->isSequential()) {
      const qint64 target = m_device->pos() + n;
      if (target > m_device->size()) return false;
      return m_device->seek(target);
    }
    // A sequential device cannot seek: the bytes are read and dropped in chunks of at most 64 KB.
    while (n > 0) {
      const QByteArray skipped = m_device->read(std::min<qint64>(n, 64 * 1024));
      if (skipped.isEmpty()) return false;
      n -= skipped.size();
    }
    return true;
  }

 private:
  QIODevice* m_device;
  QByteArray m_buffer;
  qsizetype m_at = 0;
};

// These markers carry no length field; the next marker follows them directly.
bool Standalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

TJpegCompleteness CheckJpeg(QIODevice* device) {
  if (!device || !device->isReadable()) return TJpegCompleteness::NotJpeg;
  TForwardReader in(device);
  if (in.Next() != 0xFF || in.Next() != 0xD8) return TJpegCompleteness::NotJpeg;
  int marker = -1;  // a marker already read (after a scan's data), else -1
  for (;;) {
    if (marker < 0) {
      // Outside scan data the next byte must begin a marker; anything else means the file is not
      // laid out as a JPEG.
      if (in.Next() != 0xFF) return TJpegCompleteness::Damaged;
      marker = in.Next();
      while (marker == 0xFF) marker = in.Next();  // fill bytes
      if (marker < 0) return TJpegCompleteness::Damaged;
    }
    // End-of-image reached: every segment before it was whole.
    if (marker == 0xD9) return TJpegCompleteness::Complete;
    if (Standalone(marker)) {
      marker = -1;
      continue;
    }
    const int high = in.Next();
    const int low = in.Next();
    if (high < 0 || low < 0) return TJpegCompleteness::Damaged;
    // The length counts its own two bytes, so 2 is the smallest valid value and 0x0010 skips 14
    // more bytes.
    const int length = high << 8 | low;
    if (length < 2 || !in.Skip(length - 2)) return TJpegCompleteness::Damaged;
    if (marker != 0xDA) {
      marker = -1;
      continue;
    }
    // The scan's coded data: it ends at a marker other than a stuffed 0xFF 0x00 or a restart.
    marker = -1;
    // Scan data has no length: it is read byte by byte until a real marker.
    for (;;) {
      int byte = in.Next();
      if (byte < 0) return TJpegCompleteness::Damaged;
      if (byte != 0xFF) continue;
      do byte = in.Next();
      while (byte == 0xFF);
      if (byte < 0) return TJpegCompleteness::Damaged;
      if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) continue;
      // The marker is kept so that the outer loop starts from it without reading another 0xFF.
      marker = byte;
      break;
    }
  }
}

// A file that cannot be opened is reported as NotJpeg, never as Damaged.
TJpegCompleteness CheckJpeg(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return TJpegCompleteness::NotJpeg;
  return CheckJpeg(&file);
}
