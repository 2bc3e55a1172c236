// The ways of creating chapters on a sequence: at a time (snapped to a possible entry point),
// every N milliseconds or frames, N equidistant, and the limits (duration, 99 chapters).
#include <QtTest>

#include "ChapterTestHelpers.h"
#include "chapters/ChapterCreation.h"
#include "chapters/ChapterTime.h"

using namespace ChapterCreation;

class TestChapterCreation : public QObject {
  Q_OBJECT

 private slots:
  void plans_data() {
    QTest::addColumn<QString>("kind");  // "every" or "equidistant"
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("problem");
    const int none = int(PlanProblem::None);
    QTest::newRow("every 10 s of 25 s")
        << "every" << qint64(10000) << qint64(25000) << QList<qint64>{10000, 20000} << none;
    // Times within the last 2 s are dropped: 20 s is 1.5 s before 21.5 s. Exactly 2 s before the
    // end is kept, as the next row shows.
    QTest::newRow("every 10 s of 21.5 s: not in the last 2 s")
        << "every" << qint64(10000) << qint64(21500) << QList<qint64>{10000} << none;
    QTest::newRow("every 10 s of exactly 22 s")
        << "every" << qint64(10000) << qint64(22000) << QList<qint64>{10000, 20000} << none;
    // An interval past the duration gives no times and the BeyondDuration problem.
    QTest::newRow("interval past the end") << "every" << qint64(30000) << qint64(25000)
                                           << QList<qint64>{} << int(PlanProblem::BeyondDuration);
    // Too many chapters refuses the plan as a whole: no times are returned, rather than a cut
    // list.
    QTest::newRow("100 would be too many") << "every" << qint64(1000) << qint64(100000)
                                           << QList<qint64>{} << int(PlanProblem::TooMany);
    QList<qint64> ninetyNine;
    for (int i = 1; i <= 97; ++i) ninetyNine << i * 1000;
    // With 99999 ms, 98000 lies only 1999 ms before the end. The margin keeps 1000 to 97000, which
    // is 97 times with no problem.
    QTest::newRow("99 accepted (2 s margin keeps 97)")
        << "every" << qint64(1000) << qint64(99999) << ninetyNine << none;
    // A zero interval and an unknown duration given as -1 both yield Nothing and an empty plan.
    QTest::newRow("interval 0") << "every" << qint64(0) << qint64(25000) << QList<qint64>{}
                                << int(PlanProblem::Nothing);
    QTest::newRow("unknown duration")
        << "every" << qint64(1000) << qint64(-1) << QList<qint64>{} << int(PlanProblem::Nothing);
    // N equidistant chapters split the duration into N+1 equal parts: 40 s divided by 4 gives 10,
    // 20 and 30 s.
    QTest::newRow("3 equidistant of 40 s") << "equidistant" << qint64(3) << qint64(40000)
                                           << QList<qint64>{10000, 20000, 30000} << none;
    // 3 s divided by 3 gives 1 s and 2 s. The 2 s time is only 1 s from the end, inside the
    // margin, so only 1 s stays.
    QTest::newRow("2 equidistant of 3 s: margin")
        << "equidistant" << qint64(2) << qint64(3000) << QList<qint64>{1000} << none;
  }
  void plans() {
    QFETCH(QString, kind);
    QFETCH(qint64, value);
    QFETCH(qint64, duration);
    QFETCH(QList<qint64>, times);
    QFETCH(int, problem);
    const TPlan plan = kind == QLatin1String("every") ? PlanEvery(value, duration)
                                                      : PlanEquidistant(int(value), duration);
    QCOMPARE(plan.TimesMs, times);
    QCOMPARE(int(plan.Problem), problem);
  }

