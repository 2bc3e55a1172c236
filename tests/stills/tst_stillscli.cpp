/*
 * Runs the built CLI's stills command as a separate process on real pictures and checks what it
 * does. The checks cover its exit code, its standard output of one still path per line, its
 * messages on standard error and the files it leaves. Cli puts "stills" before each argument list
 * and gathers the results in a TRun. Each test makes its pictures in its own QTemporaryDir. The
 * tests expect exit code 0 when stills are made, 1 for pictures or outputs that cannot be used,
 * and 2 for rejected arguments.
 */
#include <sys/resource.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "BigPng.h"

namespace {

struct TRun {
  int ExitCode = -1;
  QString Out, Err;
};

// Starts the CLI at the path fixed at build time and waits up to 180 seconds. It then reads both
// output channels whole as UTF-8.
TRun Cli(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(CORVIDA_CLI_PATH), QStringList{QStringLiteral("stills")} + args);
  process.waitForFinished(180000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

// corvida-cli stills from the outside: real pictures, the real mjpegtools.
class TstStillsCli : public QObject {
  Q_OBJECT

 private slots:
  void folderWithEveryOption();
  void sameNamesGetTheirOwnStills();
  void existingStillsNeedYes();
  void truncatedJpegIsNamed();
  void hugePicturesStayWithinMemory();
  void outputFolderIsMade();
  void refusals_data();
  void refusals();
};

void TstStillsCli::folderWithEveryOption() {
  QTemporaryDir dir;
  const QString pictures = dir.filePath(QStringLiteral("pictures"));
  const QString out = dir.filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(pictures + QStringLiteral("/sub")));
  QVERIFY(QDir().mkpath(out));
  QImage image(900, 600, QImage::Format_RGB32);
  image.fill(QColor(40, 160, 90));
  // The percent sign and quotes in these names must reach the still names unchanged.
  QVERIFY(image.save(pictures + QStringLiteral("/b 100%s.jpg")));
  QVERIFY(image.save(pictures + QStringLiteral("/a \"q\".png")));
  QVERIFY(image.save(pictures + QStringLiteral("/sub/c.jpg")));
  // A file that is no picture in the folder is passed over without failing the run.
  QFile text(pictures + QStringLiteral("/notes.txt"));
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("no picture");
  text.close();

  // Every option is given at once. The caption pattern is passed as plain text, and the CLI
  // expands it.
  const TRun run = Cli({"-t",
                        "svcd",
                        "-s",
                        "ntsc",
                        "--resolution",
                        "low",
                        "--quality",
                        "40",
                        "--crop",
                        "10",
                        "--aspect",
                        "16:9",
                        "--filter",
                        "lanczos",
                        "--anti-flicker",
                        "0.5",
                        "--background",
                        "#102030",
                        "--maximize",
                        "--caption",
                        "%n (%E) @Model",
                        "--jobs",
                        "2",
                        "-o",
                        out,
                        pictures});
  QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
  // In the folder's order, the sub-folder left out without --recursive.
  QCOMPARE(run.Out.split('\n', Qt::SkipEmptyParts),
           (QStringList{out + "/a \"q\".mpg", out + "/b 100%s.mpg"}));
  QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
           (QStringList{"a \"q\".mpg", "b 100%s.mpg"}));

  // --yes is needed because the first run's a and b stills already exist in out. --recursive adds
  // sub/c.jpg as the third still.
  const TRun recursive =
      Cli({"-t", "vcd", "-s", "pal", "--recursive", "--jobs", "1", "--yes", "-o", out, pictures});
  QVERIFY2(recursive.ExitCode == 0, qPrintable(recursive.Err));
  QCOMPARE(recursive.Out.split('\n', Qt::SkipEmptyParts).size(), 3);
  QVERIFY(QFileInfo(out + "/c.mpg").size() > 0);
}

