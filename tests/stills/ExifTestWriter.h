#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

// Writes small EXIF blocks for the tests: IFDs laid out one after another, each followed by
// the values that do not fit in place; pointers name an IFD by its index or carry a raw value.
class TExifTestWriter {
 public:
  struct TEntry {
    quint16 Tag = 0;
    quint16 Type = 0;
    quint32 Count = 0;
    QByteArray Data;    // the value bytes, already in the block's byte order
    int PointsTo = -1;  // index of an IFD whose offset is the value
    bool Raw = false;   // RawValue is the value field as it stands
    quint32 RawValue = 0;
  };
  struct TIfd {
    QList<TEntry> Entries;
    int Next = -1;        // index of the next IFD, -1 for none
    quint32 RawNext = 0;  // used when Next is -1
  };

  explicit TExifTestWriter(bool littleEndian) : m_little(littleEndian) {}

  QByteArray U16(quint16 v) const {
    QByteArray b(2, '\0');
    if (m_little)
      qToLittleEndian(v, b.data());
    else
      qToBigEndian(v, b.data());
    return b;
  }
  QByteArray U32(quint32 v) const {
    QByteArray b(4, '\0');
    if (m_little)
      qToLittleEndian(v, b.data());
    else
      qToBigEndian(v, b.data());
    return b;
  }

  TEntry Ascii(quint16 tag, const QByteArray& text) const {
    QByteArray data = text + '\0';
    return {tag, 2, static_cast<quint32>(data.size()), data};
  }
  TEntry Short(quint16 tag, QList<quint16> values) const {
    TEntry e{tag, 3, static_cast<quint32>(values.size()), {}};
    for (quint16 v : values) e.Data += U16(v);
    return e;
  }
  TEntry Long(quint16 tag, QList<quint32> values) const {
    TEntry e{tag, 4, static_cast<quint32>(values.size()), {}};
    for (quint32 v : values) e.Data += U32(v);
    return e;
  }
  TEntry SLong(quint16 tag, QList<qint32> values) const {
    TEntry e{tag, 9, static_cast<quint32>(values.size()), {}};
    for (qint32 v : values) e.Data += U32(static_cast<quint32>(v));
    return e;
  }
  TEntry Rational(quint16 tag, QList<QPair<quint32, quint32>> values, bool isSigned = false) const {
    TEntry e{tag, static_cast<quint16>(isSigned ? 10 : 5), static_cast<quint32>(values.size()), {}};
    for (const auto& v : values) e.Data += U32(v.first) + U32(v.second);
    return e;
  }
  TEntry Bytes(quint16 tag, quint16 type, const QByteArray& bytes) const {
    return {tag, type, static_cast<quint32>(bytes.size()), bytes};
  }
  TEntry Pointer(quint16 tag, int ifd) const {
    TEntry e{tag, 4, 1, {}};
    e.PointsTo = ifd;
    return e;
  }
  TEntry RawEntry(quint16 tag, quint16 type, quint32 count, quint32 value) const {
    TEntry e{tag, type, count, {}};
    e.Raw = true;
    e.RawValue = value;
    return e;
  }

  // The TIFF structure (byte order mark onwards).
  QByteArray Tiff(const QList<TIfd>& ifds, qint64 ifd0Offset = -1) const {
    QList<quint32> offsets;
    quint32 at = 8;
    for (const TIfd& ifd : ifds) {
      offsets << at;
      at += 2 + 12 * static_cast<quint32>(ifd.Entries.size()) + 4;
      for (const TEntry& e : ifd.Entries)
        if (!e.Raw && e.PointsTo < 0 && e.Data.size() > 4)
          at += static_cast<quint32>(e.Data.size());
    }
    QByteArray out = m_little ? QByteArray("II") : QByteArray("MM");
    out += U16(42);
    out += U32(ifd0Offset >= 0 ? static_cast<quint32>(ifd0Offset) : 8);
    for (int i = 0; i < ifds.size(); ++i) {
      const TIfd& ifd = ifds[i];
      quint32 data = offsets[i] + 2 + 12 * static_cast<quint32>(ifd.Entries.size()) + 4;
      QByteArray tail;
      out += U16(static_cast<quint16>(ifd.Entries.size()));
      for (const TEntry& e : ifd.Entries) {
        out += U16(e.Tag) + U16(e.Type) + U32(e.Count);
        if (e.Raw) {
          out += U32(e.RawValue);
        } else if (e.PointsTo >= 0) {
          out += U32(e.PointsTo < offsets.size() ? offsets[e.PointsTo] : 0);
        } else if (e.Data.size() <= 4) {
          out += e.Data + QByteArray(4 - e.Data.size(), '\0');
        } else {
          out += U32(data);
          tail += e.Data;
          data += static_cast<quint32>(e.Data.size());
        }
      }
      out += U32(ifd.Next >= 0 ? offsets[ifd.Next] : ifd.RawNext);
      out += tail;
    }
    return out;
  }

  // A JPEG of the image with the EXIF block put in as an APP1 segment after the JFIF one.
  static QByteArray JpegWithExif(const QImage& image, const QByteArray& tiff) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    QByteArray segment = "Exif";
    segment += QByteArray(2, '\0');
    segment += tiff;
    QByteArray app1("\xFF\xE1", 2);
    const quint16 length = static_cast<quint16>(segment.size() + 2);
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xFF);
    app1 += segment;
    // After SOI and the APP0 (JFIF) segment when there is one.
    int at = 2;
    if (static_cast<quint8>(jpeg[2]) == 0xFF && static_cast<quint8>(jpeg[3]) == 0xE0)
      at = 4 + (static_cast<quint8>(jpeg[4]) << 8 | static_cast<quint8>(jpeg[5]));
    jpeg.insert(at, app1);
    return jpeg;
  }

 private:
  bool m_little;
};
