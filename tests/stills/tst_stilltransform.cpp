/*
 * Qt Test cases for the still-picture pipeline: fitting a source picture into a VCD or SVCD still
 * frame with Transform, the resamplers and the blur, loading with EXIF orientation or at a reduced
 * size, JPEG saving, caption layout and alpha compositing. Pictures are drawn on the fly by
 * TestPicture, or written to temporary folders (JPEG with an EXIF block, or big PNG) and read back
 * through LoadPicture. Difference gives the mean and largest per-channel error, and most checks
 * compare that against a tolerance. The data-driven transform test checks the frame size and the
 * reported geometry, and compares against a stored golden PNG when a row names one.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "BigPng.h"
#include "ExifTestWriter.h"
#include "TestSupport.h"
#include "stills/StillTransform.h"

// Registers TTransformInfo with Qt's meta-type system so transform_data can use it as a column
// type and QFETCH can read it back.
Q_DECLARE_METATYPE(TTransformInfo)

namespace {

// A picture with something to see in every part: a gradient, a frame and a disc.
QImage TestPicture(int width, int height) {
  // Red rises left to right and green top to bottom, so any flip or quarter turn changes the
  // picture; e.g. at width 40, column 20 gets red 255*20/40 = 127.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = qRgb(255 * x / width, 255 * y / height, 128);
  }
  QPainter painter(&image);
  // The frame pen is at least one pixel wide even for pictures narrower than 50.
  painter.setPen(QPen(Qt::white, std::max(1, width / 50)));
  painter.drawRect(image.rect().adjusted(width / 20, height / 20, -width / 20, -height / 20));
  painter.setBrush(Qt::red);
  painter.drawEllipse(QPoint(width / 3, height / 2), width / 8, height / 8);
  return image;
}

// Mean and largest difference of two pictures' channels; a large value when sizes differ.
QPair<double, int> Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return {1e9, 255};
  // Both sides become RGB32 so ARGB or decoded JPEG pictures compare channel by channel; alpha is
  // never looked at.
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  int largest = 0;
  for (int row = 0; row < x.height(); ++row) {
    const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      for (int d : {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                    qBlue(p[col]) - qBlue(q[col])}) {
        sum += std::abs(d);
        largest = std::max(largest, std::abs(d));
      }
    }
  }
  // The mean is over three channels of every pixel, e.g. a 2x1 pair differing by 6 in one channel
  // gives 6 / 6 = 1.0.
  return {sum / (3.0 * x.width() * x.height()), largest};
}

// The 8-value orientation mapping of EXIF.
QImage Oriented(const QImage& image, int orientation) {
  // Orientations 5 to 8 include a quarter turn, so their result has width and height swapped; 5
  // and 7 add a horizontal mirror after the turn.
  QTransform cw;
  cw.rotate(90);
  QTransform ccw;
  ccw.rotate(-90);
  switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(cw).mirrored(true, false);
    case 6: return image.transformed(cw);
    case 7: return image.transformed(ccw).mirrored(true, false);
    case 8: return image.transformed(ccw);
    // Orientation 1 and any value outside 2..8 leave the picture as it is.
    default: return image;
  }
}

}  // namespace

class TstStillTransform : public QObject {
  Q_OBJECT

 private slots:
  void transform_data();
  void transform();
  void targetSizes();
  void resamplers();
  void blur();
  void orientationMatchesMapping();
  void loadsFiftyMegapixels();
  void scaledReadKeepsTheFrameSize();
  void jpegRoundTrip();
  void captionStaysWithinMargins_data();
  void captionStaysWithinMargins();
  void transparencyOverTheBackground();
  void hugePictureRefusedUnread();
};

// An empty golden name skips the stored-picture comparison, and a picture rectangle with x = -1
// skips both geometry checks.
void TstStillTransform::transform_data() {
  QTest::addColumn<QSize>("source");
  QTest::addColumn<TTransformInfo>("info");
  QTest::addColumn<bool>("forDisplay");
  QTest::addColumn<QString>("golden");
  // Expected geometry: picture in frame pixels, its offset, visible size; (-1,-1) unchecked.
  QTest::addColumn<QRect>("picture");
  QTest::addColumn<QSize>("visible");

  TTransformInfo lowPal;
  lowPal.StillType = TStillType::VcdPalLow;
  lowPal.AspectCode = TAspectCode::Display43;
  lowPal.ResizeFilter = TResizeFilter::Lanczos;
  // 3000x2000 shown at 4:3 fills the 384-pixel display width: scale 384/3000 = 0.128 gives
  // 384x256, which is 352x256 frame pixels centred at y = (288 - 256) / 2 = 16.
  QTest::newRow("3000x2000 photo, PAL VCD low, 4:3")
      << QSize(3000, 2000) << lowPal << false << "photo_vcd_pal_low.png" << QRect(0, 16, 352, 256)
      << QSize(352, 288);

  TTransformInfo small = lowPal;
  small.BackColor = QColor(0, 0, 128);
  // Unscaled, 200 display pixels are 200 * 352 / 384 = 183 frame pixels, centred at ((352 - 183) /
  // 2, (288 - 100) / 2) = (84, 94).
  QTest::newRow("small picture is not enlarged")
      << QSize(200, 100) << small << false << "small_centred.png" << QRect(84, 94, 183, 100)
      << QSize(352, 288);
  small.Maximize = true;
  // With Maximize the scale is 384/200 = 1.92, giving 384x192 display or 352x192 frame pixels,
  // centred at y = (288 - 192) / 2 = 48.
  QTest::newRow("small picture enlarged")
      << QSize(200, 100) << small << false << "" << QRect(0, 48, 352, 192) << QSize(352, 288);

  TTransformInfo cropped;
  cropped.StillType = TStillType::VcdPalHigh;
  cropped.Cropping = 10;
  cropped.AspectCode = TAspectCode::None;
  cropped.ResizeFilter = TResizeFilter::Linear;
  // The 564x460 visible area limits 800x600 by width (564/800 = 0.705 < 460/600), giving 564x423,
  // centred in the 704x576 frame at (70, 76).
  QTest::newRow("10% cropping on 704x576")
      << QSize(800, 600) << cropped << false << "cropped_high.png" << QRect(70, 76, 564, 423)
      << QSize(564, 460);

  TTransformInfo svcd;
  svcd.StillType = TStillType::SvcdNtscLow;
  svcd.AspectCode = TAspectCode::Display169;
  svcd.ResizeFilter = TResizeFilter::Nearest;
  // The 640x360 source becomes 360x360 frame pixels, centred at (60, 60) in the 480x480 frame,
  // with the whole frame visible.
  QTest::newRow("SVCD NTSC low 16:9, nearest")
      << QSize(640, 360) << svcd << false << "svcd_ntsc_low_169.png" << QRect(60, 60, 360, 360)
      << QSize(480, 480);

  TTransformInfo captioned;
  captioned.StillType = TStillType::VcdPalHigh;
  captioned.OverlapCaption = false;
  captioned.Caption.Text = QStringLiteral("Holidays 2003");
  captioned.Caption.BackColor = QColor(0, 0, 0);
  captioned.Caption.HAlign = THAlign::Middle;
  // Caption rows skip geometry; they rely on the golden files and the tag-specific checks in
  // transform().
  QTest::newRow("caption takes room, display")
      << QSize(1200, 900) << captioned << true << "caption_display.png" << QRect(-1, -1, 0, 0)
      << QSize(-1, -1);
  captioned.Caption.VAlign = TVAlign::Top;
  captioned.AntiFlicker = 1.0;
  QTest::newRow("caption on top, frame, anti-flicker")
      << QSize(1200, 900) << captioned << false << "caption_top_blur.png" << QRect(-1, -1, 0, 0)
      << QSize(-1, -1);
  TTransformInfo unfit = captioned;
  unfit.AntiFlicker = 0;
  unfit.StillType = TStillType::VcdPalLow;
  // Four hundred wide letters cannot fit across the frame even at the smallest size.
  unfit.Caption.Text = QString(400, QLatin1Char('W'));
  // A caption that would need less than 6 points is left out and takes no room.
  QTest::newRow("caption too long is dropped")
      << QSize(1200, 900) << unfit << false << "" << QRect(0, 0, 352, 288) << QSize(352, 288);
  TTransformInfo empty = lowPal;
  // A zero source size makes transform() pass a null QImage.
  QTest::newRow("empty source gives the background")
      << QSize(0, 0) << empty << false << "" << QRect(-1, -1, 0, 0) << QSize(-1, -1);
}

void TstStillTransform::transform() {
  QFETCH(QSize, source);
  QFETCH(TTransformInfo, info);
  QFETCH(bool, forDisplay);
  QFETCH(QString, golden);
  QFETCH(QRect, picture);
  QFETCH(QSize, visible);

  const QImage input = source.isEmpty() ? QImage() : TestPicture(source.width(), source.height());
  // The empty second argument gives Transform no source file path.
  const TTransformResult result = Transform(input, QString(), forDisplay, info);
  const QSize frame = StillFrameSize(info.StillType);
  // A display picture only has to keep the frame height, its width is left unchecked; a frame
  // picture must match StillFrameSize exactly.
  if (forDisplay)
    QCOMPARE(result.Image.height(), frame.height());
  else
    QCOMPARE(result.Image.size(), frame);
  const TTransformGeometry& g = result.Geometry;
  if (picture.x() >= 0) {
    QCOMPARE(QRect(g.OffsetFrame, g.PictureFrame), picture);
    QCOMPARE(QSize(g.VisibleWidth, g.VisibleHeight), visible);
  }
  if (QTest::currentDataTag() == QByteArray("3000x2000 photo, PAL VCD low, 4:3")) {
    // For the first row: 352 frame pixels shown as 384 give PixelAspect 352/384 = 0.9167, and 3000
    // * 0.128 = 384 gives the display size 384x256.
    QVERIFY(qAbs(g.PixelAspect - 0.9167f) < 1e-4f);
    QCOMPARE(g.VisibleWidthDisplay, 384);
    QCOMPARE(g.Scale, 0.128);
    QCOMPARE(g.PictureDisplay, QSize(384, 256));
  }
  if (QTest::currentDataTag() == QByteArray("caption takes room, display")) {
    // The caption band takes more than 20 rows, the picture keeps the best initial height and ends
    // above the band.
    QVERIFY(g.CaptionHeight > 20);
    QCOMPARE(g.BestInitial.height(), g.PictureFrame.height());
    QVERIFY(g.PictureFrame.height() < frame.height() - g.CaptionHeight + 1);
  }
  if (source.isEmpty()) {
    // lowPal sets no BackColor, so a null source must yield a black frame.
    QCOMPARE(result.Image.pixel(10, 10), QColor(Qt::black).rgb());
  }
  if (golden.isEmpty()) return;
  const QString path = TestDataPath(QStringLiteral("stills/") + golden);
  // With the update variable set, the golden file is rewritten from this result first, so the
  // comparison below then matches by construction.
  if (qEnvironmentVariableIsSet("CORVIDA_UPDATE_GOLDEN")) QVERIFY(result.Image.save(path));
  const QImage expected(path);
  QVERIFY2(!expected.isNull(), qPrintable(path));
  const auto [mean, largest] = Difference(result.Image, expected);
  // Allows resampler and font differences: under one level on average and no channel off by 64 or
  // more.
  QVERIFY2(mean < 1.0 && largest < 64,
           qPrintable(QStringLiteral("mean %1, largest %2").arg(mean).arg(largest)));
}

void TstStillTransform::targetSizes() {
  QCOMPARE(StillTargetSize(0, TStillType::VcdPalLow), 20);
  QCOMPARE(StillTargetSize(100, TStillType::VcdPalLow), 42);
  QCOMPARE(StillTargetSize(50, TStillType::SvcdPalLow), 115);
  QCOMPARE(StillTargetSize(150, TStillType::VcdPalHigh), 220);
  QCOMPARE(StillTargetSize(-5, TStillType::VcdNtscHigh), 46);
  // 20 + 22 * 0.25 = 25.5: halves go to the even neighbour.
  QCOMPARE(StillTargetSize(25, TStillType::VcdNtscLow), 26);
  QCOMPARE(StillTargetSize(75, TStillType::VcdNtscLow), 36);  // 36.5
  QCOMPARE(RoundEven(2.5), 2);
  QCOMPARE(RoundEven(3.5), 4);
  // With no cropping, the 352x288 PAL low frame at 4:3 is 384x288 in square pixels.
  QCOMPARE(BestInitialSize(TStillType::VcdPalLow, TAspectCode::Display43, 0), QSize(384, 288));
  // 10% cropping of the 704x576 PAL high frame gives the same 564x460 visible size as the cropped
  // row in transform_data.
  QCOMPARE(BestInitialSize(TStillType::VcdPalHigh, TAspectCode::None, 10), QSize(564, 460));
  QCOMPARE(LowResolutionCompanion(TStillType::VcdPalHigh), TStillType::VcdPalLow);
  QCOMPARE(StillTypeFor(false, true, true), TStillType::SvcdPalHigh);
}

void TstStillTransform::resamplers() {
  // An odd 97x61 source makes both targets non-integer ratios, one smaller and one larger.
  QImage flat(97, 61, QImage::Format_RGB32);
  flat.fill(qRgb(200, 16, 235));
  for (TResizeFilter filter : {TResizeFilter::Nearest, TResizeFilter::Linear, TResizeFilter::Spline,
                               TResizeFilter::Lanczos}) {
    for (QSize size : {QSize(33, 20), QSize(300, 190)}) {
      const QImage scaled = ScaleImage(flat, size, filter);
      QCOMPARE(scaled.size(), size);
      // Full range, no colour-space round trip: a flat colour stays exactly that colour.
      QCOMPARE(Difference(scaled,
                          [&] {
                            QImage e(size, QImage::Format_RGB32);
                            e.fill(qRgb(200, 16, 235));
                            return e;
                          }())
                   .second,
               0);
    }
  }
  // Nearest on an exact half picks source pixels: black and white stay black and white.
  QImage checker(8, 8, QImage::Format_RGB32);
  // Two-by-two blocks alternating black and white.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      checker.setPixel(x, y, (x / 2 + y / 2) % 2 ? qRgb(255, 255, 255) : 0);
  // Halving leaves one source pixel per block, so the result is a one-pixel checker whose colour
  // follows (x + y) % 2.
  const QImage half = ScaleImage(checker, QSize(4, 4), TResizeFilter::Nearest);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) QCOMPARE(qRed(half.pixel(x, y)), (x + y) % 2 ? 255 : 0);
}

void TstStillTransform::blur() {
  // The kernel is cut where the dropped tails weigh less than 1/510.
  QCOMPARE(BlurRadius(1.0), 3);
  // A zero sigma gives a zero radius, and GaussianBlur with 0 must leave the picture identical.
  QCOMPARE(BlurRadius(0.0), 0);
  QVERIFY(BlurRadius(0.3) >= 1);
  const QImage picture = TestPicture(64, 48);
  QImage same = picture;
  GaussianBlur(same, 0);
  QCOMPARE(same, picture);
  QImage blurred = picture;
  GaussianBlur(blurred, 1.0);
  const auto [mean, largest] = Difference(blurred, picture);
  // Sigma 1 softens the frame and disc edges enough to move the mean past half a level and some
  // channel by more than 20.
  QVERIFY(mean > 0.5 && largest > 20);
  // A flat picture stays flat (weights sum to one, edges repeat their last pixel).
  QImage flat(20, 10, QImage::Format_RGB32);
  flat.fill(qRgb(10, 128, 250));
  QImage flatBlurred = flat;
  GaussianBlur(flatBlurred, 0.7);
  QCOMPARE(flatBlurred, flat);
}

void TstStillTransform::orientationMatchesMapping() {
  const QImage picture = TestPicture(40, 24);
  QTemporaryDir dir;
  const TExifTestWriter w(true);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    TExifTestWriter::TIfd ifd0;
    // One IFD0 entry, tag 0x0112 (the EXIF orientation tag), holding the orientation under test.
    ifd0.Entries = {w.Short(0x0112, {static_cast<quint16>(orientation)})};
    const QString path = dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TExifTestWriter::JpegWithExif(picture, w.Tiff({ifd0})));
    file.close();
    // Read once ignoring and once honouring the orientation; the ignoring read keeps 40x24 and is
    // turned by hand through Oriented for the expected picture.
    const QImage upright = LoadPicture(path, false);
    const QImage turned = LoadPicture(path, true);
    QCOMPARE(upright.size(), picture.size());
    const QImage expected = Oriented(upright, orientation);
    QCOMPARE(turned.size(), expected.size());
    // Both sides decode the same JPEG, so only a wrong turn or mirror could push the mean past
    // 0.01.
    QVERIFY2(Difference(turned, expected).first < 0.01, qPrintable(QString::number(orientation)));
  }
}

void TstStillTransform::loadsFiftyMegapixels() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.jpg"));
  {
    // 8700x5800 is about 50.5 million pixels, some 200 MB at four bytes each; the inner scope
    // frees it before the load.
    QImage big(8700, 5800, QImage::Format_RGB32);
    big.fill(qRgb(90, 120, 200));
    QVERIFY(big.save(path, "JPEG", 50));
  }
  const QImage loaded = LoadPicture(path, true);
  QCOMPARE(loaded.size(), QSize(8700, 5800));
  QCOMPARE(loaded.format(), QImage::Format_RGB32);
  // A missing file gives a null picture.
  QVERIFY(LoadPicture(dir.filePath(QStringLiteral("none.jpg")), true).isNull());
}

void TstStillTransform::scaledReadKeepsTheFrameSize() {
  QTemporaryDir dir;
  const TExifTestWriter w(false);
  const QImage picture = TestPicture(4000, 3000);
  // Orientation 6 is a quarter turn, so the stored 4000x3000 picture loads as 3000x4000.
  for (int orientation : {1, 6}) {
    TExifTestWriter::TIfd ifd0;
    ifd0.Entries = {w.Short(0x0112, {static_cast<quint16>(orientation)})};
    const QString path = dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TExifTestWriter::JpegWithExif(picture, w.Tiff({ifd0})));
    file.close();
    const QImage full = LoadPicture(path, true);
    // PAL VCD high at 4:3 needs 768x576: a quarter (1000x750) is enough, an eighth is not.
    const QSize need = FrameSourceSize(TStillType::VcdPalHigh, TAspectCode::Display43);
    QCOMPARE(need, QSize(768, 576));
    const QImage reduced = LoadPicture(path, true, need);
    // Upright, a portrait photo's quarter would be 750 wide: it is read at half its size.
    const int divisor = orientation == 1 ? 4 : 2;
    // 1000x750 times 4 and 1500x2000 times 2 both give back the full loaded size.
    QCOMPARE(reduced.size() * divisor, full.size());
    // Turned the same way: the reduced picture is the full one made smaller.
    const QImage fullReduced =
        full.scaled(reduced.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A mean under 3 allows the reduced read and Qt's smooth scaling to differ slightly.
    QVERIFY(Difference(reduced, fullReduced).first < 3.0);
    // 16:9 needs 1024 wide.
    const QSize wide = FrameSourceSize(TStillType::VcdPalHigh, TAspectCode::Display169);
    // 16:9 needs 1024x576, so a quarter (1000 wide) is too small and both are read at half:
    // 2000x1500, or 1500x2000 when turned.
    QCOMPARE(LoadPicture(path, true, wide).size(),
             orientation == 1 ? QSize(2000, 1500) : QSize(1500, 2000));
  }
}

void TstStillTransform::jpegRoundTrip() {
  QTemporaryDir dir;
  const QImage picture = TestPicture(320, 240);
  const QString path = dir.filePath(QStringLiteral("out.jpg"));
  QVERIFY(SaveJpeg(picture, path));
  // A mean under 2 levels allows for JPEG loss.
  const double mean = Difference(QImage(path), picture).first;
  QVERIFY2(mean < 2.0, qPrintable(QString::number(mean)));
  // A folder that does not exist makes SaveJpeg report failure.
  QVERIFY(!SaveJpeg(picture, dir.filePath(QStringLiteral("missing/out.jpg"))));
  // The filter string starts with the given label and an opening parenthesis; Extensions holds
  // entries with a leading dot.
  const TPictureFilter filter = PictureFilter(QStringLiteral("All Supported Image Formats"));
  QVERIFY(filter.Filter.startsWith(QStringLiteral("All Supported Image Formats (")));
  QVERIFY(filter.Extensions.contains(QStringLiteral(".jpg")));
  QVERIFY(filter.Extensions.contains(QStringLiteral(".png")));
}

void TstStillTransform::captionStaysWithinMargins_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("size");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<int>("align");
  QTest::addColumn<int>("type");
  const QString sentence = QStringLiteral("Holidays in the mountains, summer 2003 - day %1");
  const int types[] = {static_cast<int>(TStillType::VcdPalHigh),
                       static_cast<int>(TStillType::VcdPalLow),
                       static_cast<int>(TStillType::SvcdNtscLow)};
  // 3 still types, 4 sizes, 3 alignments and 3 texts give 108 rows; n = 2 is italic, and 3, 6 or 9
  // trailing W's lengthen the text.
  for (int type : types) {
    for (int size : {22, 36, 48, 72}) {
      for (int align = 0; align < 3; ++align) {
        for (int n : {1, 2, 3}) {
          const QString text = sentence.arg(n) + QString(n * 3, QLatin1Char('W'));
          QTest::addRow("t%d %dpt a%d n%d", type, size, align, n)
              << text << size << (n == 2) << align << type;
        }
      }
    }
  }
}

void TstStillTransform::captionStaysWithinMargins() {
  QFETCH(QString, text);
  QFETCH(int, size);
  QFETCH(bool, italic);
  QFETCH(int, align);
  QFETCH(int, type);
  TTransformInfo info;
  info.StillType = static_cast<TStillType>(type);
  info.BackColor = Qt::black;
  info.Cropping = 5;
  info.Caption.Text = text;
  info.Caption.FontSize = size;
  info.Caption.Italic = italic;
  info.Caption.Color = Qt::white;
  info.Caption.Transparency = 0;
  info.Caption.HAlign = static_cast<THAlign>(align);
  // A black picture on a black background with an opaque white caption, so any non-black column
  // belongs to the caption.
  QImage black(400, 300, QImage::Format_RGB32);
  black.fill(Qt::black);
  const TTransformResult result = Transform(black, QString(), true, info);
  const TTransformGeometry& g = result.Geometry;
  // CaptionFits must predict whether Transform left the caption out.
  QCOMPARE(CaptionFits(QString(), info), !g.CaptionLeftOut);
  if (g.CaptionLeftOut) return;  // a caption that cannot fit at 6 points is not drawn
  // Low-resolution types halve the horizontal margin, e.g. a margin of 15 gives 7.5, rounded to 8.
  const int divisor = LowResolution(info.StillType) ? 2 : 1;
  const int mh = RoundEven(static_cast<double>(info.Caption.MarginH) / divisor);
  // Bounds are in display pixels, measured from the crop offset CropXd.
  const int left = g.CropXd + mh;
  const int right = g.CropXd + g.VisibleWidthDisplay - mh;  // one past the last column
  int first = -1, last = -1;
  // Each column is scanned top to bottom and stops at its first non-black pixel; first and last
  // record the outermost such columns.
  for (int x = 0; x < result.Image.width(); ++x) {
    for (int y = 0; y < result.Image.height(); ++y) {
      if (qGray(result.Image.pixel(x, y)) > 0) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  // The caption must have been drawn at all.
  QVERIFY(first >= 0);
  QVERIFY2(
      first >= left && last < right,
      qPrintable(
          QStringLiteral("drawn %1..%2 in %3..%4").arg(first).arg(last).arg(left).arg(right - 1)));
}

void TstStillTransform::transparencyOverTheBackground() {
  // Left half fully transparent (its colour must not show), right half white at 50%.
  QImage picture(400, 300, QImage::Format_ARGB32);
  // Transparent red on the left, half-transparent white on the right.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      picture.setPixel(x, y, x < 200 ? qRgba(255, 0, 0, 0) : qRgba(255, 255, 255, 128));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("logo.png"));
  QVERIFY(picture.save(path));
  // The PNG keeps its alpha channel through LoadPicture.
  const QImage loaded = LoadPicture(path, true);
  QVERIFY(loaded.hasAlphaChannel());
  TTransformInfo info;
  info.StillType = TStillType::VcdPalLow;
  info.AspectCode = TAspectCode::None;
  info.BackColor = QColor(0, 0, 200);
  info.Maximize = true;
  // Eight runs: two filters, frame and display output, without and with a caption.
  for (TResizeFilter filter : {TResizeFilter::Nearest, TResizeFilter::Lanczos}) {
    info.ResizeFilter = filter;
    for (bool forDisplay : {false, true}) {
      for (const QString& caption : {QString(), QStringLiteral("x")}) {
        info.Caption.Text = caption;
        const TTransformResult result = Transform(loaded, path, forDisplay, info);
        const QRect at(result.Geometry.OffsetFrame, result.Geometry.PictureFrame);
        // Samples at a quarter and three quarters across the picture rectangle, on its centre row.
        const QColor left = result.Image.pixelColor(at.left() + at.width() / 4, at.center().y());
        const QColor right =
            result.Image.pixelColor(at.left() + 3 * at.width() / 4, at.center().y());
        // A fully transparent pixel must show exactly the background colour.
        QCOMPARE(left, QColor(0, 0, 200));
        // White at alpha 128 over (0, 0, 200) gives red 255 * 128 / 255 = 128 and blue 200 + 55 *
        // 128 / 255, about 227.6, so 228 within two levels.
        QVERIFY2(qAbs(right.red() - 128) <= 2 && qAbs(right.blue() - 228) <= 2,
                 qPrintable(right.name()));
      }
    }
  }
}

void TstStillTransform::hugePictureRefusedUnread() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("huge.png"));
  // 16000x16000 is 256 million pixels, yet the file stays under 8 MiB.
  QVERIFY(WriteBigPng(path, 16000, 16000));
  QVERIFY(QFileInfo(path).size() < 8 * 1024 * 1024);
  // DecodedSize reports the dimensions without decoding the pixels.
  QCOMPARE(DecodedSize(path, true), QSize(16000, 16000));
  QElapsedTimer clock;
  clock.start();
  QString error;
  // The refusal must come within 2 seconds and name the dimensions in the error.
  QVERIFY(LoadPicture(path, true, QSize(768, 576), &error).isNull());
  QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
  QVERIFY2(error.contains(QStringLiteral("16000 x 16000")), qPrintable(error));
  // Just below the limit is read.
  const QString large = dir.filePath(QStringLiteral("large.png"));
  QVERIFY(WriteBigPng(large, 10000, 9000));
  // 10000x9000, 90 million pixels, comes back at full size even with a 768x576 need.
  const QImage read = LoadPicture(large, true, QSize(768, 576), &error);
  QCOMPARE(read.size(), QSize(10000, 9000));
}

QTEST_MAIN(TstStillTransform)
#include "tst_stilltransform.moc"
