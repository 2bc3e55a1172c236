// Two figures in one run.
// 1. PICTURES photos of 12 megapixels encoded as PAL VCD stills (high resolution, with their
//    low-resolution companion) by "corvida-cli stills" with --jobs 2 against --jobs 1: the
//    speed-up of encoding two stills at a time (goal: at least 1.7 on two cores).
// 2. Our Lanczos fit of one 12-megapixel JPEG to 704x576 (read, resample with libswscale,
//    write a PNG) against ImageMagick's "convert -filter Lanczos -resize 704x576!" doing the
//    same (goal: a ratio of at most 1.0).
// Usage: bench_stills [PICTURES (40)] [ROUNDS (3)]. Needs mjpegtools and ImageMagick.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "../BenchClips.h"
#include "stills/StillTransform.h"

namespace {

// A photo-like picture: gradients, shapes and sensor noise (a flat picture would encode and
// resample unrealistically fast).
QImage Photo(int width, int height, quint32 seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor(30, 70, 150));
  gradient.setColorAt(1, QColor(240, 190, 90));
  painter.fillRect(image.rect(), gradient);
  QRandomGenerator random(seed);
  for (int i = 0; i < 200; ++i) {
    painter.setBrush(QColor::fromRgb(random.generate() | 0xFF000000));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(random.bounded(width), random.bounded(height)),
                        random.bounded(20, 300), random.bounded(20, 300));
  }
  painter.end();
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int n = static_cast<int>(random.bounded(16)) - 8;
      line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                     std::clamp(qBlue(line[x]) + n, 0, 255));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int pictures = args.size() > 1 ? args[1].toInt() : 40;
  const int rounds = args.size() > 2 ? args[2].toInt() : 3;
  const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
  if (pictures < 1 || rounds < 1 || convert.isEmpty()) {
    std::fprintf(stderr, "usage: bench_stills [PICTURES] [ROUNDS]; needs ImageMagick's convert\n");
    return 2;
  }
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in"));
  QDir().mkpath(in);
  std::printf("making %d pictures of 4000x3000...\n", pictures);
  std::fflush(stdout);
  const QImage photo = Photo(4000, 3000, 7);
  const QString first = QDir(in).filePath(QStringLiteral("photo000.jpg"));
  photo.save(first, "JPEG", 92);
  for (int i = 1; i < pictures; ++i)
    QFile::copy(first,
                QDir(in).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));

  // 1. One encode at a time against two.
  QList<qint64> one, two;
  for (int r = 0; r < rounds; ++r) {
    for (int jobs : {1, 2}) {
      const QString out = dir.filePath(QStringLiteral("out%1_%2").arg(jobs).arg(r));
      QDir().mkpath(out);
      const qint64 ms =
          TimedRun(QStringLiteral(CORVIDA_CLI_PATH),
                   {QStringLiteral("stills"), QStringLiteral("-t"), QStringLiteral("vcd"),
                    QStringLiteral("-s"), QStringLiteral("pal"), QStringLiteral("--jobs"),
                    QString::number(jobs), QStringLiteral("-o"), out, in});
      if (ms < 0 || QDir(out).entryList(QDir::Files).size() != pictures) {
        std::fprintf(stderr, "corvida-cli stills --jobs %d failed\n", jobs);
        return 1;
      }
      (jobs == 1 ? one : two) << ms;
      QDir(out).removeRecursively();
    }
  }
  const double speedUp = static_cast<double>(BestOf(one)) / static_cast<double>(BestOf(two));
  std::printf("%d stills (PAL VCD, high resolution), best of %d:\n", pictures, rounds);
  std::printf("  --jobs 1: %lld ms (%.0f ms a still)\n", BestOf(one),
              static_cast<double>(BestOf(one)) / pictures);
  std::printf("  --jobs 2: %lld ms (%.0f ms a still)\n", BestOf(two),
              static_cast<double>(BestOf(two)) / pictures);
  std::printf("  speed-up: %.2f (goal: at least 1.70) %s\n", speedUp,
              speedUp >= 1.7 ? "ok" : "MISSED");

  // 2. The Lanczos fit, file to file, ours and ImageMagick's.
  QList<qint64> ours, oursScale, theirs;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer timer;
    timer.start();
    const QImage picture = LoadPicture(first, false);
    QElapsedTimer scaleTimer;
    scaleTimer.start();
    const QImage fitted = ScaleImage(picture, QSize(704, 576), TResizeFilter::Lanczos);
    oursScale << scaleTimer.elapsed();
    fitted.save(dir.filePath(QStringLiteral("ours.png")));
    ours << timer.elapsed();
    theirs << TimedRun(convert, {first, QStringLiteral("-filter"), QStringLiteral("Lanczos"),
                                 QStringLiteral("-resize"), QStringLiteral("704x576!"),
                                 dir.filePath(QStringLiteral("theirs.png"))});
  }
  const double ratio = static_cast<double>(BestOf(ours)) / static_cast<double>(BestOf(theirs));
  std::printf(
      "Lanczos fit of one 4000x3000 JPEG to 704x576 (read, resample, write PNG), best of %d:\n",
      rounds);
  std::printf("  ours: %lld ms (of which resampling %lld ms)\n", BestOf(ours), BestOf(oursScale));
  std::printf("  ImageMagick convert: %lld ms\n", BestOf(theirs));
  std::printf("  ratio: %.2f (goal: at most 1.00) %s\n", ratio, ratio <= 1.0 ? "ok" : "MISSED");
  return 0;
}
