// Chapter lists from other tools: the plain list, ChapterXtractor, SmartRipper (times and
// frames), dropped files, and the import dialog's offsets.
#include <QTemporaryDir>
#include <QtTest>

#include "chapters/ChapterImport.h"

using namespace ChapterImport;

class TestChapterImport : public QObject {
  Q_OBJECT

 private slots:
  void plainList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<int>("problem");
    const int none = int(ParseProblem::None);
    const int invalid = int(ParseProblem::InvalidLines);
    QTest::newRow("own copy, CR LF")
        << "0:00:00.000\r\n0:01:00.000\r\n0:02:30.500\r\n"
        << QStringList{"0:00:00.000", "0:01:00.000", "0:02:30.500"} << none;
    // Four fields read as hours, minutes, seconds and hundredths, so 12 becomes 120 ms.
    QTest::newRow("TMPGEnc frames form") << "01:02:03:12" << QStringList{"1:02:03.120"} << none;
    QTest::newRow("milliseconds form") << "00:00:10.500" << QStringList{"0:00:10.500"} << none;
    // Comma form: two fields are minutes and seconds, and the part after the comma is hundredths,
    // so 04 becomes 40 ms. The long form adds hours and a line end.
    QTest::newRow("Vegas short") << "02:30,04" << QStringList{"0:02:30.040"} << none;
    QTest::newRow("Vegas long") << "00:02:30,04\n" << QStringList{"0:02:30.040"} << none;
    // Two digits after the dot are refused in a plain list, although SmartRipper time sections
    // accept them.
    QTest::newRow("SmartRipper form refused") << "00:01:02.50" << QStringList{} << invalid;
    // Whitespace around a time and lines of only whitespace are skipped without counting as
    // invalid.
    QTest::newRow("blank lines and blanks") << "\n   0:00:05.000  \n\n\t\n"
                                            << QStringList{"0:00:05.000"} << none;
    // A text line, a letter in a digit field and 12:00:00:00 are each rejected. The valid lines
    // are still returned, together with InvalidLines.
    QTest::newRow("malformed lines kept out")
        << "0:00:05.000\nChapter 1\n0:0a:00.000\n12:00:00:00\n0:00:09.000"
        << QStringList{"0:00:05.000", "0:00:09.000"} << invalid;
    // Order is kept and duplicates stay; a lone CR also ends a line.
    QTest::newRow("duplicates and disorder pass")
        << "0:00:09.000\r0:00:05.000\r0:00:09.000"
        << QStringList{"0:00:09.000", "0:00:05.000", "0:00:09.000"} << none;
    // Empty text gives an empty list and no problem.
    QTest::newRow("nothing") << "" << QStringList{} << none;
  }
  void plainList() {
    QFETCH(QString, text);
    QFETCH(QStringList, times);
    QFETCH(int, problem);
    const TParse parse = ParsePlainList(text);
    QCOMPARE(parse.Times, times);
    QCOMPARE(int(parse.Problem), problem);
  }

  void chapterXtractor_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("times");
    // The header line is skipped. Blanks around a line are allowed and the word Chapter matches in
    // any case. The last field is hundredths, so 25 becomes 250 ms.
    QTest::newRow("raw data") << QStringList{"Title 1, 4 chapters", "Chapter 01 = 00:00:00:00",
                                             "Chapter 02 = 00:05:10:25",
                                             "  Chapter 03 = 00:10:00:50  ",
                                             "CHAPTER 04 = 01:00:00:00"}
                              << QStringList{"0:00:00.000", "0:05:10.250", "0:10:00.500",
                                             "1:00:00.000"};
    // Only the four-field colon form counts, and = needs a blank on each side; every other line
    // gives nothing.
    QTest::newRow("milliseconds form ignored")
        << QStringList{"Chapter 02 = 00:05:10.250"} << QStringList{};
    QTest::newRow("no blank around =") << QStringList{"Chapter 02=00:05:10:25"} << QStringList{};
    QTest::newRow("other lines") << QStringList{"", "=", "Chapter = ", "Chapter 9 = x"}
                                 << QStringList{};
  }
  void chapterXtractor() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, times);
    QCOMPARE(ParseChapterXtractor(lines), times);
  }

  void smartRipper_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<int>("problem");
    const int none = int(ParseProblem::None);
    // Only lines after the Chap#=Frame# header count, and any other line such as end closes the
    // section. Frame 0 gives no time. At PAL's 25 fps, frame 3750 is 150 s.
    QTest::newRow("PAL frames")
        << "Movie info\nTV system: PAL\nChap#=Frame#\nChapter 1=0\nChapter 2=3750\nChapter 3=7500\n"
           "end\nChapter 4=9000"
        << false << QStringList{"0:02:30.000", "0:05:00.000"} << none;
    // NTSC frames run at 30000/1001 fps: 1800 frames is 60.06 s and 30 frames is 1.001 s. Times
    // keep the file's order.
    QTest::newRow("NTSC frames") << "TV system: NTSC\nChap#=Frame#\nChapter 1=1800\nChapter 2=30"
                                 << false << QStringList{"0:01:00.060", "0:00:01.001"} << none;
    // A line naming both systems counts as NTSC.
    QTest::newRow("PAL and NTSC on one line: NTSC")
        << "TV system: PAL/NTSC\nChap#=Frame#\nChapter 2=1800" << false
        << QStringList{"0:01:00.060"} << none;
    // When several TV system lines appear, the later one decides, so 25 frames is 1 s at PAL.
    QTest::newRow("later TV system line wins") << "TV system: NTSC\nTV system: PAL\nChap#=Frame#\n"
                                                  "Chapter 2=25"
                                               << false << QStringList{"0:00:01.000"} << none;
    // Time sections take two decimals. break closes the section, so chapter 3 is skipped until a
    // new header. 00:03:00:10, with a colon, is not a time.
    QTest::newRow("time sections")
        << "Chap#=Time\nChapter 1=00:00:00.00\nChapter 2=00:01:02.50\nbreak\nChapter "
           "3=00:02:00.00\n"
           "Chap#=Time\nChapter 4=00:03:00.10\nChapter 5=00:03:00:10"
        << false << QStringList{"0:00:00.000", "0:01:02.500", "0:03:00.100"} << none;
    // Without a usable TV system a frame section gives nothing. A clipboard paste reports why,
    // while a file parse stays silent.
    QTest::newRow("no TV system, clipboard")
        << "Chap#=Frame#\nChapter 2=3750" << false << QStringList{}
        << int(ParseProblem::TvSystemNotFound);
    QTest::newRow("unknown TV system, clipboard")
        << "TV system: SECAM\nChap#=Frame#\nChapter 2=3750" << false << QStringList{}
        << int(ParseProblem::UnknownTvSystem);
    QTest::newRow("no TV system, file: silent")
        << "Chap#=Frame#\nChapter 2=3750" << true << QStringList{} << none;
    // Letters, a negative number and a count too large for an integer are skipped; the rest of the
    // section still counts.
    QTest::newRow("malformed frames")
        << "TV system: PAL\nChap#=Frame#\nChapter 2=abc\nChapter 3=-25\n"
           "Chapter 4=99999999999999999999\nChapter 5=25"
        << false << QStringList{"0:00:01.000"} << none;
    // 900000 frames at 25 fps is exactly 36000 s, ten hours, and that is already dropped.
    QTest::newRow("frames past ten hours dropped")
        << "TV system: PAL\nChap#=Frame#\nChapter 2=900000\nChapter 3=25" << false
        << QStringList{"0:00:01.000"} << none;
  }
  void smartRipper() {
    QFETCH(QString, text);
    QFETCH(bool, fromFile);
    QFETCH(QStringList, times);
    QFETCH(int, problem);
    // The text is split into lines first; the parser itself works on lines.
    const TParse parse = ParseSmartRipper(SplitLines(text), fromFile);
    QCOMPARE(parse.Times, times);
    QCOMPARE(int(parse.Problem), problem);
  }

  void droppedFile() {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
    write("xtractor.txt", "Chapter 01 = 00:00:00:00\r\nChapter 02 = 00:05:10:25\r\n");
    write("ripper.txt", "TV system: PAL\r\nChap#=Frame#\r\nChapter 2=250\r\n");
    write("ripper-nosystem.txt", "Chap#=Frame#\r\nChapter 2=250\r\n");
    // One call reads either format, here with CR LF line ends.
    QCOMPARE(ParseDroppedFile(dir.filePath("xtractor.txt")),
             (QStringList{"0:00:00.000", "0:05:10.250"}));
    // 250 PAL frames is 10 s.
    QCOMPARE(ParseDroppedFile(dir.filePath("ripper.txt")), QStringList{"0:00:10.000"});
    // A dropped file without a TV system behaves like the silent file case in smartRipper.
    QCOMPARE(ParseDroppedFile(dir.filePath("ripper-nosystem.txt")), QStringList{});
    // A missing file, a directory and an endless device all give an empty list.
    QCOMPARE(ParseDroppedFile(dir.filePath("missing.txt")), QStringList{});
    QCOMPARE(ParseDroppedFile(dir.path()), QStringList{});
    QCOMPARE(ParseDroppedFile(QStringLiteral("/dev/zero")), QStringList{});
  }

  void offsets_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");  // empty: the end box is not ticked
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("endDropped");
    const QStringList three{"0:09:00.000", "0:01:00.000", "0:05:00.000"};
    // Even without offsets, the times come back sorted.
    QTest::newRow("no offsets") << three << "0:00:00.000"
                                << "" << QStringList{"0:01:00.000", "0:05:00.000", "0:09:00.000"}
                                << false;
    // The start offset is subtracted from each time, and times before the start or after the end
    // go. The 5:00 chapter becomes 0:00:00.000 and 9:00 is dropped.
    QTest::newRow("start and end") << three << "0:05:00.000"
                                   << "0:08:00.000" << QStringList{"0:00:00.000"} << false;
    // A start equal to a chapter turns that chapter into 0:00:00.000; 5:00 and 9:00 move down by
    // one minute.
    QTest::newRow("start on a chapter")
        << three << "0:01:00.000"
        << "" << QStringList{"0:00:00.000", "0:04:00.000", "0:08:00.000"} << false;
    // An end before the start is ignored and reported through EndDropped, leaving the start-only
    // result.
    QTest::newRow("end before start dropped")
        << three << "0:05:00.000"
        << "0:01:00.000" << QStringList{"0:00:00.000", "0:04:00.000"} << true;
    // Of the line x, a copy with a trailing blank, a duplicate and a ten-hour time, only one
    // 0:01:00.000 stays.
    QTest::newRow("duplicates and invalid lines")
        << QStringList{"0:01:00.000", "x", "0:01:00.000 ", "10:00:00.000"} << "0:00:00.000"
        << "" << QStringList{"0:01:00.000"} << false;
  }
  void offsets() {
    QFETCH(QStringList, before);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, after);
    QFETCH(bool, endDropped);
    const std::optional<qint64> endMs =
        end.isEmpty() ? std::nullopt : std::optional<qint64>(TimeTextToMsForTest(end));
    const TOffsetResult r = ApplyOffsets(before, TimeTextToMsForTest(start), endMs);
    QCOMPARE(r.Times, after);
    QCOMPARE(r.EndDropped, endDropped);
  }

 private:
  // Reads fixed positions of H:MM:SS.mmm with a one-digit hour. For example, 0:05:00.000 gives
  // ((0*60+5)*60+0)*1000 = 300000 ms. Other layouts are not handled.
  static qint64 TimeTextToMsForTest(const QString& t) {
    return ((t.mid(0, 1).toLongLong() * 60 + t.mid(2, 2).toLongLong()) * 60 +
            t.mid(5, 2).toLongLong()) *
               1000 +
           t.mid(8, 3).toLongLong();
  }
};

QTEST_GUILESS_MAIN(TestChapterImport)
#include "tst_chapterimport.moc"
