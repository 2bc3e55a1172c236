#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// The eight kinds of MPEG still; the numbers are those stored in settings and shown in logs.
enum class TStillType : quint8 {
  VcdNtscLow = 0,
  VcdPalLow = 1,
  VcdNtscHigh = 2,
  VcdPalHigh = 3,
  SvcdNtscLow = 4,
  SvcdPalLow = 5,
  SvcdNtscHigh = 6,
  SvcdPalHigh = 7,
};

enum class TResizeFilter : quint8 { Nearest = 0, Linear = 1, Spline = 2, Lanczos = 3 };
enum class TAspectCode : quint8 { None = 0, Display43 = 1, Display169 = 2 };
enum class THAlign : quint8 { Left, Middle, Right };
enum class TVAlign : quint8 { Top, Bottom };

// One caption: the template (with its % and @ codes) and its style.
struct TTextRenderingInfo {
  QString Text;
  QColor Color = QColor(166, 202, 240);
  QColor BackColor;  // invalid: no box behind the text
  QString FontName = QStringLiteral("DejaVu Sans");
  int FontSize = 22;  // points
  bool Bold = true;
  bool Italic = false;
  bool Underline = false;
  THAlign HAlign = THAlign::Right;
  TVAlign VAlign = TVAlign::Bottom;
  int MarginV = 20;
  int MarginH = 20;
  int Transparency = 25;  // percent
  int AALevel = 2;        // 0: no anti-aliasing
};

// How one picture becomes a still frame.
struct TTransformInfo {
  TStillType StillType = TStillType::VcdPalHigh;
  int Cropping = 0;  // TV cropping in percent, used within 0..50
  QColor BackColor = Qt::black;
  TResizeFilter ResizeFilter = TResizeFilter::Spline;
  TAspectCode AspectCode = TAspectCode::Display43;
  bool Maximize = false;
  bool OverlapCaption = true;
  double AntiFlicker = 0;  // blur sigma in pixels
  TTextRenderingInfo Caption;
};

// Where the transform put things (frame pixels, and "display" pixels of square proportions).
struct TTransformGeometry {
  float PixelAspect = 1;
  double CropFraction = 0;
  double Scale = 1;
  int CropX = 0, CropY = 0, CropXd = 0;
  int VisibleWidth = 0, VisibleHeight = 0, VisibleWidthDisplay = 0;
  int CaptionHeight = 0;
  // A caption was asked but does not fit the frame at 6 points: it is left out.
  bool CaptionLeftOut = false;
  QSize PictureDisplay, PictureFrame;
  QPoint OffsetDisplay, OffsetFrame;
  QSize BestInitial;
};

struct TTransformResult {
  QImage Image;
  TTransformGeometry Geometry;
};

// Halves to even, as every size and offset of a still is rounded.
int RoundEven(double value);

QSize StillFrameSize(TStillType type);
bool LowResolution(TStillType type);
// The low-resolution type of the same disc family and TV system.
TStillType LowResolutionCompanion(TStillType type);
bool IsVcdStill(TStillType type);
bool IsPalStill(TStillType type);
TStillType StillTypeFor(bool vcd, bool pal, bool high);
// Frame width / height over the display's proportions (1 without correction).
float PixelAspect(TStillType type, TAspectCode aspect);
// The source size that maps one to one onto the visible part of the frame.
QSize BestInitialSize(TStillType type, TAspectCode aspect, int cropping);
// The encoder's target size in KB for a quality of 0..100.
int StillTargetSize(int quality, TStillType type);

// Scales with the chosen resampler (libswscale); the result is Format_RGB32, or
// Format_ARGB32_Premultiplied for a picture with transparency.
QImage ScaleImage(const QImage& source, const QSize& size, TResizeFilter filter);
QImage ToDisplay(const QImage& image, TStillType type, TAspectCode aspect);
QImage ToFrame(const QImage& image, TStillType type, TAspectCode aspect);

// Reads a picture of any size the picture library reads, turned upright by its EXIF
// orientation when asked (Format_RGB32, or Format_ARGB32_Premultiplied when it has
// transparency); a null image when it cannot be read. With atLeast, a JPEG is read
// reduced by its decoder (to 1/2, 1/4 or 1/8) as far as it stays at least that size upright:
// a 12-megapixel photo made a still is read four times faster and in a sixteenth of the memory.
// A picture that would be decoded larger than MaxPicturePixels is not read (error says why).
QImage LoadPicture(const QString& path, bool autoRotate, const QSize& atLeast = QSize(),
                   QString* error = nullptr);
inline constexpr qint64 MaxPicturePixels = 100'000'000;
// The size a picture is decoded at by LoadPicture (reduced at the source where the format
// allows); invalid when its header cannot be read.
QSize DecodedSize(const QString& path, bool autoRotate, const QSize& atLeast = QSize());
// The size a picture must keep to be fitted into a still type's frame without losing detail.
QSize FrameSourceSize(TStillType type, TAspectCode aspect);
bool SaveJpeg(const QImage& image, const QString& path);

// The separable Gaussian blur of the anti-flicker filter (sigma <= 0: nothing).
void GaussianBlur(QImage& image, double sigma);
// The radius the kernel is cut at: the smallest whose dropped tails weigh less than 1/510.
int BlurRadius(double sigma);

// Caption height for an available width (0 when the text is empty or cannot fit at 6 pt).
int CaptionHeight(const QString& text, const TTextRenderingInfo& caption, int width, int divisor);

// Whether the caption, expanded for the picture, is drawn in a still of this transform (it is
// left out when it would need less than 6 points); measured only, nothing is drawn.
bool CaptionFits(const QString& picturePath, const TTransformInfo& info);

// The picture made a still frame (forDisplay false) or shown at display proportions.
TTransformResult Transform(const QImage& source, const QString& picturePath, bool forDisplay,
                           const TTransformInfo& info);

// The picture dialogs' filter ("All Supported Image Formats (*.bmp *.jpg ...)" then one
// entry per format) and the supported extensions with their dots, lower-cased.
struct TPictureFilter {
  QString Filter;
  QStringList Extensions;
};
TPictureFilter PictureFilter(const QString& title);
