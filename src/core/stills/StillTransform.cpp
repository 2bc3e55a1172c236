/*
 * Turns a picture into the frame of an MPEG still: frame size and bit budget per still type, the
 * pixel aspect between frame and display proportions, decoding with JPEG reduced in the decoder,
 * resampling through libswscale, an optional caption and a Gaussian blur. Transform lays these
 * together. It derives the geometry from the type, cropping and caption height, and scales the
 * picture to fit the visible area. It then draws either straight into frame proportions or, for
 * display or a caption, at display proportions first, so text keeps its shape, stretching that
 * image to frame width afterwards. CaptionFits repeats Transform's width arithmetic to tell
 * beforehand whether a caption can be drawn.
 */
#include "stills/StillTransform.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/Translate.h"
#include "stills/CaptionText.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// One still type's frame size, its range of target sizes in kB, and whether it is a low-resolution
// type.
struct TStillTypeRow {
  int Width, Height, MinKb, MaxKb;
  bool Low;
};

TStillTypeRow Row(TStillType type) {
  switch (type) {
    case TStillType::VcdNtscLow: return {352, 240, 20, 42, true};
    case TStillType::VcdPalLow: return {352, 288, 20, 42, true};
    case TStillType::VcdNtscHigh: return {704, 480, 46, 220, false};
    case TStillType::VcdPalHigh: return {704, 576, 46, 220, false};
    case TStillType::SvcdNtscLow: return {480, 480, 30, 200, true};
    case TStillType::SvcdPalLow: return {480, 576, 30, 200, true};
    case TStillType::SvcdNtscHigh: return {704, 480, 30, 200, false};
    case TStillType::SvcdPalHigh: return {704, 576, 30, 200, false};
  }
  return {352, 288, 40, 42, true};
}

// Maps the filter choice to a libswscale algorithm; spline is used for any other value.
int SwsFlags(TResizeFilter filter) {
  switch (filter) {
    case TResizeFilter::Nearest: return SWS_POINT;
    case TResizeFilter::Linear: return SWS_BILINEAR;
    case TResizeFilter::Spline: return SWS_SPLINE;
    case TResizeFilter::Lanczos: return SWS_LANCZOS;
  }
  return SWS_SPLINE;
}

// One image the font metrics are taken for, so that measuring and drawing agree.
const QImage& MeasureDevice() {
  static const QImage device(1, 1, QImage::Format_RGB32);
  return device;
}

QFont CaptionFont(const TTextRenderingInfo& caption, int pointSize) {
  // An empty font name falls back to DejaVu Sans. The size is at least 1 point, and an AALevel
  // above 0 (clamped to 0..4) asks for antialiasing.
  QFont font(caption.FontName.isEmpty() ? QStringLiteral("DejaVu Sans") : caption.FontName);
  font.setPointSize(std::max(1, pointSize));
  font.setBold(caption.Bold);
  font.setItalic(caption.Italic);
  font.setUnderline(caption.Underline);
  font.setStyleStrategy(qBound(0, caption.AALevel, 4) > 0 ? QFont::PreferAntialias
                                                          : QFont::NoAntialias);
  return font;
}

// The font fitted into an available width; no value when it would need less than 6 points.
struct TFittedText {
  QFont Font;
  int Width = 0;  // from the leftmost to the rightmost inked or advanced pixel
  int Height = 0;
  int Ascent = 0;
  int LeftBearing = 0;  // how far the ink reaches left of the pen's start
};

constexpr int kSmallestCaptionPoints = 6;

TFittedText MeasureCaption(const QString& text, const TTextRenderingInfo& caption, int size) {
  const QFont font = CaptionFont(caption, size);
  const QFontMetricsF metrics(font, &MeasureDevice());
  // An italic or a wide last glyph draws past the advance; the box is what is drawn.
  const QRectF ink = metrics.boundingRect(text);
  // left is never positive and right is never below the advance, so the width covers the pen's
  // whole advance plus any ink outside it. LeftBearing later shifts the pen so that ink starting
  // left of it stays inside the box.
  const double left = std::min(0.0, ink.left());
  const double right = std::max(metrics.horizontalAdvance(text), ink.right());
  return TFittedText{font, static_cast<int>(std::ceil(right - left)),
                     static_cast<int>(std::ceil(metrics.height())),
                     static_cast<int>(std::ceil(metrics.ascent())),
                     static_cast<int>(std::ceil(-left))};
}