void TstStillsCli::sameNamesGetTheirOwnStills() {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in"));
  const QString out = dir.filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(in + QStringLiteral("/sub")));
  QVERIFY(QDir().mkpath(out));
  const struct {
    const char* Name;
    QColor Colour;
  } pictures[] = {{"a.jpg", Qt::red},
                  {"sub/a.jpg", Qt::blue},
                  {"x.jpg", Qt::green},
                  {"x.png", Qt::yellow},
                  {"x_2.jpg", Qt::white}};
  for (const auto& p : pictures) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(p.Colour);
    QVERIFY(image.save(in + QLatin1Char('/') + QLatin1String(p.Name)));
  }
  // The same picture named twice is one picture.
  const TRun run = Cli({"-t", "vcd", "-s", "pal", "--resolution", "low", "--recursive", "--jobs",
                        "2", "-o", out, in, in + "/x.jpg"});
  // x.jpg is named on its own and also lies inside in, yet it counts as one picture.
  QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
  // Traced: the named x.jpg takes x.mpg, and in the folder a.jpg takes a.mpg. x.png skips x_2
  // because that is x_2.jpg's own name and takes x_3, x_2.jpg keeps x_2, and sub/a.jpg takes a_2.
  const QStringList made = run.Out.split('\n', Qt::SkipEmptyParts);
  // Files named come before folders; x.png would take x_2.mpg, which x_2.jpg's still is.
  QCOMPARE(made, (QStringList{out + "/x.mpg", out + "/a.mpg", out + "/x_3.mpg", out + "/x_2.mpg",
                              out + "/a_2.mpg"}));
  // Five stills, each of its own picture.
  QSet<QByteArray> contents;
  for (const QString& still : made) {
    QFile file(still);
    QVERIFY(file.open(QIODevice::ReadOnly));
    contents.insert(file.readAll());
  }
  // Each picture has its own fill colour, so five different contents show no still was written
  // twice or over another.
  QCOMPARE(contents.size(), 5);
}

void TstStillsCli::existingStillsNeedYes() {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in"));
  const QString out = dir.filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(in));
  QVERIFY(QDir().mkpath(out));
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(in + "/a.jpg"));
  auto writeFile = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  auto readFile = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  QVERIFY(writeFile(in + "/bad.jpg", "not a picture"));
  QVERIFY(writeFile(out + "/a.mpg", "previous a"));
  QVERIFY(writeFile(out + "/bad.mpg", "previous bad"));
  const QStringList args{"-t", "vcd", "-s", "pal", "-o", out, in + "/a.jpg", in + "/bad.jpg"};
  const QStringList files{"a.mpg", "bad.mpg"};

  // Without --yes (and no terminal to ask) nothing is touched.
  const TRun refused = Cli(args);
  // QProcess connects pipes rather than a terminal, so the CLI cannot ask. It exits 1 naming the
  // existing still and --yes.
  QCOMPARE(refused.ExitCode, 1);
  QVERIFY2(refused.Err.contains(out + "/a.mpg") && refused.Err.contains("--yes"),
           qPrintable(refused.Err));
  QCOMPARE(readFile(out + "/a.mpg"), QByteArray("previous a"));
  QCOMPARE(readFile(out + "/bad.mpg"), QByteArray("previous bad"));

  // With --yes: the still made replaces its file; the failed one leaves its file as it was.
  const TRun replaced = Cli(QStringList{"--yes"} + args);
  // Still exit 1, because bad.jpg fails, while a.jpg's still replaces its file.
  QCOMPARE(replaced.ExitCode, 1);
  QVERIFY2(replaced.Err.contains("Invalid picture file"), qPrintable(replaced.Err));
  QVERIFY(readFile(out + "/a.mpg").size() > 1000);
  QCOMPARE(readFile(out + "/bad.mpg"), QByteArray("previous bad"));
  // Hidden names are listed, so a temporary left beside the stills would show.
  QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
}

void TstStillsCli::truncatedJpegIsNamed() {
  QTemporaryDir dir;
  QImage image(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QVERIFY(image.save(&buffer, "JPEG", 90));
  const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
  QFile file(cut);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // Keeps the first fifth of the JPEG's bytes, so a 100,000-byte file leaves 20,000 and decodes
  // only in part.
  file.write(jpeg.left(jpeg.size() * 2 / 10));
  file.close();
  QVERIFY(image.save(dir.filePath(QStringLiteral("whole.jpg"))));
  const TRun run = Cli({"-t", "vcd", "-s", "pal", "--resolution", "low", "-o", dir.path(), cut,
                        dir.filePath(QStringLiteral("whole.jpg"))});
  // A cut picture still yields a still and exit 0. The warning names its path and appears exactly
  // once.
  QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
  // The still is made, and the picture that is not whole is named in a warning.
  QCOMPARE(run.Out.split('\n', Qt::SkipEmptyParts).size(), 2);
  QVERIFY2(run.Err.contains(QStringLiteral("warning: ") + cut) &&
               run.Err.contains(QStringLiteral("Corrupt picture")),
           qPrintable(run.Err));
  QCOMPARE(run.Err.count(QStringLiteral("Corrupt picture")), 1);
}

void TstStillsCli::hugePicturesStayWithinMemory() {
  QTemporaryDir dir;
  // A 16000 x 16000 picture in a small file is refused before it is decoded; two large ones
  // side by side are prepared one after the other.
  const QString huge = dir.filePath(QStringLiteral("huge.png"));
  QVERIFY(WriteBigPng(huge, 16000, 16000));
  QElapsedTimer clock;
  clock.start();
  const TRun refused = Cli({"-t", "vcd", "-s", "pal", "-o", dir.path(), huge});
  QCOMPARE(refused.ExitCode, 1);
  QVERIFY2(refused.Err.contains(QStringLiteral("too large: 16000 x 16000")),
           qPrintable(refused.Err));
  // Finishing within 10 seconds shows the size was read without decoding all 256 megapixels.
  QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
  QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("huge.mpg"))));

  for (const char* name : {"big1.png", "big2.png"})
    QVERIFY(WriteBigPng(dir.filePath(QLatin1String(name)), 9000, 9000));
  const TRun both = Cli({"-t", "vcd", "-s", "pal", "--resolution", "low", "--jobs", "2", "-o",
                         dir.path(), dir.filePath("big1.png"), dir.filePath("big2.png")});
  QVERIFY2(both.ExitCode == 0, qPrintable(both.Err));
  // RUSAGE_CHILDREN covers finished, waited-for children, and ru_maxrss is the largest peak among
  // them, in kilobytes on Linux. The bound of 1,024,000 KB (about 1000 MB) lies above one
  // picture's 650 MB but below two at once.
  rusage usage{};
  QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
  // Each 81-megapixel picture takes about 650 MB while it is prepared; both at once twice.
  QVERIFY2(usage.ru_maxrss < 1000 * 1024, qPrintable(QString::number(usage.ru_maxrss)));
}

