/*
 * Checks the still-picture EXIF code against blocks built byte by byte with TExifTestWriter. Each
 * readsBlocks row wraps a TIFF structure in a JPEG, writes it to a temporary file and compares the
 * lines ReadExif returns, in order, with the expected ones, or expects no result when no block is
 * found. The other cases drive TmdExifStream on an in-memory buffer, time blocks whose counts or
 * shared offsets ask far more bytes than the file holds, check the tag-name tables, expand caption
 * templates for a file whose modification time is set, and rate whole, cut and foreign bytes with
 * CheckJpeg. CameraIfds and kCameraLines must change together, because the camera rows and the
 * EXIF caption rows use both.
 */
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "ExifTestWriter.h"
#include "stills/CaptionText.h"
#include "stills/ExifReader.h"
#include "stills/JpegCheck.h"

using TWriter = TExifTestWriter;
using TIfd = TExifTestWriter::TIfd;

namespace {

// Wider than tall, so a 90-degree orientation shows up as swapped width and height.
QImage SmallPicture() {
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  return image;
}

// Returns an empty string when the file cannot be created; callers pass the result on unchecked.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  return path;
}

// A camera-like block: IFD0 with a sub-IFD for the Exif values and one for GPS.
QList<TIfd> CameraIfds(const TWriter& w) {
  // The pointers name IFDs 1 (Exif) and 2 (GPS) by index, and the writer turns the indexes into
  // byte offsets, so the three IFDs must be returned in this order.
  TIfd ifd0;
  ifd0.Entries = {
      w.Ascii(0x010F, "Corvida Camera"),      w.Short(0x0112, {6}), w.Rational(0x011A, {{72, 1}}),
      w.Ascii(0x0132, "2003:07:09 11:16:32"), w.Pointer(0x8769, 1), w.Pointer(0x8825, 2)};
  TIfd exif;
  // Mixes in-place and out-of-line values: the 1/250 rational takes 8 bytes and goes after the
  // IFD, while "0220" as type 7 fits the 4-byte field. 0x9999 has no name, so it is expected as
  // "Tag 9999". The signed rational stores -1 as its 32-bit pattern, which must read back as -1/3.
  exif.Entries = {w.Rational(0x829A, {{1, 250}}), w.Ascii(0x9003, "2003:07:08 10:00:00"),
                  w.Bytes(0x9000, 7, "0220"), w.SLong(0x9999, {-5}),
                  w.Rational(0x9204, {{static_cast<quint32>(-1), 3}}, true)};
  TIfd gps;
  // The three rationals take 24 bytes stored after the GPS IFD; the four type-1 bytes fit in
  // place.
  gps.Entries = {w.Ascii(0x0001, "N"), w.Rational(0x0002, {{48, 1}, {51, 1}, {2994, 100}}),
                 w.Bytes(0x0000, 1, QByteArray("\x02\x02\x00\x00", 4))};
  return {ifd0, exif, gps};
}

// A pointer entry gives no line of its own: the sub-IFD's lines stand in its place in IFD0's
// order. The type-7 bytes of "0220" come out as space-separated hex pairs, and the type-1 bytes as
// decimals joined by commas.
const QStringList kCameraLines = {"Make=Corvida Camera",
                                  "Orientation=6",
                                  "XResolution=72/1",
                                  "DateTime=2003:07:09 11:16:32",
                                  "ExposureTime=1/250",
                                  "DateTimeOriginal=2003:07:08 10:00:00",
                                  "ExifVersion=30 32 32 30",
                                  "Tag 9999=-5",
                                  "ExposureBiasValue=-1/3",
                                  "GPSLatitudeRef=N",
                                  "GPSLatitude=48/1,51/1,2994/100",
                                  "GPSVersionID=2,2,0,0"};

}  // namespace

class TstExif : public QObject {
  Q_OBJECT

 private slots:
  void readsBlocks_data();
  void readsBlocks();
  void hugeCountEndsAtOnce();
  void sharedValuesStayWithinBudget();
  void tagTables();
  void caption_data();
  void caption();
  void timeWithoutZone();
  void jpegCompleteness_data();
  void jpegCompleteness();
};

