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

constexpr quint16 kExifPointer = 0x8769;
constexpr quint16 kGpsPointer = 0x8825;
constexpr quint16 kInteropPointer = 0xA005;
// The EXIF block is one JPEG segment: nothing of it lies further than this from its start.
constexpr qint64 kSegmentSpan = 0xFFFF;

QString Bounds() { return QStringLiteral("Exif section out of bounds"); }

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

bool TAdvFileStream::Load(qint64 position) {
  m_window.clear();
  m_windowStart = position;
  if (!m_device || position < 0 || !m_device->seek(position)) return false;
  m_window = m_device->read(WindowSize);
  return !m_window.isEmpty();
}

bool TAdvFileStream::AtEnd() {
  if (m_position >= m_windowStart && m_position < m_windowStart + m_window.size()) return false;
  return !Load(m_position);
}

quint8 TAdvFileStream::ReadByte() {
  CheckRead(m_position);
  if (AtEnd()) throw TStreamBoundsError{QStringLiteral("Out of bounds")};
  const quint8 byte = static_cast<quint8>(m_window.at(m_position - m_windowStart));
  ++m_position;
  return byte;
}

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
  QByteArray bytes;
  for (qint64 i = 0; i < n && !AtEnd(); ++i) bytes.append(static_cast<char>(ReadByte()));
  return bytes;
}

void TAdvFileStream::Seek(qint64 position) { m_position = position; }

// ---------------------------------------------------------------------------------------

TmdExifStream::TmdExifStream(QIODevice* device) : TAdvFileStream(device) {}

void TmdExifStream::Seek(qint64 position) {
  if (m_baseKnown && (position < m_tiffBase || position > m_tiffBase + kSegmentSpan))
    throw TStreamBoundsError{Bounds()};
  TAdvFileStream::Seek(position);
}

void TmdExifStream::CheckRead(qint64 position) {
  // Reads are held to the segment too: a huge count cannot walk the rest of a large file.
  if (m_baseKnown && position > m_tiffBase + kSegmentSpan) throw TStreamBoundsError{Bounds()};
}

void TmdExifStream::AddLine(const QString& line) {
  if (Lines.size() >= MaxLines) throw TStreamBoundsError{QStringLiteral("Too many EXIF values")};
  Lines << line;
}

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
    Seek(lengthAt + length);
  }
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

bool TmdExifStream::Read() {
  Lines.clear();
  m_visited.clear();
  m_baseKnown = false;
  try {
    if (!FindTiffHeader()) return false;
    const quint32 ifd0 = Read32();
    ParseIfd(ifd0, 0);
  } catch (const TStreamBoundsError&) {
    return m_baseKnown;
  }
  return true;
}

QString TmdExifStream::ValueText(quint16 type, quint32 count, quint32 value, qint64 entryPosition) {
  const qint64 inPlace = entryPosition + 8;
  const qint64 atValue = m_tiffBase + value;
  QStringList parts;
  switch (type) {
    case 1:  // BYTE
      Seek(count > 4 ? atValue : inPlace);
      for (quint32 i = 0; i < count; ++i) parts << QString::number(ReadByte());
      return parts.join(QLatin1Char(','));
    case 2: {  // ASCII
      Seek(count > 4 ? atValue : inPlace);
      QByteArray text;
      for (quint32 i = 0; i < count; ++i) {
        const quint8 c = ReadByte();
        if (c > 31) text.append(static_cast<char>(c));
      }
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
    case 7:  // UNDEFINED
      Seek(count > 4 ? atValue : inPlace);
      for (quint32 i = 0; i < count; ++i)
        parts << QStringLiteral("%1").arg(ReadByte(), 2, 16, QLatin1Char('0')).toUpper();
      return parts.join(QLatin1Char(' '));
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

bool TmdExifStream::ParseIfd(quint32 offset, int group) {
  // IFDs are walked as a chain; one that points back at an IFD already read (a loop) ends
  // the walk.
  for (;;) {
    if (m_visited.contains(offset) || m_visited.size() >= MaxIfds) return true;
    m_visited.insert(offset);
    try {
      Seek(m_tiffBase + offset);
      const quint16 entries = Read16();
      for (quint16 i = 0; i < entries; ++i) {
        const qint64 entry = Position();
        const quint16 tag = Read16();
        const quint16 type = Read16();
        const quint32 count = Read32();
        const quint32 value = Read32();
        const int size = TypeSize(type);
        if (size == 0) return false;
        if (static_cast<quint64>(count) * static_cast<quint64>(size) > kSegmentSpan) return false;
        if (tag == kExifPointer || tag == kGpsPointer || tag == kInteropPointer) {
          const int sub = tag == kExifPointer ? 1 : tag == kGpsPointer ? 2 : 3;
          if (!ParseIfd(value, sub))
            AddLine(ExifTagName(tag, group) + QStringLiteral("=[ ERROR ]"));
        } else {
          const QString text = ValueText(type, count, value, entry);
          AddLine(ExifTagName(tag, group) + QLatin1Char('=') + text);
        }
        Seek(entry + 12);
      }
      const quint32 next = Read32();
      if (next == 0) return true;
      if (next >= 0x10000) return false;
      offset = next;
    } catch (const TStreamBoundsError& error) {
      if (error.Message == QLatin1String("Too many EXIF values")) throw;
      return false;
    }
  }
}

// ---------------------------------------------------------------------------------------

QString ExifTagName(quint16 tag, int group) {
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

QStringList ExifTagNames() {
  QStringList names;
  for (const TTagName& t : kMainTags) names << QString::fromLatin1(t.Name);
  for (const char* name : kGpsTags) names << QString::fromLatin1(name);
  for (const TTagName& t : kInteropTags) names << QString::fromLatin1(t.Name);
  return names;
}

std::optional<QStringList> ReadExif(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  TmdExifStream stream(&file);
  if (!stream.Read()) return std::nullopt;
  return stream.Lines;
}

QString ExifValue(const QStringList& lines, const QString& name) {
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return {};
}

QString ExifValue(const QString& path, const QString& name) {
  const std::optional<QStringList> lines = ReadExif(path);
  return lines ? ExifValue(*lines, name) : QString();
}