std::optional<TFittedText> FitCaption(const QString& text, const TTextRenderingInfo& caption,
                                      int available, int divisor) {
  if (text.isEmpty()) return std::nullopt;
  // The configured size is for a full-resolution frame; divisor 2 halves it for low-resolution
  // types, so 24 points becomes 12.
  int size = RoundEven(static_cast<double>(caption.FontSize) / divisor);
  if (size < kSmallestCaptionPoints) return std::nullopt;
  TFittedText fitted = MeasureCaption(text, caption, size);
  // Widths do not scale in proportion with the size (hinting, rounding): shrink and measure
  // again until the text fits.
  while (fitted.Width > available) {
    // The size is scaled by the ratio of available to measured width, but always drops by at least
    // one point, so the loop ends. Size 12 measuring 300 pixels in 200 gives min(11, floor(8)) =
    // 8, which is then measured again.
    const int next = std::min(
        size - 1, static_cast<int>(std::floor(size * static_cast<double>(std::max(0, available)) /
                                              std::max(1, fitted.Width))));
    // A caption that needs fewer than 6 points is not drawn; so is one with no width left, since
    // an available width of 0 or less gives 0.
    if (next < kSmallestCaptionPoints) return std::nullopt;
    size = next;
    fitted = MeasureCaption(text, caption, size);
  }
  return fitted;
}

bool DrawCaption(QImage& image, const QRect& area, const QString& text,
                 const TTextRenderingInfo& caption, int divisor) {
  // The margins scale with the frame like the font, halved on low-resolution types.
  const int mh = RoundEven(static_cast<double>(caption.MarginH) / divisor);
  const int mv = RoundEven(static_cast<double>(caption.MarginV) / divisor);
  const std::optional<TFittedText> fitted =
      FitCaption(text, caption, area.width() - 2 * mh, divisor);
  // A caption that cannot fit is left out entirely, its backing box included; the false result
  // becomes CaptionLeftOut in Transform.
  if (!fitted) return false;
  // Transparency 0..100 becomes one alpha for the box and the text: 25 gives round(255 * 75 / 100)
  // = 191.
  const int alpha = RoundEven(255.0 * (100 - qBound(0, caption.Transparency, 100)) / 100.0);
  const int ox = area.left() + mh;
  const int oy = area.top() + mv;
  const int innerWidth = area.width() - 2 * mh;
  const int innerHeight = area.height() - 2 * mv;
  int x = ox;
  // Middle centres the text box in the inner area, and Right puts its right edge at the right
  // margin. Vertically only Top is tested; every other alignment places the text at the bottom.
  if (caption.HAlign == THAlign::Middle)
    x = ox + RoundEven((innerWidth - fitted->Width) / 2.0);
  else if (caption.HAlign == THAlign::Right)
    x = ox + innerWidth - fitted->Width;
  const int y = caption.VAlign == TVAlign::Top ? oy : oy + innerHeight - fitted->Height;

  QPainter painter(&image);
  if (caption.BackColor.isValid()) {
    QColor box = caption.BackColor;
    box.setAlpha(alpha);
    // The backing box reaches 6 pixels left, 2 above, 8 right and 4 below the measured text box.
    painter.fillRect(
        QRect(QPoint(x - 6, y - 2), QPoint(x + fitted->Width + 8, y + fitted->Height + 4)), box);
  }
  QColor color = caption.Color;
  color.setAlpha(alpha);
  painter.setRenderHint(QPainter::TextAntialiasing, qBound(0, caption.AALevel, 4) > 0);
  painter.setFont(fitted->Font);
  painter.setPen(color);
  // The baseline sits Ascent below the box top, and the pen moves right by LeftBearing so that ink
  // starts at x.
  painter.drawText(QPointF(x + fitted->LeftBearing, y + fitted->Ascent), text);
  return true;
}

void DrawScaled(QImage& target, const QImage& source, const QRect& rect, TResizeFilter filter) {
  // An empty target rectangle, from a picture scaled to nothing, draws nothing.
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const QImage scaled = ScaleImage(source, rect.size(), filter);
  QPainter painter(&target);
  painter.drawImage(rect.topLeft(), scaled);
}

}  // namespace

