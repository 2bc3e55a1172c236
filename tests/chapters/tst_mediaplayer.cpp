// The chapters page's player without a window (vo=null, ao=null): an exact seek shows the very
// frame asked for, compared pixel by pixel with ffmpeg's own decode of the same clip; frame
// steps move by one frame both ways; times and frame numbers follow.
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "TestSupport.h"
#include "player/MediaPlayer.h"
#include "player/PlayerView.h"

namespace {

// ffmpeg's decode of frames first..last of a clip, at the clip's size, as RGB32 pictures.
QList<QImage> DecodeFrames(const QString& clip, int first, int last, QSize size) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-nostdin", "-loglevel", "error", "-i", clip, "-vf",
                QStringLiteral("select=between(n\\,%1\\,%2)").arg(first).arg(last), "-vsync", "0",
                "-f", "rawvideo", "-pix_fmt", "bgr0", "-"});
  if (!ffmpeg.waitForFinished(60000)) return {};
  const QByteArray raw = ffmpeg.readAllStandardOutput();
  const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 4;
  QList<QImage> frames;
  for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes)
    frames << QImage(reinterpret_cast<const uchar*>(raw.constData() + at), size.width(),
                     size.height(), QImage::Format_RGB32)
                  .copy();
  return frames;
}

// The test source prints the frame number in black on white. Only those pixels are compared:
// grey in every reference picture (a colour conversion leaves grey as it is, and the two
// decoders convert colours slightly differently) and changing from one reference to another.
QList<QPoint> CounterPixels(const QList<QImage>& refs) {
  QList<QPoint> pixels;
  const QImage& first = refs.first();
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      int low = 255, high = 0;
      bool grey = true;
      for (const QImage& ref : refs) {
        const QRgb p = ref.pixel(x, y);
        grey = grey && qAbs(qRed(p) - qGreen(p)) < 24 && qAbs(qGreen(p) - qBlue(p)) < 24;
        low = qMin(low, qGreen(p));
        high = qMax(high, qGreen(p));
      }
      if (grey && high - low > 128) pixels << QPoint(x, y);
    }
  }
  return pixels;
}

// Mean absolute difference of the green channel over the counter's pixels, 0..255.
double Difference(const QImage& a, const QImage& b, const QList<QPoint>& pixels) {
  if (a.size() != b.size() || pixels.isEmpty()) return 255;
  double sum = 0;
  for (const QPoint& p : pixels) sum += qAbs(qGreen(a.pixel(p)) - qGreen(b.pixel(p)));
  return sum / double(pixels.size());
}

// The frame number the picture carries in its bottom bars.
int PrintedNumber(const QImage& picture) {
  int number = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int x = (2 * bit + 1) * picture.width() / 16;
    if (qGreen(picture.pixel(x, picture.height() - 24)) > 128) number |= 1 << bit;
  }
  return number;
}

// Which of the reference frames (numbered from `first`) the picture is closest to; -1 unless
// it is plainly closer to that one than to any other (the two decoders' colour conversions
// differ slightly, neighbouring frames differ much more).
int ClosestFrame(const QImage& picture, const QList<QImage>& refs, int first, double* best) {
  const QList<QPoint> pixels = CounterPixels(refs);
  int closest = -1;
  *best = 1e9;
  double second = 1e9;
  for (int i = 0; i < refs.size(); ++i) {
    const double d = Difference(picture, refs[i], pixels);
    if (d < *best) {
      second = *best;
      *best = d;
      closest = first + i;
    } else if (d < second) {
      second = d;
    }
  }
  return *best < 0.5 * second ? closest : -1;
}

}  // namespace

class TestMediaPlayer : public QObject {
  Q_OBJECT

  static bool WaitFor(QSignalSpy& spy, int timeoutMs = 10000) {
    return !spy.isEmpty() || spy.wait(timeoutMs);
  }