void TstStillsCli::outputFolderIsMade() {
  QTemporaryDir dir;
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString picture = dir.filePath(QStringLiteral("a.jpg"));
  QVERIFY(image.save(picture));
  const QString out = dir.filePath(QStringLiteral("new/stills"));
  const TRun run = Cli({"-t", "vcd", "-s", "pal", "-o", out, picture});
  QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
  // Standard output holds only the one still path.
  QCOMPARE(run.Out.trimmed(), out + QStringLiteral("/a.mpg"));
  QVERIFY(QFileInfo(out + QStringLiteral("/a.mpg")).size() > 1000);
  QVERIFY2(run.Err.contains(QStringLiteral("Made the output folder")), qPrintable(run.Err));
  // A file where the folder should be is refused.
  const TRun file = Cli({"-t", "vcd", "-s", "pal", "-o", picture, picture});
  // Giving the picture itself as -o is refused with exit 1.
  QCOMPARE(file.ExitCode, 1);
  QVERIFY2(file.Err.contains(QStringLiteral("is not a folder")), qPrintable(file.Err));
  const TRun help = Cli({"--help"});
  // The help text must say the output folder is made when it does not exist.
  QVERIFY2(help.Out.contains(QStringLiteral("when it does not exist")), qPrintable(help.Out));
}

void TstStillsCli::refusals_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("message");
  // Exit 2 rows are rejected arguments, whose message names the option to fix. Exit 1 rows are
  // pictures that cannot be used.
  QTest::newRow("no type") << QStringList{"-s", "pal", "-o", "OUT", "IN"} << 2 << "-t vcd";
  QTest::newRow("quality") << QStringList{"-t",  "vcd", "-s",  "pal", "--quality",
                                          "101", "-o",  "OUT", "IN"}
                           << 2 << "--quality";
  QTest::newRow("jobs") << QStringList{"-t", "vcd", "-s", "pal", "--jobs", "0", "-o", "OUT", "IN"}
                        << 2 << "--jobs";
  QTest::newRow("colour") << QStringList{"-t",       "vcd", "-s",  "pal", "--background",
                                         "nocolour", "-o",  "OUT", "IN"}
                          << 2 << "--background";
  QTest::newRow("missing picture")
      << QStringList{"-t", "vcd", "-s", "pal", "-o", "OUT", "IN/none.jpg"} << 1 << "does not exist";
  QTest::newRow("not a picture") << QStringList{"-t", "vcd", "-s", "pal", "-o", "OUT", "IN/bad.jpg"}
                                 << 1 << "Invalid picture file";
}

void TstStillsCli::refusals() {
  QFETCH(QStringList, args);
  QFETCH(int, exitCode);
  QFETCH(QString, message);
  QTemporaryDir dir;
  QFile bad(dir.filePath(QStringLiteral("bad.jpg")));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  bad.write("text");
  bad.close();
  // OUT must be a whole argument and becomes the folder. IN is replaced inside an argument, so
  // "IN/none.jpg" names a file in that folder.
  for (QString& a : args) {
    if (a == QLatin1String("OUT")) a = dir.path();
    a.replace(QStringLiteral("IN"), dir.path());
  }
  const TRun run = Cli(args);
  QCOMPARE(run.ExitCode, exitCode);
  QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
  // Only bad.jpg remains, so a refused run wrote nothing into the folder.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"bad.jpg"});
}

QTEST_GUILESS_MAIN(TstStillsCli)
#include "tst_stillscli.moc"