// std::nearbyint follows the current rounding mode. Under the default mode a half goes to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

QSize StillFrameSize(TStillType type) {
  const TStillTypeRow row = Row(type);
  return {row.Width, row.Height};
}

bool LowResolution(TStillType type) { return Row(type).Low; }

// Only the two high-resolution VCD types have a companion; every other type maps to itself.
TStillType LowResolutionCompanion(TStillType type) {
  switch (type) {
    case TStillType::VcdNtscHigh: return TStillType::VcdNtscLow;
    case TStillType::VcdPalHigh: return TStillType::VcdPalLow;
    default: return type;
  }
}

// This relies on the numbering StillTypeFor builds: VCD types are 0..3, SVCD types 4..7, and PAL
// types are the odd values.
bool IsVcdStill(TStillType type) { return static_cast<int>(type) <= 3; }

bool IsPalStill(TStillType type) { return (static_cast<int>(type) & 1) != 0; }

TStillType StillTypeFor(bool vcd, bool pal, bool high) {
  // For example, SVCD, PAL and high resolution give 4 + 2 + 1 = 7.
  return static_cast<TStillType>((vcd ? 0 : 4) + (high ? 2 : 0) + (pal ? 1 : 0));
}

// Frame pixels per display pixel horizontally: a width in display proportions times this gives the
// frame width. VCD PAL low at 4:3 gives (352/288)/(4/3) = 0.917, so its 352-pixel frame shows 384
// display pixels wide, and 384 x 288 is 4:3. Without an aspect code, pixels are square.
float PixelAspect(TStillType type, TAspectCode aspect) {
  const QSize frame = StillFrameSize(type);
  const float ratio = static_cast<float>(frame.width()) / static_cast<float>(frame.height());
  switch (aspect) {
    case TAspectCode::Display43: return ratio / (4.0f / 3.0f);
    case TAspectCode::Display169: return ratio / (16.0f / 9.0f);
    case TAspectCode::None: break;
  }
  return 1.0f;
}

QSize BestInitialSize(TStillType type, TAspectCode aspect, int cropping) {
  const QSize frame = StillFrameSize(type);
  const double c = qBound(0, cropping, 50);
  const int cropX = RoundEven(frame.width() * c / 100.0);
  const int cropY = RoundEven(frame.height() * c / 100.0);
  return {RoundEven((frame.width() - 2 * cropX) / PixelAspect(type, aspect)),
          frame.height() - 2 * cropY};
}

// The kB target is interpolated between the type's limits by quality clamped to 0..100. Quality 50
// on VCD NTSC low gives 20 + round(22 * 0.5) = 31.
int StillTargetSize(int quality, TStillType type) {
  const TStillTypeRow row = Row(type);
  const int q = qBound(0, quality, 100);
  return row.MinKb + RoundEven((row.MaxKb - row.MinKb) * q / 100.0);
}

