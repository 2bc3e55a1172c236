/*
 * Checks the helpers that turn still-encoding choices into mjpegtools command lines and sort the
 * tools' output lines, without running any tool. encoderArguments builds a TEncoderOptions from
 * each data row and compares the joined mpeg2enc arguments. fileNames checks percent escaping, the
 * frame-rate and format switches and where a still is placed. toolLines feeds captured stderr
 * fixtures through ClassifyStillLine and counts what it reports.
 */
#include <QFile>
#include <QtTest>

#include "TestSupport.h"
#include "stills/StillEncoding.h"

class TstStillCommands : public QObject {
  Q_OBJECT

 private slots:
  void encoderArguments_data();
  void encoderArguments();
  void fileNames();
  void toolLines_data();
  void toolLines();
};

void TstStillCommands::encoderArguments_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("quality");
  QTest::addColumn<int>("aspect");
  QTest::addColumn<bool>("hacked");
  QTest::addColumn<int>("flavour");
  QTest::addColumn<QString>("expected");

  // In these rows "-a" is the aspect code plus one (0 gives 1, 1 gives 2, 2 gives 3), "-f" is 6
  // for VCD and 7 for SVCD, and "-T" is whatever StillTargetSize gives for the row's quality and
  // type.
  QTest::newRow("VCD PAL low, 4:3, best")
      << 1 << 100 << 1 << false << 5 << "-T 42 -a 2 -f 6 -o OUT";
  QTest::newRow("VCD NTSC high, no correction, worst")
      << 2 << 0 << 0 << false << 5 << "-T 46 -a 1 -f 6 -o OUT";
  // With flavour 5 the unhacked SVCD row adds --correct-svcd-hds and the hacked one below adds
  // nothing.
  QTest::newRow("SVCD 16:9 on 2.x, not hacked")
      << 5 << 50 << 2 << false << 5 << "-T 115 -a 3 --correct-svcd-hds -f 7 -o OUT";
  QTest::newRow("SVCD on 2.x, hacked: the default")
      << 7 << 50 << 1 << true << 5 << "-T 115 -a 2 -f 7 -o OUT";
  // With hacked set, flavour 1 adds --hack-svcd-hds-bug and flavour 3 adds --correct-svcd-hds;
  // unhacked with flavour 3 adds neither.
  QTest::newRow("SVCD on 1.6.0-beta1, hacked")
      << 4 << 100 << 1 << true << 1 << "-T 200 -a 2 --hack-svcd-hds-bug -f 7 -o OUT";
  QTest::newRow("SVCD on 1.6.1, hacked")
      << 4 << 100 << 1 << true << 3 << "-T 200 -a 2 --correct-svcd-hds -f 7 -o OUT";
  QTest::newRow("SVCD on 1.6.1, not hacked")
      << 6 << 100 << 1 << false << 3 << "-T 200 -a 2 -f 7 -o OUT";
  QTest::newRow("VCD hacked changes nothing")
      << 3 << 100 << 1 << true << 5 << "-T 220 -a 2 -f 6 -o OUT";
}

void TstStillCommands::encoderArguments() {
  QFETCH(int, type);
  QFETCH(int, quality);
  QFETCH(int, aspect);
  QFETCH(bool, hacked);
  QFETCH(int, flavour);
  QFETCH(QString, expected);
  const TStillType still = static_cast<TStillType>(type);
  TEncoderOptions o;
  // The target size comes from the same StillTargetSize call an encode would make, so each
  // expected "-T" checks it and Mpeg2EncArguments together.
  o.TargetKb = StillTargetSize(quality, still);
  o.Aspect = static_cast<TAspectCode>(aspect);
  o.Vcd = IsVcdStill(still);
  o.SvcdHacked = hacked;
  o.MjpegFlavour = flavour;
  o.Output = QStringLiteral("OUT");
  // Joining with single spaces compares the whole list, argument order included, in one
  // comparison.
  QCOMPARE(Mpeg2EncArguments(o).join(QLatin1Char(' ')), expected);
}