// Each row holds the file bytes, whether ReadExif should find a block, and the lines it should
// return.
void TstExif::readsBlocks_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("found");
  QTest::addColumn<QStringList>("lines");

  // The same camera block in big-endian (MM) and little-endian (II) order must give the same
  // lines.
  for (bool little : {false, true}) {
    const TWriter w(little);
    QTest::addRow("camera %s", little ? "II" : "MM")
        << TWriter::JpegWithExif(SmallPicture(), w.Tiff(CameraIfds(w))) << true << kCameraLines;
  }
  const TWriter w(true);
  {
    // A FLOAT entry (type 11) ends its IFD; what came before stays.
    TIfd ifd0;
    ifd0.Entries = {w.Ascii(0x010F, "Maker"), w.RawEntry(0x0110, 11, 1, 0),
                    w.Ascii(0x0131, "never read")};
    QTest::addRow("float entry") << TWriter::JpegWithExif(SmallPicture(), w.Tiff({ifd0})) << true
                                 << QStringList{"Make=Maker"};
  }
  {
    // A sub-IFD that cannot be read is named as an error at its pointer's place.
    TIfd ifd0;
    // The pointer value 0xFFF0 lies far past the end of this block of a few dozen bytes. Reading
    // goes on with Orientation after the error line.
    ifd0.Entries = {w.Ascii(0x010F, "Maker"), w.RawEntry(0x8769, 4, 1, 0xFFF0),
                    w.Short(0x0112, {1})};
    QTest::addRow("broken sub-IFD")
        << TWriter::JpegWithExif(SmallPicture(), w.Tiff({ifd0})) << true
        << QStringList{"Make=Maker", "Exif IFD=[ ERROR ]", "Orientation=1"};
  }
  {
    // IFD0 chains to IFD1, which chains back to IFD0; the Exif IFD points at IFD0 too.
    TIfd ifd0;
    // Pointing the Exif entry at index 0 makes IFD0 its own sub-IFD. The expected lines hold each
    // IFD once, and no line for the pointer.
    ifd0.Entries = {w.Ascii(0x010F, "Loop"), w.Pointer(0x8769, 0)};
    ifd0.Next = 1;
    TIfd ifd1;
    ifd1.Entries = {w.Long(0x0201, {100})};
    ifd1.Next = 0;
    QTest::addRow("IFD loop") << TWriter::JpegWithExif(SmallPicture(), w.Tiff({ifd0, ifd1})) << true
                              << QStringList{"Make=Loop", "JPEGInterchangeFormat=100"};
  }
  {
    // The file ends inside the third entry: the first two remain.
    TIfd ifd0;
    ifd0.Entries = {w.Short(0x0112, {3}), w.Long(0x0100, {640}), w.Long(0x0101, {480}),
                    w.Long(0x0102, {8})};
    QByteArray jpeg;
    // SOI, then an APP1 marker whose length field 0x0060 (96) exceeds the bytes that follow, then
    // "Exif" and its two zero bytes. The size argument is needed because the length field holds a
    // zero byte.
    jpeg += QByteArray(
                "\xFF\xD8\xFF\xE1\x00\x60"
                "Exif",
                10) +
            QByteArray(2, '\0');
    // 8 header bytes, the 2-byte count, two whole 12-byte entries and 5 bytes of the third: 39
    // bytes in all. The cut lands inside the third entry's count field.
    jpeg += w.Tiff({ifd0}).left(8 + 2 + 12 * 2 + 5);
    QTest::addRow("truncated IFD")
        << jpeg << true << QStringList{"Orientation=3", "ImageWidth=640"};
  }
  {
    TIfd ifd0;
    ifd0.Entries = {w.Ascii(0x010F, "Far")};
    // 0x10008 puts IFD0 beyond what an APP1 segment with a 16-bit length field can hold. The block
    // still counts as found, but it gives no lines.
    QTest::addRow("IFD0 beyond the segment")
        << TWriter::JpegWithExif(SmallPicture(), w.Tiff({ifd0}, 0x10008)) << true << QStringList{};
  }
  {
    TIfd ifd0;
    ifd0.Entries = {w.Ascii(0x010F, "Next")};
    // Next stays -1, so the writer stores RawNext. The 0x10000 offset is out of reach, and only
    // IFD0's line is expected.
    ifd0.RawNext = 0x10000;
    QTest::addRow("next IFD beyond the segment")
        << TWriter::JpegWithExif(SmallPicture(), w.Tiff({ifd0})) << true
        << QStringList{"Make=Next"};
  }
  {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    SmallPicture().save(&buffer, "PNG");
    QTest::addRow("PNG") << png << false << QStringList{};
  }
  // The byte order mark "XX" is neither II nor MM. The explicit size 16 keeps the zero bytes in
  // the string.
  QTest::addRow("bad byte order") << QByteArray(
                                         "\xFF\xD8\xFF\xE1\x00\x10"
                                         "Exif\0\0XX\0*",
                                         16)
                                  << false << QStringList{};
  // SOI followed at once by EOI leaves no segment to search.
  QTest::addRow("end marker first") << QByteArray("\xFF\xD8\xFF\xD9", 4) << false << QStringList{};
  QTest::addRow("empty") << QByteArray() << false << QStringList{};
  {
    // An XMP block before the EXIF one is stepped over.
    TIfd ifd0;
    ifd0.Entries = {w.Short(0x0112, {8})};
    QByteArray jpeg = TWriter::JpegWithExif(SmallPicture(), w.Tiff({ifd0}));
    // An APP1 segment of length 10 (its two length bytes, "http" and four filler bytes) with no
    // "Exif" prefix. Inserted right after SOI, it is met first and must be skipped by its length.
    const QByteArray xmp = QByteArray(
                               "\xFF\xE1\x00\x0A"
                               "http",
                               8) +
                           QByteArray(4, 'x');
    jpeg.insert(2, xmp);
    QTest::addRow("XMP first") << jpeg << true << QStringList{"Orientation=8"};
  }
}

