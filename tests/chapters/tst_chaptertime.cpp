// Chapter time texts, frame numbers and the foreign time forms pasted into a time field.
#include <QtTest>

#include "chapters/ChapterTime.h"

using namespace ChapterTime;

// Data-driven Qt Test cases: each slot ending in _data fills a table, and QtTest runs the slot of
// the same name once per row, reading the columns with QFETCH.
class TestChapterTime : public QObject {
  Q_OBJECT

 private slots:
  // A time text is exactly H:MM:SS.mmm with a one-digit hour. TimeTextToMs still reads what it can
  // from a text that IsTimeText rejects: a half-typed or signed field counts as 0, "0:01" gives
  // one minute, and "10:00:00.000" keeps only the first hour digit. Seconds above 59 are accepted.
  // Worked: 1:02:03.450 is 3600000 + 2*60000 + 3*1000 + 450 = 3723450.
  void timeTextToMs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("start") << "0:00:00.000" << true << qint64(0);
    QTest::newRow("every field") << "1:02:03.450" << true << qint64(3723450);
    QTest::newRow("last") << "9:59:59.999" << true << qint64(35999999);
    QTest::newRow("75 seconds is valid") << "0:00:75.000" << true << qint64(75000);
    QTest::newRow("blank field of the mask") << " :  :  .   " << false << qint64(0);
    QTest::newRow("half typed minutes") << "0:1 :05.000" << false << qint64(5000);
    QTest::newRow("too short") << "0:01" << false << qint64(60000);
    QTest::newRow("two-digit hour: its first digit") << "10:00:00.000" << false << qint64(3600000);
    QTest::newRow("sign in a field") << "0:-1:00.000" << false << qint64(0);
    QTest::newRow("wrong separator") << "0-00:10.000" << false << qint64(10000);
    QTest::newRow("empty") << "" << false << qint64(0);
  }
  void timeTextToMs() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, ms);
    // Validity and value are checked apart, because a value comes out even for an invalid text.
    QCOMPARE(IsTimeText(text), valid);
    QCOMPARE(TimeTextToMs(text), ms);
  }

  // A negative count prints as zero. Ten hours prints a two-digit hour that IsTimeText refuses, so
  // the round trip below skips that row.
  void msToTimeText_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0:00:00.000";
    QTest::newRow("ms") << qint64(1001) << "0:00:01.001";
    QTest::newRow("hour") << qint64(3723450) << "1:02:03.450";
    QTest::newRow("negative counts 0") << qint64(-5) << "0:00:00.000";
    QTest::newRow("ten hours: not a time text") << qint64(36000000) << "10:00:00.000";
  }
  void msToTimeText() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(MsToTimeText(ms), text);
    // The round trip runs only on valid texts and compares against the clamped value, since -5
    // comes back as 0.
    if (IsTimeText(text)) QCOMPARE(TimeTextToMs(text), ms < 0 ? 0 : ms);
  }

  // The fraction is read as milliseconds from its first three digits, padded on the right: "12.05"
  // is 12050 ms, "12.5" is 12500 ms, and "12.0509" drops the 9. An unreadable number gives zero,
  // an unreadable fraction keeps the whole seconds, and 3723.450 s becomes 1:02:03.450.
  void secondsText_data() {
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("duration text") << "3723.450"
                                   << "1:02:03.450";
    QTest::newRow("whole") << "75"
                           << "0:01:15.000";
    QTest::newRow("two decimals are hundredths") << "12.05"
                                                 << "0:00:12.050";
    QTest::newRow("one decimal") << "12.5"
                                 << "0:00:12.500";
    QTest::newRow("more decimals are cut") << "12.0509"
                                           << "0:00:12.050";
    QTest::newRow("unreadable") << "?"
                                << "0:00:00.000";
    QTest::newRow("unreadable fraction") << "3.x"
                                         << "0:00:03.000";
    // A number too big to convert gives the same text as zero milliseconds.
    QTest::newRow("huge") << "99999999999999999999" << MsToTimeText(0);
  }
  void secondsText() {
    QFETCH(QString, seconds);
    QFETCH(QString, text);
    QCOMPARE(SecondsTextToTimeText(seconds), text);
  }

  // ms is frames * 1000 / rate, rounded half to even. The NTSC and film rows show the 1000/1001
  // rates: 30 NTSC frames or 24 film frames last 1001 ms. One film frame is 41.708 ms and rounds
  // to 42, and 1000 film frames are 41708.3 ms and round to 41708. At rate 2000 a frame is 0.5 ms,
  // so 1 frame rounds down to 0 and 3 frames (1.5 ms) round up to 2. Empty or non-numeric frames,
  // a zero rate and a NaN rate all give 0.
  void framesToMs_data() {
    QTest::addColumn<QString>("frames");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("time");
    QTest::newRow("PAL 250") << "250" << PalRate << qint64(10000) << "0:00:10.000";
    QTest::newRow("PAL 3750") << "3750" << PalRate << qint64(150000) << "0:02:30.000";
    QTest::newRow("PAL 1 frame") << "1" << PalRate << qint64(40) << "0:00:00.040";
    QTest::newRow("NTSC 30") << "30" << NtscRate << qint64(1001) << "0:00:01.001";
    QTest::newRow("NTSC 1800") << "1800" << NtscRate << qint64(60060) << "0:01:00.060";
    QTest::newRow("NTSC 1 frame") << "1" << NtscRate << qint64(33) << "0:00:00.033";
    QTest::newRow("film 24") << "24" << FilmRate << qint64(1001) << "0:00:01.001";
    QTest::newRow("film 1 frame") << "1" << FilmRate << qint64(42) << "0:00:00.042";
    QTest::newRow("film 1000") << "1000" << FilmRate << qint64(41708) << "0:00:41.708";
    QTest::newRow("half to even down") << "1" << 2000.0 << qint64(0) << "0:00:00.000";
    QTest::newRow("half to even up") << "3" << 2000.0 << qint64(2) << "0:00:00.002";
    QTest::newRow("blanks trimmed") << " 25 " << PalRate << qint64(1000) << "0:00:01.000";
    QTest::newRow("empty") << "" << PalRate << qint64(0) << "0:00:00.000";
    QTest::newRow("not a number") << "12a" << PalRate << qint64(0) << "0:00:00.000";
    QTest::newRow("rate 0") << "250" << 0.0 << qint64(0) << "0:00:00.000";
    QTest::newRow("rate NaN") << "250" << qQNaN() << qint64(0) << "0:00:00.000";
  }
  void framesToMs() {
    QFETCH(QString, frames);
    QFETCH(double, rate);
    QFETCH(qint64, ms);
    QFETCH(QString, time);
    QCOMPARE(FramesToMs(frames, rate), ms);
    QCOMPARE(MsToTimeText(FramesToMs(frames, rate)), time);
  }

  // Every frame number of an hour goes to a time and back to the same frame at the three rates.
  void framesRoundTrip() {
    for (double rate : {FilmRate, PalRate, NtscRate}) {
      // The bound truncates for fractional rates, e.g. 29.97 * 3600 gives 107892 frames. Stepping
      // by 7 samples frames across the whole hour.
      for (qint64 frame = 0; frame < qint64(rate * 3600); frame += 7) {
        // MsToFrames has to undo the millisecond rounding, which moves a time by at most half a
        // millisecond, far less than half a frame at any of these rates.
        const qint64 ms = FramesToMs(QString::number(frame), rate);
        QVERIFY2(MsToFrames(ms, rate) == frame,
                 qPrintable(QStringLiteral("rate %1 frame %2").arg(rate).arg(frame)));
      }
    }
  }

  // A fourth colon field, or two decimals, is read as hundredths, so 12 becomes 120 ms and 04
  // becomes 040. A two-digit hour above 9 does not fit the one-digit hour, and a text with a
  // letter or a blank matches no form. Those texts and the time text itself are detected as None
  // and come back unchanged.
  void foreignForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("rewritten");
    QTest::newRow("HH:MM:SS:hh") << "01:02:03:12" << int(ForeignForm::ColonHundredths)
                                 << "1:02:03.120";
    QTest::newRow("HH:MM:SS.mmm") << "00:00:10.500" << int(ForeignForm::DotMilliseconds)
                                  << "0:00:10.500";
    QTest::newRow("HH:MM:SS.hh") << "00:01:02.50" << int(ForeignForm::DotHundredths)
                                 << "0:01:02.500";
    QTest::newRow("MM:SS,hh") << "02:30,04" << int(ForeignForm::ShortCommaHundredths)
                              << "0:02:30.040";
    QTest::newRow("HH:MM:SS,hh") << "00:02:30,04" << int(ForeignForm::CommaHundredths)
                                 << "0:02:30.040";
    QTest::newRow("paste example")
        << "00:01:02:45" << int(ForeignForm::ColonHundredths) << "0:01:02.450";
    QTest::newRow("time text itself") << "0:01:02.450" << int(ForeignForm::None) << "0:01:02.450";
    QTest::newRow("hour 12 would lose its ten")
        << "12:00:00:00" << int(ForeignForm::None) << "12:00:00:00";
    QTest::newRow("letter") << "00:0a:00:00" << int(ForeignForm::None) << "00:0a:00:00";
    QTest::newRow("blank") << "00:00 00:00" << int(ForeignForm::None) << "00:00 00:00";
    QTest::newRow("empty") << "" << int(ForeignForm::None) << "";
  }
  void foreignForms() {
    QFETCH(QString, text);
    QFETCH(int, form);
    QFETCH(QString, rewritten);
    QCOMPARE(int(DetectForm(text)), form);
    QCOMPARE(NormalizePastedTime(text), rewritten);
    // Rewriting in a form the text is not in changes nothing.
    for (ForeignForm other :
         {ForeignForm::ColonHundredths, ForeignForm::DotMilliseconds, ForeignForm::DotHundredths,
          ForeignForm::ShortCommaHundredths, ForeignForm::CommaHundredths})
      if (int(other) != form) QCOMPARE(Rewrite(text, other), text);
  }

  // A tens digit above 5 in the minutes or seconds is replaced by 0, so 75 minutes become 05.
  // LastRepaired is the index of the last character changed: 2 for the minutes' tens, 5 for the
  // seconds' tens, or -1 when nothing changed. A text too short to hold seconds still has its
  // minutes' tens repaired.
  void tensRepair_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<int>("last");
    QTest::newRow("fine") << "0:59:59.999"
                          << "0:59:59.999" << -1;
    QTest::newRow("minutes 7x") << "0:75:00.000"
                                << "0:05:00.000" << 2;
    QTest::newRow("seconds 9x") << "0:00:90.000"
                                << "0:00:00.000" << 5;
    QTest::newRow("both") << "0:66:66.000"
                          << "0:06:06.000" << 5;
    QTest::newRow("short text") << "0:8"
                                << "0:0" << 2;
  }
  void tensRepair() {
    QFETCH(QString, typed);
    QFETCH(QString, repaired);
    QFETCH(int, last);
    const TTensRepair r = RepairTens(typed);
    QCOMPARE(r.Text, repaired);
    QCOMPARE(r.LastRepaired, last);
  }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestChapterTime)
#include "tst_chaptertime.moc"
