// corvida-cli chapters and pbc on a real project: chapters given as times, every N seconds,
// N equidistant and from a chapter file; refusals; the PBC table; the authored disc's entries.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"

namespace {

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

// Starts the program and waits up to 30 s for it to start and 10 minutes for it to finish. If
// either wait runs out, the default TRun comes back with Code -1 and no output; a crash also gives
// -1, but its output is still read.
TRun Run(const QString& program, const QStringList& args) {
  TRun run;
  QProcess process;
  process.start(program, args);
  if (!process.waitForStarted(30000) || !process.waitForFinished(600000)) return run;
  run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// CORVIDA_CLI_PATH is a string literal macro holding the command-line tool's path. The child
// inherits this process's environment, including the XDG_CONFIG_HOME set in initTestCase.
TRun Cli(const QStringList& args) { return Run(QStringLiteral(CORVIDA_CLI_PATH), args); }

// The first column of every output line (the chapter times).
QStringList FirstColumn(const QString& out) {
  // Takes the text before the first space, so "0:00:02.000 x" gives "0:00:02.000"; empty lines,
  // such as the one after a trailing newline, add nothing.
  QStringList column;
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    column << line.section(QLatin1Char(' '), 0, 0);
  return column;
}

// The row of one selection in the pbc table, as its columns.
QStringList PbcRow(const QString& table, const QString& selection) {
  // The selection must be followed by a space, so a longer name that only begins with it does not
  // match. Columns are split on two or more blanks so a single space inside a column stays; no
  // match gives an empty list, which fails the size check in pbcAndDisc.
  for (const QString& line : table.split(QLatin1Char('\n')))
    if (line.startsWith(selection + QLatin1Char(' ')))
      return line.split(QRegularExpression(QStringLiteral("\\s{2,}")));
  return {};
}

}  // namespace

// Every slot works on the one project made in initTestCase, and data rows run in order, so later
// rows depend on what earlier ones saved.
class TestChaptersCli : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_project;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    m_project = m_dir.filePath(QStringLiteral("p.cpj"));
    // Items in order: 1 is the 12 s sequence, 2 the still, 3 the 6 s sequence; numeric item
    // arguments below refer to this order.
    const TRun made = Cli({"new", "-t", "vcd20", "-s", "pal", "--pbc", "-o", m_project,
                           TestMediaPath("pal_vcd_12s.mpg"), TestMediaPath("still_vcd_352.mpg"),
                           TestMediaPath("pal_vcd_6s.mpg")});
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    // One time inside the 12 s clip and one past its end, for the refused import row.
    QFile past(m_dir.filePath(QStringLiteral("past.txt")));
    QVERIFY(past.open(QIODevice::WriteOnly));
    past.write("0:00:02.000\n0:00:30.000\n");
  }

  // Each way of giving chapters; the listing is what the project file holds afterwards.
  void ways_data() {
    // code is the expected exit status; entries -1 skips the listing check; an empty error skips
    // the stderr check.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("error");
    QTest::newRow("list only") << QStringList{"1"} << 0 << 1 << "";
    // All or nothing: one time refused leaves the project as it was.
    QTest::newRow("times in three forms, one past the end")
        << QStringList{"1",     "--add",       "2",     "--add",      "00:00:04:00",
                       "--add", "0:00:07.000", "--add", "0:00:13.000"}
        << 1 << -1 << "0:00:13.000 - Value bigger than the MPEG duration";
    QTest::newRow("imported times, one past the end")
        << QStringList{"1", "--import", m_dir.filePath(QStringLiteral("past.txt"))} << 1 << -1
        << "the project was not changed: 1 of 2 times were refused";
    // Four entries: the start at 0 plus 2 s, 4 s and 7 s.
    QTest::newRow("times in three forms")
        << QStringList{"1", "--add", "2", "--add", "00:00:04:00", "--add", "0:00:07.000"} << 0 << 4
        << "";
    // 2 s and 4.0 s equal entries already saved by the row above, so the count stays 4.
    QTest::newRow("same times again: nothing new")
        << QStringList{"1", "--add", "2", "--add", "4.0"} << 0 << 4 << "";
    // Clearing keeps only the start; every 3 s on 12 s is expected to give four entries in all.
    QTest::newRow("every 3 s after clear")
        << QStringList{"1", "--clear", "--every", "3"} << 0 << 4 << "";
    // The item is picked by file name; four chapters plus the start give 5.
    QTest::newRow("4 equidistant by file name")
        << QStringList{"pal_vcd_12s.mpg", "--clear", "--count", "4"} << 0 << 5 << "";
    QTest::newRow("every 0.01 s: too many")
        << QStringList{"1", "--every", "0.01"} << 1 << -1 << "Too many chapters will be created";
    QTest::newRow("a still has no chapters")
        << QStringList{"2", "--add", "1"} << 1 << -1 << "is no sequence";
    QTest::newRow("no such item") << QStringList{"9"} << 1 << -1 << "has no item";
    // Bad arguments exit with 2, while refusals of valid requests exit with 1.
    QTest::newRow("not a time") << QStringList{"1", "--add", "soon"} << 2 << -1 << "is no time";
    QTest::newRow("two ways") << QStringList{"1", "--every", "2", "--count", "2"} << 2 << -1
                              << "give one of";
  }
  void ways() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(int, entries);
    QFETCH(QString, error);
    QFile file(m_project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes are kept so a refused run can be checked for leaving the project untouched,
    // byte for byte.
    const QByteArray before = file.readAll();
    file.close();
    const TRun run = Cli(QStringList{"chapters", m_project} + args);
    QVERIFY2(run.Code == code, qPrintable(run.Err));
    if (code != 0) {
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), before);
    }
    if (!error.isEmpty()) QVERIFY2(run.Err.contains(error), qPrintable(run.Err));
    if (entries >= 0) {
      const QStringList times = FirstColumn(run.Out);
      QCOMPARE(times.size(), entries);
      // The start always lists first; std::is_sorted compares strings, which works because every
      // time has the same h:mm:ss.mmm width.
      QCOMPARE(times.first(), QStringLiteral("0:00:00.000"));
      QVERIFY(std::is_sorted(times.begin(), times.end()));
      // The listing after the run is what was saved.
      QCOMPARE(FirstColumn(Cli({"chapters", m_project, args.first()}).Out), times);
    }
  }

  void importFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("entries");
    QTest::newRow("ChapterXtractor") << QByteArray(
                                            "Chapter 01 = 00:00:00:00\r\nChapter 02 = "
                                            "00:00:02:00\r\nChapter 03 = 00:00:04:50\r\n")
                                     << 3;
    // SmartRipper counts frames: with PAL at 25 fps, frame 100 is 4 s, below the 6 s clip length.
    QTest::newRow("SmartRipper frames")
        << QByteArray("TV system: PAL\nChap#=Frame#\nChapter 1=0\nChapter 2=100\n") << 2;
    // The bad line is skipped and the run still exits 0: the start plus two good times make 3.
    QTest::newRow("plain list with a bad line")
        << QByteArray("0:00:02.000\nnot a time\n00:00:04.500\n") << 3;
  }
  void importFiles() {
    QFETCH(QByteArray, content);
    QFETCH(int, entries);
    const QString file = m_dir.filePath(QStringLiteral("chapters.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    // Item 3 is cleared on every row so the counts do not add up across rows.
    const TRun run = Cli({"chapters", m_project, "3", "--clear", "--import", file});
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    QCOMPARE(FirstColumn(run.Out).size(), entries);
  }

  // The PBC table shows the derived links; authored, the disc holds the same entries.
  void pbcAndDisc() {
    // Item 1 becomes the start plus a chapter at 5 s and item 3 only its start, which fixes the
    // rows looked up below.
    QCOMPARE(Cli({"chapters", m_project, "1", "--clear", "--add", "5"}).Code, 0);
    QCOMPARE(Cli({"chapters", m_project, "3", "--clear"}).Code, 0);
    const TRun pbc = Cli({"pbc", m_project});
    QVERIFY2(pbc.Code == 0, qPrintable(pbc.Err));
    const QStringList start = PbcRow(pbc.Out, "Sequence-0001-01");
    const QStringList chapter = PbcRow(pbc.Out, "Chapter-0001-02");
    const QStringList still = PbcRow(pbc.Out, "Segment-0002");
    QVERIFY2(start.size() >= 9 && chapter.size() >= 9 && still.size() >= 9, qPrintable(pbc.Out));
    // columns: selection time play wait timeout prev next return default keys
    QCOMPARE(start.mid(4, 3), (QStringList{"Segment-0002*", "end*", "Chapter-0001-02*"}));
    QCOMPARE(chapter.mid(4, 3),
             (QStringList{"Segment-0002*", "Sequence-0001-01*", "Segment-0002*"}));
    QCOMPARE(still.mid(4, 3),
             (QStringList{"Sequence-0003-01*", "Sequence-0001-01*", "Sequence-0003-01*"}));

    const QString base = m_dir.filePath(QStringLiteral("disc"));
    const TRun author = Cli({"author", m_project, "-o", base});
    QVERIFY2(author.Code == 0, qPrintable(author.Err + author.Out));
    // vcd-info reads the authored image through its cue file; each ENTRY line gives the track its
    // entry point lies on.
    const TRun info = Run("vcd-info", {"-B", "--cue-file=" + base + ".cue"});
    QCOMPARE(info.Code, 0);
    static const QRegularExpression entry(QStringLiteral("ENTRY\\[\\d+\\]: track#\\s*(\\d+)"));
    QStringList tracks;
    for (auto m = entry.globalMatch(info.Out); m.hasNext();) tracks << m.next().captured(1);
    // Both entries of the first sequence are on track 1 and the third item's start is on track 2;
    // the still adds no entry.
    QCOMPARE(tracks, (QStringList{"1", "1", "2"}));
    // The listing names the PSD, so the playback control was written to the disc.
    QVERIFY(info.Out.contains(QLatin1String("PSD")));
  }
};

QTEST_GUILESS_MAIN(TestChaptersCli)
#include "tst_chapters_cli.moc"