// Goes through a real file because ReadExif takes a path.
void TstExif::readsBlocks() {
  QFETCH(QByteArray, file);
  QFETCH(bool, found);
  QFETCH(QStringList, lines);
  QTemporaryDir dir;
  const QString path = WriteFile(dir, QStringLiteral("picture.jpg"), file);
  const std::optional<QStringList> read = ReadExif(path);
  QCOMPARE(read.has_value(), found);
  // Dereferences the result only in rows where a block is expected.
  if (found) QCOMPARE(*read, lines);
}

void TstExif::hugeCountEndsAtOnce() {
  // A count of four billion values must neither allocate nor walk a large file.
  const TWriter w(false);
  TIfd ifd0;
  // The ASCII entry claims 0xFFFFFFFF characters, and the SHORT entry 0x7FFFFFFF values at offset
  // 8. Both must be dropped at once, which leaves only Make.
  ifd0.Entries = {w.Ascii(0x010F, "Big"), w.RawEntry(0x0110, 2, 0xFFFFFFFF, 0),
                  w.RawEntry(0x0111, 3, 0x7FFFFFFF, 8)};
  QByteArray jpeg = TWriter::JpegWithExif(SmallPicture(), w.Tiff({ifd0}));
  // 8 MiB of filler after the JPEG, so a reader that walked towards the claimed sizes would take
  // measurable time.
  jpeg += QByteArray(8 * 1024 * 1024, 'a');
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::ReadOnly);
  // Reads straight from the buffer, with no file. Read returns whether a block was found, and
  // Lines holds what was read.
  TmdExifStream stream(&buffer);
  QElapsedTimer timer;
  timer.start();
  QVERIFY(stream.Read());
  QVERIFY(timer.elapsed() < 1000);
  QCOMPARE(stream.Lines, QStringList{"Make=Big"});

  // The orientation our writer puts in is the one the picture library reads too.
  TIfd turned;
  turned.Entries = {w.Short(0x0112, {6})};
  QByteArray photo = TWriter::JpegWithExif(SmallPicture(), w.Tiff({turned}));
  QBuffer photoBuffer(&photo);
  QImageReader reader(&photoBuffer);
  reader.setAutoTransform(true);
  // Orientation 6 turns the picture a quarter turn, so the auto-transformed 16×8 image reads as
  // 8×16. This ties the writer's layout to Qt's own EXIF parsing.
  QCOMPARE(reader.read().size(), QSize(8, 16));
}

