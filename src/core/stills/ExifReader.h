#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Raised by the readers below when a read or a seek leaves the allowed part of the file.
struct TStreamBoundsError {
  QString Message;
};

// Reads one file (or device) through a 1024-byte window, with 16- and 32-bit values in a
// chosen byte order.
class TAdvFileStream {
 public:
  enum class TByteOrder { BigEndian, LittleEndian };
  static constexpr qint64 WindowSize = 1024;

  explicit TAdvFileStream(QIODevice* device);
  virtual ~TAdvFileStream() = default;

  void SetByteOrder(TByteOrder order) { m_order = order; }
  TByteOrder ByteOrder() const { return m_order; }

  quint8 ReadByte();
  quint16 Read16();
  quint32 Read32();
  // Up to n bytes; fewer at the end of the file.
  QByteArray ReadBytes(qint64 n);
  virtual void Seek(qint64 position);
  qint64 Position() const { return m_position; }
  // The window holds no byte at the current position.
  bool AtEnd();

 protected:
  // Called before every byte is read; raises when the position is not to be read.
  virtual void CheckRead(qint64 /*position*/) {}

 private:
  bool Load(qint64 position);

  QIODevice* m_device;
  QByteArray m_window;
  qint64 m_windowStart = 0;
  qint64 m_position = 0;
  TByteOrder m_order = TByteOrder::BigEndian;
};

// The EXIF block of a JPEG file as text lines "name=value", in reading order: IFD0's
// entries, each sub-IFD's entries at the place of its pointer tag, then the chained IFDs.
class TmdExifStream : public TAdvFileStream {
 public:
  // Whatever a crafted file says, one picture gives no more than this: lines, IFDs, entries
  // walked, and bytes read for values (entries may all point at the same 64 KB: without a
  // total, 5,000 of them make gigabytes of text).
  static constexpr int MaxLines = 8192;
  static constexpr int MaxIfds = 256;
  static constexpr int MaxEntries = 65536;
  static constexpr qint64 MaxValueBytes = 256 * 1024;

  explicit TmdExifStream(QIODevice* device);

  // Only the values of these tag names (compared ignoring case) are read and listed; every
  // value when the list is empty.
  void SetWanted(const QStringList& names);

  // Finds the EXIF block and reads its IFDs into Lines. False when the file has no EXIF
  // block (or not a readable one); the lines read before a damaged IFD stay.
  bool Read();
  QStringList Lines;

  void Seek(qint64 position) override;

 protected:
  void CheckRead(qint64 position) override;

 private:
  bool FindTiffHeader();
  bool ParseIfd(quint32 offset, int group);
  QString ValueText(quint16 type, quint32 count, quint32 value, qint64 entryPosition);
  void AddLine(const QString& line);
  bool Wanted(const QString& name) const {
    return m_wanted.isEmpty() || m_wanted.contains(name.toLower());
  }

  qint64 m_tiffBase = 0;
  bool m_baseKnown = false;
  QSet<quint32> m_visited;
  QSet<QString> m_wanted;  // lower-cased
  int m_entries = 0;
  qint64 m_valueBytes = 0;
};

// The tag's name in a group (0 IFD0 and its chain, 1 Exif IFD, 2 GPS IFD, 3
// Interoperability IFD); "Tag 829A"-like for a tag without a name.
QString ExifTagName(quint16 tag, int group);
// Every named tag of the four groups (groups 0 and 1 share one table).
QStringList ExifTagNames();

// The EXIF lines of a picture file (only those of the wanted tag names when given);
// nothing when it has none.
std::optional<QStringList> ReadExif(const QString& path, const QStringList& wanted = {});
// The text after "=" of the first line whose name equals name (ignoring case).
QString ExifValue(const QStringList& lines, const QString& name);
QString ExifValue(const QString& path, const QString& name);