// PrintfLiteral doubles every '%', so "100%n" and "%s" reach the tools as text rather than
// conversions.
void TstStillCommands::fileNames() {
  // jpeg2yuv and mplex read these names as printf patterns; mpeg2enc takes its name as it is.
  QCOMPARE(PrintfLiteral(QStringLiteral("/p/100%n %s.jpg")), QStringLiteral("/p/100%%n %%s.jpg"));
  // Only the file name is escaped. A true second argument gives "-f 25" and false gives "29.97" at
  // index 3.
  QCOMPARE(Jpeg2YuvArguments(QStringLiteral("/t/a%d.jpg"), true),
           (QStringList{"-n", "1", "-f", "25", "-I", "p", "-j", "/t/a%%d.jpg"}));
  QCOMPARE(Jpeg2YuvArguments(QStringLiteral("/t/a.jpg"), false).at(3), QStringLiteral("29.97"));
  // The output name is escaped but the input streams pass as they are. True selects format "6",
  // and false selects "7", as the next check shows.
  QCOMPARE(MplexArguments(true, QStringLiteral("/o/50% \"x\".mpg"), {"/t/a_.m1v", "/t/a.m1v"}),
           (QStringList{"-f", "6", "-o", "/o/50%% \"x\".mpg", "/t/a_.m1v", "/t/a.m1v"}));
  QCOMPARE(MplexArguments(false, QStringLiteral("/o/s.mpg"), {"/t/s.m2v"}).at(1),
           QStringLiteral("7"));
  // An empty folder keeps the still beside its picture. Only the last suffix is replaced, so
  // "été.2003.JPG" becomes "été.2003.mpg".
  QCOMPARE(StillFileFor(QStringLiteral("/pics/été.2003.JPG"), QString()),
           QStringLiteral("/pics/été.2003.mpg"));
  // A folder given places the still there under the picture's base name.
  QCOMPARE(StillFileFor(QStringLiteral("/pics/a.png"), QStringLiteral("/out")),
           QStringLiteral("/out/a.mpg"));
}

void TstStillCommands::toolLines_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<bool>("mplex");
  QTest::addColumn<int>("errors");
  QTest::addColumn<int>("warnings");
  QTest::addColumn<QString>("firstError");

  // The mplex column tells ClassifyStillLine which tool wrote the fixture, and mplex errors come
  // back prefixed "[mplex]".
  QTest::newRow("encoder, clean") << "t3_vcd_pal_high.err" << false << 0 << 0 << "";
  QTest::newRow("high-resolution stream first")
      << "m2.err" << true << 1 << 4 << "[mplex] MUX STATUS: Frame data under-runs detected!";
  QTest::newRow("too large")
      << "hr_133.err" << true << 1 << 0
      << "[mplex] Illegal VCD still: larger than maximum permitted by its buffering parameters! "
         "(Please increase the Mpeg Size [Quality])";
  QTest::newRow("unknown option is plain text") << "t5h_hackbug.err" << false << 0 << 0 << "";
  QTest::newRow("truncated JPEG") << "trunc.err" << false << 0 << 0 << "";
}

void TstStillCommands::toolLines() {
  QFETCH(QString, fixture);
  QFETCH(bool, mplex);
  QFETCH(int, errors);
  QFETCH(int, warnings);
  QFETCH(QString, firstError);
  QFile file(TestDataPath(QStringLiteral("stills/mjpegtools/") + fixture));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QStringList errorTexts;
  int warningCount = 0, informationCount = 0;
  // A fixture ending in a newline yields a last empty piece, so every row also classifies a blank
  // line.
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const TStillLine line = ClassifyStillLine(QString::fromUtf8(raw), mplex);
    // Blank input must give empty text, and no classified text may keep two spaces in a row.
    if (raw.trimmed().isEmpty()) QVERIFY(line.Text.isEmpty());
    QVERIFY(!line.Text.contains(QStringLiteral("  ")));
    if (line.Kind == TStillLine::TKind::Error) errorTexts << line.Text;
    if (line.Kind == TStillLine::TKind::Warning) ++warningCount;
    if (line.Kind == TStillLine::TKind::Information) {
      ++informationCount;
      // Information text must have lost its "INFO" prefix. More than five such lines per fixture
      // means a classifier that drops everything fails.
      QVERIFY(!line.Text.startsWith(QStringLiteral("INFO")));
    }
  }
  QCOMPARE(errorTexts.size(), errors);
  QCOMPARE(warningCount, warnings);
  QVERIFY(informationCount > 5);
  // Only the first error's text is compared. Rows without errors never compare their empty
  // firstError.
  if (errors > 0) QCOMPARE(errorTexts.first(), firstError);
}

QTEST_GUILESS_MAIN(TstStillCommands)
#include "tst_stillcommands.moc"