// 2,500 entries whose 30,000-byte values all start at the same place (the IFD itself): a
// 30 KB file that asks 75 MB of value bytes. The seed of the EXIF fuzz target
// (tests/fuzz/seeds/exif/shared_values.jpg) is this file: CORVIDA_WRITE_SEEDS=folder writes it.
static QByteArray SharedValuesJpeg() {
  const TWriter w(true);
  TIfd ifd0;
  // Each entry asks 30000 type-7 bytes at offset 8, where IFD0 itself begins: 2500 × 30000 =
  // 75,000,000 bytes. The TIFF is 8 + 2 + 12 × 2501 + 4 + 8 = 30034 bytes, the last 8 being "Model
  // X" with its zero byte.
  for (int i = 0; i < 2500; ++i) ifd0.Entries << w.RawEntry(0x010F, 7, 30000, 8);
  ifd0.Entries << w.Ascii(0x0110, "Model X");
  const QByteArray tiff = w.Tiff({ifd0});
  QByteArray segment = "Exif";
  segment += QByteArray(2, '\0') + tiff;
  // 6 + 30034 = 30040 segment bytes, so the length field is 30042, within 16 bits and under the 32
  // KiB checked below.
  const quint16 length = static_cast<quint16>(segment.size() + 2);
  QByteArray jpeg("\xFF\xD8\xFF\xE1", 4);
  jpeg += static_cast<char>(length >> 8);
  jpeg += static_cast<char>(length & 0xFF);
  // Only SOI, the APP1 segment and EOI, with no picture data, which keeps the file near 30 KB.
  return jpeg + segment + QByteArray("\xFF\xD9", 2);
}