 private slots:
  void exactFrames_data() {
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("rate");
    QTest::newRow("PAL VCD") << "numbered_pal_vcd.mpg" << QSize(352, 288) << 25.0;
    QTest::newRow("NTSC VCD") << "numbered_ntsc_vcd.mpg" << QSize(352, 240) << 30000.0 / 1001.0;
    QTest::newRow("PAL SVCD") << "numbered_pal_svcd.mpg" << QSize(480, 576) << 25.0;
    QTest::newRow("NTSC SVCD") << "numbered_ntsc_svcd.mpg" << QSize(480, 480) << 30000.0 / 1001.0;
  }
  void exactFrames() {
    QFETCH(QString, clip);
    QFETCH(QSize, size);
    QFETCH(double, rate);
    const QString path = TestMediaPath(clip);
    TMediaPlayer player({QStringLiteral("null"), QStringLiteral("null"), true});
    QVERIFY(player.IsUsable());
    QSignalSpy opened(&player, &TMediaPlayer::openStateChanged);
    player.Open(path);
    QTRY_VERIFY_WITH_TIMEOUT(player.IsOpen(), 10000);
    QVERIFY(qAbs(player.FrameRate() - rate) < 0.01);
    QVERIFY(player.Duration() > 2.5);
    QVERIFY(player.FrameCount() > 60);

    // Frames in the middle of a group of pictures, at its start, and near the end.
    for (int target : {37, 12, 45, 3, 61}) {
      const QList<QImage> refs = DecodeFrames(path, target - 3, target + 3, size);
      QCOMPARE(refs.size(), 7);
      QSignalSpy landed(&player, &TMediaPlayer::seekFinished);
      player.SetCurrentFrame(target);
      QVERIFY2(WaitFor(landed), "the seek did not land");
      const QImage shown = player.GrabFrame();
      QCOMPARE(shown.size(), size);
      double best = 0;
      QCOMPARE(ClosestFrame(shown, refs, target - 3, &best), target);
      QVERIFY2(best < 16.0, qPrintable(QStringLiteral("difference %1").arg(best)));
      QCOMPARE(PrintedNumber(shown), target);
      QCOMPARE(PrintedNumber(refs[3]), target);
      QCOMPARE(player.CurrentFrame(), target);
      QVERIFY(qAbs(player.Position() - player.FirstFrameTime() - target / rate) < 0.5 / rate);

      // One frame forward, one back.
      QSignalSpy stepped(&player, &TMediaPlayer::seekFinished);
      player.StepForward();
      QVERIFY2(WaitFor(stepped), "the step forward did not land");
      QCOMPARE(ClosestFrame(player.GrabFrame(), refs, target - 3, &best), target + 1);
      QSignalSpy back(&player, &TMediaPlayer::seekFinished);
      player.StepBackward();
      QVERIFY2(WaitFor(back), "the step back did not land");
      QCOMPARE(ClosestFrame(player.GrabFrame(), refs, target - 3, &best), target);
      QCOMPARE(player.PlayState(), PlayerPlayState::Paused);
    }
  }

  // The window's path: libmpv's render API drawing into the view (software here; OpenGL where
  // the display offers it), showing the frame asked for.
  void renderedView_data() {
    QTest::addColumn<QString>("rendering");
    QTest::newRow("software") << "software";
    if (TPlayerView::OpenGlAvailable()) QTest::newRow("opengl") << "opengl";
  }
  void renderedView() {
    QFETCH(QString, rendering);
    qputenv("CORVIDA_PLAYER_RENDERING", rendering.toUtf8());
    TMediaPlayer player({QStringLiteral("libmpv"), QStringLiteral("null"), true});
    TPlayerView view(&player);
    qunsetenv("CORVIDA_PLAYER_RENDERING");
    // 4:3 like the picture, so that the picture fills the view.
    view.resize(384, 288);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY_WITH_TIMEOUT(view.IsReady(), 5000);
    player.Open(TestMediaPath(QStringLiteral("numbered_pal_vcd.mpg")));
    QTRY_VERIFY_WITH_TIMEOUT(player.IsOpen(), 10000);
    for (int target : {20, 71}) {
      QSignalSpy landed(&player, &TMediaPlayer::seekFinished);
      player.SetCurrentFrame(target);
      QVERIFY(WaitFor(landed));
      QTRY_COMPARE_WITH_TIMEOUT(PrintedNumber(view.Snapshot()), target, 5000);
    }
  }

  void timeSeekAndClose() {
    TMediaPlayer player({QStringLiteral("null"), QStringLiteral("null"), true});
    player.Open(TestMediaPath(QStringLiteral("numbered_pal_vcd.mpg")));
    QTRY_VERIFY_WITH_TIMEOUT(player.IsOpen(), 10000);
    QSignalSpy landed(&player, &TMediaPlayer::seekFinished);
    player.SetPosition(2.0);
    QVERIFY(WaitFor(landed));
    QCOMPARE(player.CurrentFrame(), 50);
    QCOMPARE(PrintedNumber(player.GrabFrame()), 50);
    QVERIFY2(qAbs(player.Position() - 2.0) < 0.02, qPrintable(QString::number(player.Position())));
    player.Close();
    QCOMPARE(player.OpenState(), PlayerOpenState::Closed);
    QVERIFY(player.GrabFrame().isNull());
    QCOMPARE(player.Duration(), 0.0);

    // A file that is no video reports an error and stays closed.
    QSignalSpy failed(&player, &TMediaPlayer::errorRaised);
    player.Open(TestMediaPath(QStringLiteral("empty.mpg")));
    QVERIFY(WaitFor(failed));
    QCOMPARE(player.OpenState(), PlayerOpenState::Closed);
  }
};

QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