  // Chapters land on the nearest possible entry point; times past the end, duplicates and a
  // sequence without entry points add nothing.
  void addAt() {
    TMpegFiles list;
    TMpegFile* a = AddAnalysedSequence(list, "a.mpg", 40.0, 500);
    // Entry points lie every 0.5 s, so 10120 ms snaps to 10000.
    QCOMPARE(AddAt(*a, 10120).Time, QStringLiteral("0:00:10.000"));
    QCOMPARE(AddAt(*a, 10250).Time, QStringLiteral("0:00:10.000"));  // tie goes to the earlier
    // 10260 is 240 ms from 10500 and 260 ms from 10000, so it snaps to 10.5 s.
    QCOMPARE(AddAt(*a, 10260).Time, QStringLiteral("0:00:10.500"));
    // 40001 ms is past the 40 s duration. The result reports the requested time unsnapped, and the
    // sequence is left unchanged.
    const TAddResult past = AddAt(*a, 40001);
    QCOMPARE(past.Outcome, AddOutcome::BeyondDuration);
    QCOMPARE(past.Time, QStringLiteral("0:00:40.001"));
    // Besides the two added chapters, the list holds the chapter at 0:00:00.000, and all are in
    // time order.
    QCOMPARE(EntryTimes(a), (QStringList{"0:00:00.000", "0:00:10.000", "0:00:10.500"}));

    TMpegFile* b = AddAnalysedSequence(list, "b.mpg", 40.0, 0);
    // Without helper entry points, the nearest one is the start. That is already a chapter, so
    // nothing is added and the count stays 1.
    const TAddResult snapped = AddAt(*b, 20000);
    QCOMPARE(snapped.Time, QStringLiteral("0:00:00.000"));
    QCOMPARE(b->EntryPoints()->Count(), 1);

    // Frame numbers at the sequence's frame rate.
    TMpegFile* ntsc = AddAnalysedSequence(list, "n.mpg", 60.0, 1001, "29.970030");
    QVERIFY(qAbs(SequenceFrameRate(*ntsc) - ChapterTime::NtscRate) < 1e-4);
    // 30 frames at 30000/1001 fps is 1001 ms, which is itself a possible entry point of this
    // sequence.
    QCOMPARE(AddAt(*ntsc, ChapterTime::FramesToMs("30", SequenceFrameRate(*ntsc))).Time,
             QStringLiteral("0:00:01.001"));
    // Once set, a measured frame rate is what SequenceFrameRate returns instead of the stream's
    // own rate.
    ntsc->SetMeasuredFrameRate(25.0);
    QCOMPARE(SequenceFrameRate(*ntsc), 25.0);

    // Not analysed, no duration: added, and the caller is told to warn.
    TMpegFile* raw = MakeItem("raw.mpg");
    list.Add(raw);
    const TAddResult unchecked = AddAt(*raw, 5000);
    QCOMPARE(unchecked.Outcome, AddOutcome::Added);
    QVERIFY(unchecked.DurationUnchecked);
  }

  void limitOf99AndBatch() {
    TMpegFiles list;
    // 40 ms steps put a possible entry point on every whole second, so each planned time lands
    // exactly.
    TMpegFile* a = AddAnalysedSequence(list, "a.mpg", 600.0, 40);
    TMpegFile* b = AddAnalysedSequence(list, "b.mpg", 10.0, 40);
    TPlan plan;
    for (int i = 1; i <= 120; ++i) plan.TimesMs << i * 1000;
    // 120 times are planned, but the sequence stops at 99 chapters. That is the start chapter plus
    // 98 added, the last at 98 s.
    const TBatchResult r = AddPlan(*a, plan);
    QCOMPARE(a->EntryPoints()->Count(), 99);
    QCOMPARE(r.Added, 98);
    QCOMPARE(r.LastTime, QStringLiteral("0:01:38.000"));
    QCOMPARE(TPbcSelection::UpdateCount(), 0);
    // The links were derived once the batch closed: the last chapter goes on to b.
    QCOMPARE(a->EntryPoints()->Selection(98)->Next(), b->EntryPoints()->Selection(0));
    // b's first chapter leads back to a's first chapter, not to a's last.
    QCOMPARE(b->EntryPoints()->Selection(0)->Prev(), a->EntryPoints()->Selection(0));

    // Each time is followed by CR LF; b has only its start chapter.
    QCOMPARE(EntryPointsText(*b), QStringLiteral("0:00:00.000\r\n"));
    AddAt(*b, 3000);
    AddAt(*b, 8000);
    // DeleteBeyond removes chapters later than 5000 ms and returns how many it removed; here only
    // 8 s goes.
    QCOMPARE(DeleteBeyond(*b, 5000), 1);
    QCOMPARE(EntryTimes(b), (QStringList{"0:00:00.000", "0:00:03.000"}));
    // After the deletion, the last remaining chapter of b leads to the end marker.
    QCOMPARE(b->EntryPoints()->Selection(1)->Next(), SelectionEnd());
  }
};

QTEST_GUILESS_MAIN(TestChapterCreation)
#include "tst_chaptercreation.moc"