void TstExif::sharedValuesStayWithinBudget() {
  const QByteArray jpeg = SharedValuesJpeg();
  QVERIFY(jpeg.size() < 32 * 1024);
  // Writes the seed only when the variable names a folder; the checks run either way.
  if (qEnvironmentVariableIsSet("CORVIDA_WRITE_SEEDS")) {
    QFile seed(QDir(qEnvironmentVariable("CORVIDA_WRITE_SEEDS")).filePath("shared_values.jpg"));
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write(jpeg);
  }
  QTemporaryDir dir;
  const QString path = WriteFile(dir, QStringLiteral("shared.jpg"), jpeg);
  QElapsedTimer timer;
  timer.start();
  // Every value: the reading stops once the values read pass the budget.
  const std::optional<QStringList> all = ReadExif(path);
  QVERIFY(all.has_value());
  qint64 characters = 0;
  for (const QString& line : *all) characters += line.size();
  // All lines together must stay under 1 MiB of characters, far below the 75 MB the entries ask.
  QVERIFY2(characters < 1024 * 1024, qPrintable(QString::number(characters)));
  // One tag asked: only that one is read and formatted.
  QCOMPARE(ExpandCaption(QStringLiteral("@Model"), path), QStringLiteral("Model X"));
  // The block holds no Orientation tag, so an empty string is expected.
  QCOMPARE(ExifValue(path, QStringLiteral("Orientation")), QString());
  QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void TstExif::tagTables() {
  const QStringList names = ExifTagNames();
  QCOMPARE(names.size(), 106);
  QCOMPARE(CaptionTagNames().size(), 104);
  // DateTimeOriginal must come before DateTime, so a template token is matched against the longer
  // name first (see the "longest tag first" row).
  QVERIFY(CaptionTagNames().indexOf("DateTimeOriginal") < CaptionTagNames().indexOf("DateTime"));
  QCOMPARE(ExifTagName(0xA210, 1), QStringLiteral("FicalPlaneResolutionUnit"));
  QCOMPARE(ExifTagName(0x001A, 2), QStringLiteral("GPSDestDistance"));
  // Tags without a name are formatted as "Tag " plus four upper-case hex digits. A tag named under
  // one second argument (0x010F) is unnamed under another.
  QCOMPARE(ExifTagName(0x001B, 2), QStringLiteral("Tag 001B"));
  QCOMPARE(ExifTagName(0x1001, 3), QStringLiteral("RelatedImageWidth"));
  QCOMPARE(ExifTagName(0x010F, 4), QStringLiteral("Tag 010F"));
  QCOMPARE(ExifTagName(0xabcd, 0), QStringLiteral("Tag ABCD"));
}

void TstExif::caption_data() {
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<bool>("exif");
  QTest::addColumn<QString>("templateText");
  QTest::addColumn<QString>("expected");

  // %n is the base name, %e the lower-cased extension with its dot, and %f the file name as given.
  // Rows without EXIF still get a picture, JPEG or PNG by extension.
  QTest::newRow("names") << "Picture.JPG" << false << "%n (%e) - %f"
                         << "Picture (.jpg) - Picture.JPG";
  QTest::newRow("upper") << "Picture.jpg" << false << "%N%E"
                         << "PICTURE.JPG";
  // caption() replaces "DIR/" with the run's temporary folder plus a slash.
  QTest::newRow("folder") << "a.jpg" << false << "[%p]"
                          << "[DIR/]";
  // Without EXIF, the expected date and time are the modification time that caption() sets,
  // formatted in the C locale.
  QTest::newRow("date and time") << "a.jpg" << false << "%d @ %t"
                                 << "9 Jul 2003 @ 11:16:32";
  QTest::newRow("own placeholder") << "x%fy.jpg" << false << "%f / %n"
                                   << "%f / x%fy";
  QTest::newRow("no code") << "a.jpg" << false << "plain"
                           << "plain";
  // "@datetime" in lower case still matches DateTime, and @DateTimeOriginal must not be read as
  // @DateTime followed by "Original".
  QTest::newRow("longest tag first") << "a.jpg" << true << "@DateTimeOriginal|@datetime|@Make"
                                     << "2003:07:08 10:00:00|2003:07:09 11:16:32|Corvida Camera";
  QTest::newRow("gps") << "a.jpg" << true << "@GPSLatitude"
                       << "48/1,51/1,2994/100";
  // An absent tag expands to nothing, and an "@" followed by a space stays as written.
  QTest::newRow("missing tag") << "a.jpg" << true << "[@Model] @ x"
                               << "[] @ x";
  // @Make expands to nothing, which leaves the trailing space.
  QTest::newRow("PNG has no EXIF") << "a.png" << false << "%n @Make"
                                   << "a ";
}

void TstExif::caption() {
  QFETCH(QString, fileName);
  QFETCH(bool, exif);
  QFETCH(QString, templateText);
  QFETCH(QString, expected);
  QTemporaryDir dir;
  // Byte order is irrelevant here; readsBlocks checks that both orders read the same.
  const TWriter w(false);
  QByteArray bytes;
  if (exif) {
    bytes = TWriter::JpegWithExif(SmallPicture(), w.Tiff(CameraIfds(w)));
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SmallPicture().save(&buffer, fileName.endsWith(".png") ? "PNG" : "JPEG");
  }
  const QString path = WriteFile(dir, fileName, bytes);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  // The same moment as the camera block's DateTime, so the date rows agree whichever source is
  // read.
  QVERIFY(file.setFileTime(QDateTime(QDate(2003, 7, 9), QTime(11, 16, 32)),
                           QFileDevice::FileModificationTime));
  file.close();
  expected.replace(QStringLiteral("DIR/"), dir.path() + QLatin1Char('/'));
  // The C locale fixes month names, so "9 Jul 2003" does not depend on the machine.
  QCOMPARE(ExpandCaption(templateText, path, QLocale::c()), expected);
  // A path that names no file leaves the template alone.
  QCOMPARE(ExpandCaption(templateText, dir.filePath("none.jpg"), QLocale::c()), templateText);
}

void TstExif::timeWithoutZone() {
  for (const char* name : {"en_US", "de_DE", "C", "ja_JP"}) {
    // In each locale, the long time format without its zone must keep the seconds and lose 't',
    // which in Qt formats stands for the time zone.
    const QLocale locale(QString::fromLatin1(name));
    const QString format = LongTimeFormatWithoutZone(locale);
    QVERIFY2(!format.contains(QLatin1Char('t')), qPrintable(format));
    QVERIFY(format.contains(QLatin1String("ss")));
  }
}

void TstExif::jpegCompleteness_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("expected");
  // A noisy picture: its coded data holds many 0xFF bytes (stuffed).
  QImage picture(320, 240, QImage::Format_RGB32);
  quint32 seed = 7;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      // A fixed linear congruential sequence, so the picture and its encodings are the same every
      // run; seed >> 8 fills the 24 RGB bits.
      seed = seed * 1103515245u + 12345u;
      picture.setPixel(x, y, seed >> 8);
    }
  auto encode = [&picture](bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
  };
  const QByteArray baseline = encode(false);
  const QByteArray progressive = encode(true);
  const int complete = static_cast<int>(TJpegCompleteness::Complete);
  const int damaged = static_cast<int>(TJpegCompleteness::Damaged);
  const int notJpeg = static_cast<int>(TJpegCompleteness::NotJpeg);
  // Position of the first SOS marker. It must lie more than 20 bytes in, so the cut 20 bytes
  // before it falls inside the header segments.
  const qsizetype scan = baseline.indexOf(QByteArray("\xFF\xDA", 2));
  QVERIFY(scan > 20);
  QTest::newRow("baseline") << baseline << complete;
  QTest::newRow("progressive") << progressive << complete;
  // Bytes after EOI do not make a file damaged.
  QTest::newRow("data after the end marker") << baseline + QByteArray(300, 'x') << complete;
  // An APP1 segment holding a single empty IFD must be stepped over like any other segment.
  QTest::newRow("with EXIF") << TExifTestWriter::JpegWithExif(
                                    picture, TExifTestWriter(true).Tiff({TExifTestWriter::TIfd{}}))
                             << complete;
  // Cutting at 60% of the baseline file ends it inside the coded data.
  QTest::newRow("cut in the coded data") << baseline.left(baseline.size() * 6 / 10) << damaged;
  QTest::newRow("progressive cut") << progressive.left(progressive.size() * 8 / 10) << damaged;
  // Drops only the closing EOI marker.
  QTest::newRow("cut before the end marker") << baseline.chopped(2) << damaged;
  QTest::newRow("cut in a segment") << baseline.left(scan - 20) << damaged;
  // Five bytes past SOS stop inside the scan header.
  QTest::newRow("cut in the scan header") << baseline.left(scan + 5) << damaged;
  QTest::newRow("start marker only") << QByteArray("\xFF\xD8", 2) << damaged;
  // Two bytes that are not a marker, placed where the SOS marker should start.
  QTest::newRow("garbage where a segment starts")
      << baseline.left(scan) + QByteArray("\x12\x34", 2) + baseline.mid(scan) << damaged;
  // Empty input and a PNG signature are not JPEG at all, unlike a cut JPEG, which is rated
  // damaged.
  QTest::newRow("empty") << QByteArray() << notJpeg;
  QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n", 8) << notJpeg;
}

void TstExif::jpegCompleteness() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, expected);
  QBuffer buffer(&bytes);
  QVERIFY(buffer.open(QIODevice::ReadOnly));
  // The enum is compared as int because the data column holds ints.
  QCOMPARE(static_cast<int>(CheckJpeg(&buffer)), expected);
}

QTEST_GUILESS_MAIN(TstExif)
#include "tst_exif.moc"
