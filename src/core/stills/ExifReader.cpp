/*
 * Reads EXIF data from a JPEG file into "Name=value" text lines. TAdvFileStream reads the device
 * through a buffered window, in a chosen byte order, and calls a CheckRead hook on each read.
 * TmdExifStream walks the JPEG segments to the APP1 "Exif" block and, once the TIFF header is
 * found, holds seeks and reads to 0xFFFF bytes past it. It follows IFD chains and the Exif, GPS
 * and Interoperability sub-IFDs, adding lines for tags Wanted accepts. Budgets on lines, IFDs,
 * entries and value bytes end the walk early while keeping what was read. ReadExif and ExifValue
 * wrap this for callers, and ExifTagName and ExifTagNames map tag numbers to names.
 */
#include "stills/ExifReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

struct TTagName {
  quint16 Tag;
  const char* Name;
};

// Groups 0 and 1 (IFD0 and the Exif IFD) share this table.
const TTagName kMainTags[] = {
    {0x0100, "ImageWidth"},
    {0x0101, "ImageLength"},
    {0x0102, "BitsPerSample"},
    {0x0103, "Compression"},
    {0x0106, "PhotometricInterpretation"},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0111, "StripOffsets"},
    {0x0112, "Orientation"},
    {0x0115, "SamplesPerPixel"},
    {0x0116, "RowsPerStrip"},
    {0x0117, "StripByteCounts"},
    {0x011A, "XResolution"},
    {0x011B, "YResolution"},
    {0x011C, "PlanarConfiguration"},
    {0x0128, "ResolutionUnit"},
    {0x012D, "TransferFunction"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
    {0x013E, "WhitePoint"},
    {0x013F, "PrimaryChromaticities"},
    {0x0201, "JPEGInterchangeFormat"},
    {0x0202, "JPEGInterchangeFormatLength"},
    {0x0211, "YCbCrCoefficients"},
    {0x0212, "YCbCrSubSampling"},
    {0x0213, "YCbCrPositioning"},
    {0x0214, "ReferenceBlackWhite"},
    {0x8298, "Copyright"},
    {0x829A, "ExposureTime"},
    {0x829D, "FNumber"},
    {0x8769, "Exif IFD"},
    {0x8822, "ExposureProgram"},
    {0x8824, "SpectralSensitivity"},
    {0x8825, "GPS Info Pointer"},
    {0x8827, "ISOSpeedRatings"},
    {0x8828, "OECF"},
    {0x9000, "ExifVersion"},
    {0x9003, "DateTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9101, "ComponentsConfiguration"},
    {0x9102, "CompressedBitsPerPixel"},
    {0x9201, "ShutterSpeedValue"},
    {0x9202, "ApertureValue"},
    {0x9203, "BrightnessValue"},
    {0x9204, "ExposureBiasValue"},
    {0x9205, "MaxApertureValue"},
    {0x9206, "SubjectDistance"},
    {0x9207, "MeteringMode"},
    {0x9208, "LightSource"},
    {0x9209, "Flash"},
    {0x920A, "FocalLength"},
    {0x927C, "MakerNote"},
    {0x9286, "UserComment"},
    {0x9290, "SubSecTime"},
    {0x9291, "SubSecTimeOriginal"},
    {0x9292, "SubSecTimeDigitized"},
    {0xA000, "FlashPixVersion"},
    {0xA001, "ColorSpace"},
    {0xA002, "PixelXDimension"},
    {0xA003, "PixelYDimension"},
    {0xA005, "Interoperability IFD Pointer"},
    {0xA20B, "FlashEnergy"},
    {0xA20C, "SpatialFrequencyResponse"},
    {0xA20E, "FocalPlaneXResolution"},
    {0xA20F, "FocalPlaneYResolution"},
    {0xA210, "FicalPlaneResolutionUnit"},
    {0xA214, "SubjectLocation"},
    {0xA215, "ExposureIndex"},
    {0xA217, "SensingMethod"},
    {0xA300, "FileSource"},
    {0xA301, "SceneType"},
    {0xA302, "CFAPattern"},
};

// GPS tags are numbered from 0 without gaps here, so ExifTagName indexes this array by the tag
// number itself: tag 2 is GPSLatitude.
const char* const kGpsTags[] = {"GPSVersionID",       "GPSLatitudeRef",
                                "GPSLatitude",        "GPSLongitudeRef",
                                "GPSLongitude",       "GPSAltitudeRef",
                                "GPSAltitude",        "GPSTimeStamp",
                                "GPSSatellites",      "GPSStatus",
                                "GPSMeasureMode",     "GPSDOP",
                                "GPSSpeedRef",        "GPSSpeed",
                                "GPSTrackRef",        "GPSTrack",
                                "GPSImgDirectionRef", "GPSImgDirection",
                                "GPSMapDatum",        "GPSDestLatitudeRef",
                                "GPSDestLatitude",    "GPSDestLongitudeRef",
                                "GPSDestLongitude",   "GPSDestBearingRef",
                                "GPSDestBearing",     "GPSDestDistanceRef",
                                "GPSDestDistance"};

const TTagName kInteropTags[] = {{0x0001, "InteroperabilityIndex"},
                                 {0x0002, "InteroperabilityVersion"},
                                 {0x1000, "RelatedImageFileFormat"},
                                 {0x1001, "RelatedImageWidth"},
                                 {0x1002, "RelatedImageLength"}};

// Entries with these tags lead to sub-IFDs, which ParseIfd walks as groups 1, 2 and 3 instead of
// printing a value.
constexpr quint16 kExifPointer = 0x8769;
constexpr quint16 kGpsPointer = 0x8825;
constexpr quint16 kInteropPointer = 0xA005;
// The EXIF block is one JPEG segment: nothing of it lies further than this from its start.
constexpr qint64 kSegmentSpan = 0xFFFF;

QString Bounds() { return QStringLiteral("Exif section out of bounds"); }

// The reading stops as a whole (the lines read so far stay) when a budget is spent.
struct TExifBudgetSpent {};

// Gives the bytes per element of each supported TIFF type, so three RATIONALs need 24 bytes. 0
// marks an unknown type, which ends the IFD walk in ParseIfd.
int TypeSize(quint16 type) {
  switch (type) {
    case 1:
    case 2:
    case 7: return 1;
    case 3: return 2;
    case 4:
    case 9: return 4;
    case 5:
    case 10: return 8;
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------

TAdvFileStream::TAdvFileStream(QIODevice* device) : m_device(device) {}

// The old window is dropped and up to WindowSize bytes are read from position. A failed seek or a
// read at the end leaves the window empty and returns false, with m_windowStart already moved.
bool TAdvFileStream::Load(qint64 position) {
  m_window.clear();
  m_windowStart = position;
  if (!m_device || position < 0 || !m_device->seek(position)) return false;
  m_window = m_device->read(WindowSize);
  return !m_window.isEmpty();
}

// The window is reloaded only when the position has left it, so sequential reads touch the device
// once per window.
bool TAdvFileStream::AtEnd() {
  if (m_position >= m_windowStart && m_position < m_windowStart + m_window.size()) return false;
  return !Load(m_position);
}

// CheckRead runs before the end-of-file test, so a read past the allowed area throws its own error
// even when the file goes on.
quint8 TAdvFileStream::ReadByte() {
  CheckRead(m_position);
  if (AtEnd()) throw TStreamBoundsError{QStringLiteral("Out of bounds")};
  const quint8 byte = static_cast<quint8>(m_window.at(m_position - m_windowStart));
  ++m_position;
  return byte;
}

// Bytes 0x12 0x34 give 0x1234 in big-endian order and 0x3412 in little-endian order; Read32 joins
// two such halves the same way.
quint16 TAdvFileStream::Read16() {
  const quint16 a = ReadByte();
  const quint16 b = ReadByte();
  return m_order == TByteOrder::BigEndian ? static_cast<quint16>(a << 8 | b)
                                          : static_cast<quint16>(b << 8 | a);
}

quint32 TAdvFileStream::Read32() {
  const quint32 a = Read16();
  const quint32 b = Read16();
  return m_order == TByteOrder::BigEndian ? (a << 16 | b) : (b << 16 | a);
}

QByteArray TAdvFileStream::ReadBytes(qint64 n) {
  // A window at a time: the allowed part is checked at the first and last byte of each
  // piece (the check depends on the position alone, and only the end can be refused).
  QByteArray bytes;
  // The loop stops early at the end of the file and returns fewer bytes than asked; callers that
  // need all of them must compare the size.
  while (n > 0 && !AtEnd()) {
    const qint64 offset = m_position - m_windowStart;
    const qint64 piece = std::min<qint64>(n, m_window.size() - offset);
    CheckRead(m_position);
    CheckRead(m_position + piece - 1);
    bytes.append(m_window.constData() + offset, static_cast<qsizetype>(piece));
    m_position += piece;
    n -= piece;
  }
  return bytes;
}

// Only the position moves; the window is reloaded by the next read that falls outside it.
void TAdvFileStream::Seek(qint64 position) { m_position = position; }

// ---------------------------------------------------------------------------------------

TmdExifStream::TmdExifStream(QIODevice* device) : TAdvFileStream(device) {}

// Once the TIFF header is known, seeks may only land from the header up to 0xFFFF bytes past it.
void TmdExifStream::Seek(qint64 position) {
  if (m_baseKnown && (position < m_tiffBase || position > m_tiffBase + kSegmentSpan))
    throw TStreamBoundsError{Bounds()};
  TAdvFileStream::Seek(position);
}

void TmdExifStream::CheckRead(qint64 position) {
  // Reads are held to the segment too: a huge count cannot walk the rest of a large file.
  if (m_baseKnown && position > m_tiffBase + kSegmentSpan) throw TStreamBoundsError{Bounds()};
}

// Going past MaxLines ends the whole read through TExifBudgetSpent, which Read counts as success.
void TmdExifStream::AddLine(const QString& line) {
  if (Lines.size() >= MaxLines) throw TExifBudgetSpent{};
  Lines << line;
}

void TmdExifStream::SetWanted(const QStringList& names) {
  m_wanted.clear();
  // The names are stored lower-cased.
  for (const QString& name : names) m_wanted.insert(name.toLower());
}

// Walks JPEG segments from the 0xFFD8 start marker. Each segment is 0xFF, a marker byte and a
// big-endian length that counts itself: a length of 16 read at offset 4 puts the next segment at
// 20. The end-of-image marker 0xD9, or any byte other than 0xFF, stops the search. In the APP1
// segment named "Exif", two zero bytes precede the TIFF header, whose byte-order mark and the
// number 42 are checked.
bool TmdExifStream::FindTiffHeader() {
  SetByteOrder(TByteOrder::BigEndian);
  if (Read16() != 0xFFD8) return false;
  for (;;) {
    if (AtEnd()) return false;
    if (ReadByte() != 0xFF) return false;
    const quint8 marker = ReadByte();
    if (marker == 0xD9) return false;
    const qint64 lengthAt = Position();
    const quint16 length = Read16();
    if (marker == 0xE1) {
      const QByteArray name = ReadBytes(4);
      if (name == "Exif") {
        if (Read16() != 0) return false;
        break;
      }
      // Another APP1 block (XMP) may come before the EXIF one.
    }
    // This seek is not held to the segment because the base is not known yet.
    Seek(lengthAt + length);
  }
  // Every offset inside the IFDs counts from here, the start of the TIFF header.
  m_tiffBase = Position();
  const quint16 order = Read16();
  if (order == 0x4949)
    SetByteOrder(TByteOrder::LittleEndian);
  else if (order != 0x4D4D)
    return false;
  if (Read16() != 42) return false;
  m_baseKnown = true;
  return true;
}

// Every result and counter is cleared, so a stream can be read again. A bounds error before the
// header counts as failure, and after it as success with the lines read so far; a spent budget is
// a success too.
bool TmdExifStream::Read() {
  Lines.clear();
  m_visited.clear();
  m_baseKnown = false;
  m_entries = 0;
  m_valueBytes = 0;
  try {
    if (!FindTiffHeader()) return false;
    // The offset of the first IFD follows the header, in the file's own byte order.
    const quint32 ifd0 = Read32();
    ParseIfd(ifd0, 0);
  } catch (const TStreamBoundsError&) {
    return m_baseKnown;
  } catch (const TExifBudgetSpent&) {
    return true;
  }
  return true;
}

// Builds the text of one entry. Values of at most 4 bytes sit in the entry's value field at
// entryPosition + 8; larger ones sit at the offset in value from the TIFF base. So a SHORT with
// count 2 is read in place and one with count 3 at the offset. A LONG or SLONG with a count below
// 2 is value itself, and a RATIONAL is always at the offset.
QString TmdExifStream::ValueText(quint16 type, quint32 count, quint32 value, qint64 entryPosition) {
  const qint64 inPlace = entryPosition + 8;
  const qint64 atValue = m_tiffBase + value;
  // Bytes are read as one piece, and the text is built in place.
  auto bytesAt = [this, count](qint64 position) {
    Seek(position);
    const QByteArray bytes = ReadBytes(count);
    if (bytes.size() != static_cast<qsizetype>(count))
      throw TStreamBoundsError{QStringLiteral("Out of bounds")};
    return bytes;
  };
  QStringList parts;
  switch (type) {
    case 1: {  // BYTE
      const QByteArray bytes = bytesAt(count > 4 ? atValue : inPlace);
      QString text;
      text.reserve(bytes.size() * 4);
      for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += QLatin1Char(',');
        text += QString::number(static_cast<quint8>(bytes.at(i)));
      }
      return text;
    }
    case 2: {  // ASCII
      QByteArray text = bytesAt(count > 4 ? atValue : inPlace);
      // Control characters (codes up to 31), such as a trailing NUL, are removed, and the rest is
      // read as Latin-1.
      text.removeIf([](char c) { return static_cast<quint8>(c) <= 31; });
      return QString::fromLatin1(text);
    }
    case 3:  // SHORT
      Seek(count > 2 ? atValue : inPlace);
      for (quint32 i = 0; i < count; ++i) parts << QString::number(Read16());
      return parts.join(QLatin1Char(','));
    case 4:  // LONG
      if (count < 2) return QString::number(value);
      Seek(atValue);
      for (quint32 i = 0; i < count; ++i) parts << QString::number(Read32());
      return parts.join(QLatin1Char(','));
    case 5:  // RATIONAL
      Seek(atValue);
      for (quint32 i = 0; i < count; ++i) {
        const quint32 numerator = Read32();
        parts << QString::number(numerator) + QLatin1Char('/') + QString::number(Read32());
      }
      return parts.join(QLatin1Char(','));
    case 7: {  // UNDEFINED
      const QByteArray bytes = bytesAt(count > 4 ? atValue : inPlace);
      // UNDEFINED bytes become upper-case hex pairs separated by spaces: bytes 0x0A 0xFF give "0A
      // FF".
      static const char kHex[] = "0123456789ABCDEF";
      QString text;
      text.reserve(bytes.size() * 3);
      for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = static_cast<quint8>(bytes.at(i));
        if (i > 0) text += QLatin1Char(' ');
        text += QLatin1Char(kHex[b >> 4]);
        text += QLatin1Char(kHex[b & 15]);
      }
      return text;
    }
    case 9:  // SLONG
      if (count < 2) return QString::number(static_cast<qint32>(value));
      Seek(atValue);
      for (quint32 i = 0; i < count; ++i) parts << QString::number(static_cast<qint32>(Read32()));
      return parts.join(QLatin1Char(','));
    case 10:  // SRATIONAL
      Seek(atValue);
      for (quint32 i = 0; i < count; ++i) {
        const qint32 numerator = static_cast<qint32>(Read32());
        parts << QString::number(numerator) + QLatin1Char('/') +
                     QString::number(static_cast<qint32>(Read32()));
      }
      return parts.join(QLatin1Char(','));
    default: throw TStreamBoundsError{QStringLiteral("Unsupported EXIF value type")};
  }
}

// Walks one chain of IFDs of the given group. Each IFD holds a 16-bit entry count, 12-byte entries
// (tag, type, count, value) and a 32-bit offset of the next IFD. Returns false on an unknown type,
// a value over 0xFFFF bytes, a next offset of 0x10000 or more, or a read outside the segment.
// Returns true when the chain ends with 0, revisits an IFD or reaches MaxIfds.
bool TmdExifStream::ParseIfd(quint32 offset, int group) {
  // IFDs are walked as a chain; one that points back at an IFD already read (a loop) ends
  // the walk.
  for (;;) {
    // m_visited is shared by every chain of one Read, so an offset already seen from another group
    // is skipped too.
    if (m_visited.contains(offset) || m_visited.size() >= MaxIfds) return true;
    m_visited.insert(offset);
    try {
      Seek(m_tiffBase + offset);
      const quint16 entries = Read16();
      for (quint16 i = 0; i < entries; ++i) {
        if (++m_entries > MaxEntries) throw TExifBudgetSpent{};
        const qint64 entry = Position();
        const quint16 tag = Read16();
        const quint16 type = Read16();
        const quint32 count = Read32();
        const quint32 value = Read32();
        const int size = TypeSize(type);
        if (size == 0) return false;
        // The product is taken in 64 bits, so even 0xFFFFFFFF elements of 8 bytes cannot overflow,
        // and anything over 0xFFFF cannot lie inside the segment.
        const quint64 bytes = static_cast<quint64>(count) * static_cast<quint64>(size);
        if (bytes > kSegmentSpan) return false;
        if (tag == kExifPointer || tag == kGpsPointer || tag == kInteropPointer) {
          const int sub = tag == kExifPointer ? 1 : tag == kGpsPointer ? 2 : 3;
          // A sub-IFD that fails adds an error line under the pointer tag's name, if that name is
          // wanted, and the walk goes on with the next entry.
          if (!ParseIfd(value, sub) && Wanted(ExifTagName(tag, group)))
            AddLine(ExifTagName(tag, group) + QStringLiteral("=[ ERROR ]"));
        } else if (const QString name = ExifTagName(tag, group); Wanted(name)) {
          // The value-byte budget counts only wanted entries and is charged before their text is
          // built.
          m_valueBytes += static_cast<qint64>(bytes);
          if (m_valueBytes > MaxValueBytes) throw TExifBudgetSpent{};
          const QString text = ValueText(type, count, value, entry);
          AddLine(name + QLatin1Char('=') + text);
        }
        // Goes back to the next entry wherever ValueText left the position, since entries lie 12
        // bytes apart.
        Seek(entry + 12);
      }
      const quint32 next = Read32();
      if (next == 0) return true;
      if (next >= 0x10000) return false;
      offset = next;
    } catch (const TStreamBoundsError&) {
      return false;
    }
  }
}

// ---------------------------------------------------------------------------------------

QString ExifTagName(quint16 tag, int group) {
  // Groups 0 and 1 share one table. An unknown tag or group gives "Tag " followed by four
  // upper-case hex digits, so 0xC4A5 becomes "Tag C4A5".
  if (group == 0 || group == 1) {
    for (const TTagName& t : kMainTags)
      if (t.Tag == tag) return QString::fromLatin1(t.Name);
  } else if (group == 2) {
    if (tag < std::size(kGpsTags)) return QString::fromLatin1(kGpsTags[tag]);
  } else if (group == 3) {
    for (const TTagName& t : kInteropTags)
      if (t.Tag == tag) return QString::fromLatin1(t.Name);
  }
  return QStringLiteral("Tag ") + QStringLiteral("%1").arg(tag, 4, 16, QLatin1Char('0')).toUpper();
}

// Returns the names in table order (main, GPS, then interoperability); CaptionTagNames sorts its
// own copy.
QStringList ExifTagNames() {
  QStringList names;
  for (const TTagName& t : kMainTags) names << QString::fromLatin1(t.Name);
  for (const char* name : kGpsTags) names << QString::fromLatin1(name);
  for (const TTagName& t : kInteropTags) names << QString::fromLatin1(t.Name);
  return names;
}

// The optional is empty when the path is no file, cannot be opened, or has no TIFF header. An
// empty list means the EXIF block was read but no wanted tag appeared.
std::optional<QStringList> ReadExif(const QString& path, const QStringList& wanted) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  TmdExifStream stream(&file);
  stream.SetWanted(wanted);
  if (!stream.Read()) return std::nullopt;
  return stream.Lines;
}

// Takes the first line whose text before "=" equals name, ignoring case. Lines without "=" are
// skipped, and an absent name gives an empty string, the same as an empty value.
QString ExifValue(const QStringList& lines, const QString& name) {
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return {};
}

// Reads the file once for this one tag; for several tags, one ReadExif call with all the names
// avoids reading the file repeatedly.
QString ExifValue(const QString& path, const QString& name) {
  const std::optional<QStringList> lines = ReadExif(path, {name});
  return lines ? ExifValue(*lines, name) : QString();
}