QImage ScaleImage(const QImage& source, const QSize& size, TResizeFilter filter) {
  if (source.isNull() || size.isEmpty()) return {};
  // A picture with transparency is scaled premultiplied (no dark fringes at its edges) and
  // stays transparent: it is laid over the background when drawn.
  const bool alpha = source.hasAlphaChannel();
  const QImage input =
      source.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  // When the size already matches, only the format conversion is returned.
  if (input.size() == size) return input;
  const int sw = input.width(), sh = input.height();
  const int dw = size.width(), dh = size.height();
  const size_t planes = alpha ? 4 : 3;
  // Each channel is scaled as a grey plane: no colour-space round trip, no chroma
  // subsampling, the same resampler on all of them.
  SwsContext* context =
      sws_getContext(sw, sh, AV_PIX_FMT_GRAY8, dw, dh, AV_PIX_FMT_GRAY8,
                     SwsFlags(filter) | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  // Without a libswscale context, Qt's smooth scaling is used instead.
  if (!context) return input.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const size_t inPlane = static_cast<size_t>(sw) * static_cast<size_t>(sh);
  const size_t outPlane = static_cast<size_t>(dw) * static_cast<size_t>(dh);
  // Source and result are each held as consecutive planes, R, G, B and, with alpha, A, each plane
  // width x height bytes.
  std::vector<uint8_t> in(inPlane * planes);
  std::vector<uint8_t> out(outPlane * planes);
  for (int y = 0; y < sh; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(input.constScanLine(y));
    uint8_t* r = in.data() + static_cast<size_t>(y) * sw;
    uint8_t* g = r + inPlane;
    uint8_t* b = g + inPlane;
    for (int x = 0; x < sw; ++x) {
      r[x] = static_cast<uint8_t>(qRed(line[x]));
      g[x] = static_cast<uint8_t>(qGreen(line[x]));
      b[x] = static_cast<uint8_t>(qBlue(line[x]));
    }
    if (alpha) {
      uint8_t* a = b + inPlane;
      for (int x = 0; x < sw; ++x) a[x] = static_cast<uint8_t>(qAlpha(line[x]));
    }
  }
  for (size_t plane = 0; plane < planes; ++plane) {
    const uint8_t* src[4] = {in.data() + plane * inPlane, nullptr, nullptr, nullptr};
    uint8_t* dst[4] = {out.data() + plane * outPlane, nullptr, nullptr, nullptr};
    const int srcStride[4] = {sw, 0, 0, 0};
    const int dstStride[4] = {dw, 0, 0, 0};
    sws_scale(context, src, srcStride, 0, sh, dst, dstStride);
  }
  sws_freeContext(context);
  QImage result(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  for (int y = 0; y < dh; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    const uint8_t* r = out.data() + static_cast<size_t>(y) * dw;
    const uint8_t* g = r + outPlane;
    const uint8_t* b = g + outPlane;
    if (alpha) {
      // A resampler that rings may give a colour above its alpha: not a premultiplied pixel.
      const uint8_t* a = b + outPlane;
      for (int x = 0; x < dw; ++x)
        line[x] = qRgba(std::min(r[x], a[x]), std::min(g[x], a[x]), std::min(b[x], a[x]), a[x]);
    } else {
      for (int x = 0; x < dw; ++x) line[x] = qRgb(r[x], g[x], b[x]);
    }
  }
  return result;
}

QImage ToDisplay(const QImage& image, TStillType type, TAspectCode aspect) {
  if (image.isNull()) return {};
  // Display and frame conversions only stretch the width by the pixel aspect, with nearest-pixel
  // sampling; the height stays.
  return image.scaled(RoundEven(image.width() / PixelAspect(type, aspect)), image.height(),
                      Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage ToFrame(const QImage& image, TStillType type, TAspectCode aspect) {
  if (image.isNull()) return {};
  // This is the inverse of ToDisplay: the display width times the pixel aspect.
  return image.scaled(RoundEven(image.width() * PixelAspect(type, aspect)), image.height(),
                      Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QSize FrameSourceSize(TStillType type, TAspectCode aspect) {
  const QSize frame = StillFrameSize(type);
  // The source size a picture needs to fill the whole frame at display proportions, for example
  // 384 x 288 for VCD PAL low at 4:3.
  return {RoundEven(frame.width() / PixelAspect(type, aspect)), frame.height()};
}

namespace {

// Opens a picture and, with atLeast, sets the reduced size a JPEG is decoded at: an exact
// fraction (1/2, 1/4, 1/8) as far as the picture stays at least that size upright. The
// decoder scales in the DCT domain: nothing is resampled after.
QSize PrepareReader(QImageReader& reader, bool autoRotate, const QSize& atLeast) {
  reader.setAutoTransform(autoRotate);
  const QSize stored = reader.size();
  // An unreadable header gives an invalid size. LoadPicture then skips its size check, and the
  // failed read returns a null image.
  if (!stored.isValid()) return {};
  // A reduction is tried only for JPEG and only when a minimum size is given; every other picture
  // decodes at its stored size.
  if (atLeast.isValid() && reader.format() == "jpeg") {
    QSize upright = stored;
    // A 90-degree rotation swaps width and height. The minimum is therefore checked against the
    // upright size, while the scaled size is set on the stored one.
    if (autoRotate && (reader.transformation() & QImageIOHandler::TransformationRotate90))
      upright.transpose();
    // The largest reduction that divides both sides evenly and still meets the minimum wins.
    // Against 704 x 576, a 4000 x 3000 picture fails at 1/8 (500 x 375) and takes 1/4 (1000 x
    // 750).
    for (int divisor : {8, 4, 2}) {
      if (stored.width() % divisor != 0 || stored.height() % divisor != 0) continue;
      if (upright.width() / divisor < atLeast.width() ||
          upright.height() / divisor < atLeast.height())
        continue;
      reader.setScaledSize(stored / divisor);
      return stored / divisor;
    }
  }
  return stored;
}

}  // namespace

QSize DecodedSize(const QString& path, bool autoRotate, const QSize& atLeast) {
  QImageReader reader(path);
  return PrepareReader(reader, autoRotate, atLeast);
}

QImage LoadPicture(const QString& path, bool autoRotate, const QSize& atLeast, QString* error) {
  // A 50-megapixel photo needs 200 MB as a 32-bit image, past the reader's default limit.
  if (QImageReader::allocationLimit() < 1024) QImageReader::setAllocationLimit(1024);
  QImageReader reader(path);
  const QSize decoded = PrepareReader(reader, autoRotate, atLeast);
  // A small file may hold a huge picture (a 250 KB PNG of 16000 x 16000 pixels decodes to
  // 1 GB): such a picture is refused before it is decoded.
  if (decoded.isValid() && qint64(decoded.width()) * decoded.height() > MaxPicturePixels) {
    if (error)
      *error =
          FormatS(Tr(QStringLiteral("The picture is too large: %s x %s pixels (at most %s "
                                    "million pixels)")),
                  QStringList{QString::number(decoded.width()), QString::number(decoded.height()),
                              QString::number(MaxPicturePixels / 1'000'000)});
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Transparency is kept: the transform lays the picture over the background colour.
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  // Returned images are always RGB32 or premultiplied ARGB32, the formats ScaleImage and Transform
  // work in.
  return std::move(image).convertToFormat(format);
}

bool SaveJpeg(const QImage& image, const QString& path) {
  if (image.isNull()) return false;
  QImageWriter writer(path, "jpeg");
  // The JPEG is written at quality 100 with optimised Huffman tables; converting to RGB32 drops
  // any alpha.
  writer.setQuality(100);
  writer.setOptimizedWrite(true);
  return writer.write(image.convertToFormat(QImage::Format_RGB32));
}

// Picks the kernel radius for a sigma: the smallest, up to 100 pixels, that leaves out less than
// 1/510 of the weight, and never below 1 for a positive sigma. For sigma 1, dropping the taps from
// 100 down to 4 loses about 0.0003, while also dropping 3 would lose 0.009, so the radius is 3.
int BlurRadius(double sigma) {
  if (sigma <= 0) return 0;
  std::vector<double> w(101);
  double total = 0;
  for (int i = 0; i <= 100; ++i) {
    w[static_cast<size_t>(i)] = std::exp(-(i / sigma) * (i / sigma) / 2);
    total += i == 0 ? w[0] : 2 * w[static_cast<size_t>(i)];
  }
  // Drop tails from the outside in while what is dropped stays below 1/510 (half a grey
  // level of 255).
  double dropped = 0;
  int radius = 100;
  while (radius >= 2) {
    const double more = dropped + 2 * w[static_cast<size_t>(radius)] / total;
    if (more >= 1.0 / 510) break;
    dropped = more;
    --radius;
  }
  return radius;
}

void GaussianBlur(QImage& image, double sigma) {
  if (sigma <= 0 || image.isNull()) return;
  // Any format other than RGB32 or ARGB32 is converted to RGB32 first.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  const int radius = BlurRadius(sigma);
  std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
  double total = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double v = std::exp(-(i / sigma) * (i / sigma) / 2);
    kernel[static_cast<size_t>(i + radius)] = v;
    total += v;
  }
  // The weights are normalised to sum to 1, so flat areas keep their value.
  for (double& v : kernel) v /= total;

  // Each line is blurred from a copy, so every output reads only input that this pass has not yet
  // changed; alpha is kept from the pixel itself.
  auto blurLine = [&](std::vector<QRgb>& line) {
    const int n = static_cast<int>(line.size());
    std::vector<QRgb> copy = line;
    for (int p = 0; p < n; ++p) {
      double r = 0, g = 0, b = 0;
      for (int j = -radius; j <= radius; ++j) {
        // Samples past either end of the line repeat the edge pixel.
        const QRgb c = copy[static_cast<size_t>(std::clamp(p - j, 0, n - 1))];
        const double k = kernel[static_cast<size_t>(j + radius)];
        r += k * qRed(c);
        g += k * qGreen(c);
        b += k * qBlue(c);
      }
      const QRgb old = copy[static_cast<size_t>(p)];
      line[static_cast<size_t>(p)] =
          qRgba(std::clamp(RoundEven(r), 0, 255), std::clamp(RoundEven(g), 0, 255),
                std::clamp(RoundEven(b), 0, 255), qAlpha(old));
    }
  };

  // The blur is separable: rows first, then columns read from the row-blurred image, which
  // together give the 2D Gaussian of this kernel.
  const int w = image.width(), h = image.height();
  std::vector<QRgb> line(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::copy(row, row + w, line.begin());
    blurLine(line);
    std::copy(line.begin(), line.end(), row);
  }
  line.resize(static_cast<size_t>(h));
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y)
      line[static_cast<size_t>(y)] = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
    blurLine(line);
    for (int y = 0; y < h; ++y)
      reinterpret_cast<QRgb*>(image.scanLine(y))[x] = line[static_cast<size_t>(y)];
  }
}

int CaptionHeight(const QString& text, const TTextRenderingInfo& caption, int width, int divisor) {
  const int mh = RoundEven(static_cast<double>(caption.MarginH) / divisor);
  const int mv = RoundEven(static_cast<double>(caption.MarginV) / divisor);
  const std::optional<TFittedText> fitted = FitCaption(text, caption, width - 2 * mh, divisor);
  // The reserved height is the vertical margin, the text height and 2 spare pixels. It is 0 when
  // the caption would not fit, so no room is taken for a caption that will be left out.
  return fitted ? mv + fitted->Height + 2 : 0;
}

bool CaptionFits(const QString& picturePath, const TTransformInfo& info) {
  // A caption that is empty after expansion and trimming counts as fitting, because nothing is
  // drawn.
  const QString caption = ExpandCaption(info.Caption.Text, picturePath).trimmed();
  if (caption.isEmpty()) return true;
  // The caption area of the transform: the visible width at display proportions.
  const QSize frame = StillFrameSize(info.StillType);
  const int divisor = LowResolution(info.StillType) ? 2 : 1;
  const float pa = PixelAspect(info.StillType, info.AspectCode);
  // This must give the same value as Transform's VisibleWidthDisplay; otherwise the answer here
  // would differ from what Transform draws.
  const int cropX = RoundEven(frame.width() * (qBound(0, info.Cropping, 50) / 100.0));
  const int visible = RoundEven((frame.width() - 2 * cropX) / pa);
  const int mh = RoundEven(static_cast<double>(info.Caption.MarginH) / divisor);
  return FitCaption(caption, info.Caption, visible - 2 * mh, divisor).has_value();
}

TTransformResult Transform(const QImage& source, const QString& picturePath, bool forDisplay,
                           const TTransformInfo& info) {
  TTransformResult result;
  TTransformGeometry& g = result.Geometry;
  const QSize frame = StillFrameSize(info.StillType);
  const int fw = frame.width(), fh = frame.height();
  const int divisor = LowResolution(info.StillType) ? 2 : 1;
  const float pa = PixelAspect(info.StillType, info.AspectCode);
  g.PixelAspect = pa;
  g.BestInitial = BestInitialSize(info.StillType, info.AspectCode, info.Cropping);
  const QString caption = ExpandCaption(info.Caption.Text, picturePath).trimmed();

  result.Image = QImage(fw, fh, QImage::Format_RGB32);
  // The frame is filled with the background first. A null source returns just this frame, with
  // only the pixel aspect and the best initial size filled in the geometry.
  result.Image.fill(info.BackColor);
  if (source.isNull()) return result;

  g.CropFraction = qBound(0, info.Cropping, 50) / 100.0;
  g.CropX = RoundEven(fw * g.CropFraction);
  g.CropY = RoundEven(fh * g.CropFraction);
  // The horizontal crop in display pixels, used to place the caption area in the
  // display-proportioned work image.
  g.CropXd = RoundEven(g.CropX / pa);
  g.VisibleWidth = fw - 2 * g.CropX;
  g.VisibleWidthDisplay = RoundEven(g.VisibleWidth / pa);
  // Room below the picture is kept for the caption unless the caption may overlap the picture.
  if (!caption.isEmpty() && !info.OverlapCaption)
    g.CaptionHeight = CaptionHeight(caption, info.Caption, g.VisibleWidthDisplay, divisor);
  g.VisibleHeight = fh - 2 * g.CropY - g.CaptionHeight;

  const int sw = source.width(), sh = source.height();
  double scale = 1;
  if (sw > 0 && sh > 0) {
    // The scale fits the picture inside the visible area at display proportions, keeping its
    // shape. A zero result, when no visible width or height is left, falls back to 1.
    scale = std::min(static_cast<double>(g.VisibleWidthDisplay) / sw,
                     static_cast<double>(g.VisibleHeight) / sh);
    if (scale == 0) scale = 1;
  }
  // A picture is enlarged only with Maximize.
  if (scale > 1 && !info.Maximize) scale = 1;
  scale = std::max(0.0, scale);  // a caption taller than the visible part leaves no room
  g.Scale = scale;
  g.PictureDisplay = QSize(RoundEven(sw * scale), RoundEven(sh * scale));
  g.PictureFrame = QSize(RoundEven(sw * scale * pa), RoundEven(sh * scale));
  // When a caption reserves room, the best initial height becomes that of the picture as placed.
  if (g.CaptionHeight > 0) g.BestInitial.setHeight(g.PictureFrame.height());
  // The picture is centred in the frame with the caption height taken off the vertical room; the
  // display offset uses the same y.
  g.OffsetFrame = QPoint(RoundEven((fw - g.PictureFrame.width()) / 2.0),
                         RoundEven((fh - g.PictureFrame.height() - g.CaptionHeight) / 2.0));
  g.OffsetDisplay =
      QPoint(RoundEven((fw / pa - g.PictureDisplay.width()) / 2.0), g.OffsetFrame.y());

  if (forDisplay || !caption.isEmpty()) {
    // The work image has the frame's height and display width, for example 384 x 288 for VCD PAL
    // low at 4:3.
    QImage work(RoundEven(fw / pa), fh, QImage::Format_RGB32);
    work.fill(info.BackColor);
    // With the caption on top, the picture moves down by the caption height, leaving the reserved
    // strip above it.
    const int shift = info.Caption.VAlign == TVAlign::Top ? g.CaptionHeight : 0;
    DrawScaled(work, source, QRect(g.OffsetDisplay + QPoint(0, shift), g.PictureDisplay),
               info.ResizeFilter);
    if (!caption.isEmpty()) {
      // The caption area is the cropped visible part plus the strip reserved for the caption, so a
      // bottom caption sits in that strip under the picture.
      const QRect area(g.CropXd, g.CropY, g.VisibleWidthDisplay, g.VisibleHeight + g.CaptionHeight);
      g.CaptionLeftOut = !DrawCaption(work, area, caption, info.Caption, divisor);
    }
    // Display callers get the work image as is; an encode gets it stretched back to frame width.
    result.Image = forDisplay ? work
                              : work.scaled(RoundEven(work.width() * pa), fh, Qt::IgnoreAspectRatio,
                                            Qt::FastTransformation);
  } else {
    DrawScaled(result.Image, source, QRect(g.OffsetFrame, g.PictureFrame), info.ResizeFilter);
  }
  // AntiFlicker is the blur sigma; 0 or less leaves the frame unchanged.
  GaussianBlur(result.Image, info.AntiFlicker);
  return result;
}

TPictureFilter PictureFilter(const QString& title) {
  TPictureFilter filter;
  QStringList patterns;
  QStringList entries;
  QSet<QString> seen;
  // Each reader format appears once, in lower case, however many times Qt lists it.
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    const QString ext = QString::fromLatin1(format).toLower();
    if (seen.contains(ext)) continue;
    seen.insert(ext);
    patterns << QStringLiteral("*.") + ext;
    filter.Extensions << QLatin1Char('.') + ext;
    entries << ext.toUpper() + QStringLiteral(" (*.") + ext + QLatin1Char(')');
  }
  entries.sort();
  // The first entry groups every pattern under the title, as in Pictures (*.jpg *.png); one entry
  // per format follows in sorted order.
  filter.Filter = title + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  for (const QString& entry : entries) filter.Filter += QStringLiteral(";;") + entry;
  return filter;
}
