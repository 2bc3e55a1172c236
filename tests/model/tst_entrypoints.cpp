/*
 * Exercises time texts and the entry points of items: the H:MM:SS.mmm form and its conversions,
 * identifiers that follow an item's position in the list, duplicate times, the settings of new
 * selections and the numeric key tables. Items come from the helpers and have no files behind
 * them, so only name, kind and list position matter. TPbcSelection defaults are static, and a
 * change made by one test slot is still in effect for the slots that run after it.
 */
#include <QtTest>

#include "ModelTestHelpers.h"
#include "model/EntryPointsList.h"

class TestEntryPoints : public QObject {
  Q_OBJECT

 private slots:
  // Each row must convert both ways: 65040 ms gives 0:01:05.040, which reads back as 65040 ms and
  // gives 65.040 as seconds text.
  void timeTextRoundTrip_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("start") << qint64(0) << "0:00:00.000"
                           << "0.000";
    QTest::newRow("1 ms") << qint64(1) << "0:00:00.001"
                          << "0.001";
    QTest::newRow("below a second") << qint64(999) << "0:00:00.999"
                                    << "0.999";
    QTest::newRow("one minute five") << qint64(65040) << "0:01:05.040"
                                     << "65.040";
    QTest::newRow("just below an hour") << qint64(3599999) << "0:59:59.999"
                                        << "3599.999";
    QTest::newRow("1:02:03.450") << qint64(3723450) << "1:02:03.450"
                                 << "3723.450";
    QTest::newRow("last valid") << qint64(35999999) << "9:59:59.999"
                                << "35999.999";
  }
  void timeTextRoundTrip() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QFETCH(QString, seconds);
    QCOMPARE(TimeText::FromMilliseconds(ms), text);
    QVERIFY(TimeText::IsValid(text));
    QCOMPARE(TimeText::ToMilliseconds(text), ms);
    QCOMPARE(TimeText::ToSecondsText(text), seconds);
  }

  // Per the rows, a valid text has exactly one hour digit, two-digit minutes and seconds, three
  // millisecond digits, ASCII digits only and no blanks around it.
  void badTimeTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("two-digit hour") << "12:00:00.000";
    QTest::newRow("empty") << "";
    QTest::newRow("short milliseconds") << "0:00:00.00";
    QTest::newRow("leading blank") << " 0:00:00.00";
    QTest::newRow("trailing blank") << "0:00:00.000 ";
    QTest::newRow("comma for point") << "0:00:00,000";
    QTest::newRow("point for colon") << "0.00:00.000";
    QTest::newRow("letter") << "0:0a:00.000";
    QTest::newRow("sign") << "-:00:00.000";
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0660:00:00.000");
  }
  // An invalid text gives -1 milliseconds and an empty seconds text rather than a partial value.
  void badTimeTexts() {
    QFETCH(QString, text);
    QVERIFY(!TimeText::IsValid(text));
    QCOMPARE(TimeText::ToMilliseconds(text), qint64(-1));
    QVERIFY(TimeText::ToSecondsText(text).isEmpty());
  }

  // FromMilliseconds does not clamp large values, so the ten-hour text fails IsValid; negative
  // times give the zero text instead.
  void timeTextOutOfRange() {
    // Ten hours cannot be written in the 11-character form.
    QCOMPARE(TimeText::FromMilliseconds(36000000), QStringLiteral("10:00:00.000"));
    QVERIFY(!TimeText::IsValid(TimeText::FromMilliseconds(36000000)));
    QCOMPARE(TimeText::FromMilliseconds(-5), TimeText::Zero());
  }

  // Chapters added out of order are sorted and named from the item's number; moving the item
  // renames them.
  void identifiersFollowTheItem() {
    // Two stills come first, so the sequence is item 3 and its ids carry 0003. After Move(2, 0) it
    // is item 1 and carries 0001, and the first still, now item 2, becomes Segment-0002.
    TMpegFiles list;
    AddStill(list, QStringLiteral("first.mpg"));
    AddStill(list, QStringLiteral("second.mpg"));
    TMpegFile* item = AddSequence(list, QStringLiteral("movie.mpg"));
    // Chapters added at 10 s and then 5 s must come out sorted after the start.
    item->AddEntryPoint(QStringLiteral("0:00:10.000"), true);
    item->AddEntryPoint(QStringLiteral("0:00:05.000"), true);

    const TEntryPointsList* entries = item->EntryPoints();
    const QStringList times{QStringLiteral("0:00:00.000"), QStringLiteral("0:00:05.000"),
                            QStringLiteral("0:00:10.000")};
    const auto check = [&](const QString& number) {
      QCOMPARE(entries->Count(), 3);
      for (int i = 0; i < 3; ++i) QCOMPARE(entries->TimeText(i), times[i]);
      const TPbcSelection* start = entries->Selection(0);
      QCOMPARE(start->Kind(), SelectionKind::SequenceStart);
      QCOMPARE(start->PlayItemId(), "Sequence-" + number + "-01");
      // Chapter ids carry three leading blanks, and the start's default entry is the id of its
      // first chapter.
      QCOMPARE(start->DefaultEntryId(), "   Chapter-" + number + "-01");
      QCOMPARE(start->DisplayName(), "Sequence-" + number + "-01 - 0:00:00.000 - movie.mpg");
      QCOMPARE(entries->Selection(1)->Kind(), SelectionKind::Chapter);
      QCOMPARE(entries->Selection(1)->PlayItemId(), "   Chapter-" + number + "-02");
      QCOMPARE(entries->Selection(2)->PlayItemId(), "   Chapter-" + number + "-03");
      QCOMPARE(entries->Selection(2)->DisplayName(),
               "   Chapter-" + number + "-03 - 0:00:10.000 - movie.mpg");
    };
    check(QStringLiteral("0003"));
    list.Move(2, 0);
    check(QStringLiteral("0001"));
    QCOMPARE(list.Item(1)->EntryPoints()->Selection(0)->PlayItemId(),
             QStringLiteral("Segment-0002"));
  }

  // A still placed second in the list gets one selection whose play item id and default entry id
  // are both Segment-0002.
  void segmentIdentifiers() {
    TMpegFiles list;
    AddSequence(list, QStringLiteral("movie.mpg"));
    TMpegFile* still = AddStill(list, QStringLiteral("photo.mpg"));
    const TPbcSelection* s = still->EntryPoints()->Selection(0);
    QCOMPARE(still->EntryPoints()->Count(), 1);
    QCOMPARE(s->Kind(), SelectionKind::Segment);
    QCOMPARE(s->PlayItemId(), QStringLiteral("Segment-0002"));
    QCOMPARE(s->DefaultEntryId(), QStringLiteral("Segment-0002"));
    QCOMPARE(s->DisplayName(), QStringLiteral("Segment-0002 - photo.mpg"));
  }

  // Adding a time that already exists returns its index and keeps the same selection object, so
  // the wait and loop values set on it survive.
  void addingAnExistingTimeChangesNothing() {
    TMpegFiles list;
    TMpegFile* item = AddSequence(list, QStringLiteral("movie.mpg"), {0, 10});
    TEntryPointsList* entries = item->EntryPoints();
    TPbcSelection* chapter = entries->Selection(1);
    chapter->SetWait(7);
    chapter->SetLoopCount(3);
    // The existing chapter sits at index 1, after the start.
    QCOMPARE(entries->Add(QStringLiteral("0:00:10.000"), true), 1);
    QCOMPARE(entries->Count(), 2);
    QCOMPARE(entries->Selection(1), chapter);
    QCOMPARE(chapter->Wait(), 7);
    QCOMPARE(chapter->LoopCount(), 3);
  }

  // Defaults are read when a selection is created: wait 5 and no numeric keys set before
  // AddSequence stick, although the defaults change right after.
  void newSelectionDefaults() {
    TMpegFiles list;
    TPbcSelection::SetDefaultWait(5);
    TPbcSelection::SetDefaultUseNumericKeys(false);
    TMpegFile* item = AddSequence(list, QStringLiteral("movie.mpg"), {0, 10});
    // These calls leave the defaults at 2 and numeric keys on for the slots that follow.
    TPbcSelection::SetDefaultWait(2);
    TPbcSelection::SetDefaultUseNumericKeys(true);
    const TPbcSelection* s = item->EntryPoints()->Selection(1);
    QCOMPARE(s->Default(), nullptr);
    QVERIFY(!s->DefaultIsAuto());
    QCOMPARE(s->Return(), SelectionEnd());
    QVERIFY(!s->ReturnIsAuto());
    QCOMPARE(s->Wait(), 5);
    QVERIFY(s->WaitIsAuto());
    QVERIFY(s->LoopImmediate());
    QCOMPARE(s->LoopCount(), 1);
    QCOMPARE(s->NumericKeysMode(), NumericKeysMode::None);
  }

  // keys: the entry each key 1..99 plays ("-" for none), for keys from 1 up to the last listed.
  void automaticKeys_data() {
    // Key k plays entry k minus the first chapter key; with first key 3 and four entries, keys 3
    // to 6 play entries 0 to 3. Out-of-range first keys 0 and 100 act as 1. First key 99 leaves
    // keys 1 to 98 empty, and only key 99 plays the start.
    QTest::addColumn<int>("firstChapterKey");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("keys");
    QTest::newRow("key 1 plays the start") << 1 << 3 << "0 1 2 - -";
    QTest::newRow("first key 3, four entries") << 3 << 4 << "- - 0 1 2 3 - -";
    QTest::newRow("0 counts as 1") << 0 << 2 << "0 1 -";
    QTest::newRow("100 counts as 1") << 100 << 2 << "0 1 -";
    QTest::newRow("first key 99") << 99 << 3 << "- - -";
  }
  void automaticKeys() {
    QFETCH(int, firstChapterKey);
    QFETCH(int, entries);
    QFETCH(QString, keys);
    TMpegFiles list;
    QList<int> chapters;
    // Entry 0 is at 0 s, which is the start already present, so the item ends with exactly the
    // given number of entries.
    for (int i = 0; i < entries; ++i) chapters << i * 10;
    TMpegFile* item = AddSequence(list, QStringLiteral("movie.mpg"), chapters);
    item->SetFirstChapterKey(firstChapterKey);
    const TEntryPointsList* ep = item->EntryPoints();
    const QStringList expected = keys.split(QLatin1Char(' '));
    // Every selection of the item, not only the start, carries the same key table.
    for (int e = 0; e < ep->Count(); ++e) {
      const TPbcSelection* s = ep->Selection(e);
      for (int k = 1; k <= expected.size(); ++k) {
        const QString want = expected[k - 1];
        const TPbcSelection* target =
            want == QLatin1String("-") ? nullptr : ep->Selection(want.toInt());
        QCOMPARE(s->Key(k), target);
      }
      // Everything beyond the table is empty, except key 99 when it is the first key.
      for (int k = expected.size() + 1; k < 99; ++k) QCOMPARE(s->Key(k), nullptr);
      // With first key 99 only entry 0 fits, so key 99 plays the start.
      if (firstChapterKey == 99) QCOMPARE(s->Key(99), ep->Selection(0));
    }
  }

  // In Custom mode a hand-set key 5 survives adding a chapter while key 1 still plays the start.
  // Switching back to Auto rebuilds the table, so key 3 plays the new third entry and key 5 is
  // cleared.
  void customKeysSurviveRefresh() {
    TMpegFiles list;
    TMpegFile* item = AddSequence(list, QStringLiteral("movie.mpg"), {0, 10});
    TPbcSelection* start = item->EntryPoints()->Selection(0);
    start->SetNumericKeysMode(NumericKeysMode::Custom);
    start->SetKey(5, SelectionEnd());
    item->AddEntryPoint(QStringLiteral("0:00:20.000"), true);
    QCOMPARE(start->Key(5), SelectionEnd());
    QCOMPARE(start->Key(1), item->EntryPoints()->Selection(0));
    // Back to automatic: the table follows the chapters again.
    start->SetNumericKeysMode(NumericKeysMode::Auto);
    QCOMPARE(start->Key(3), item->EntryPoints()->Selection(2));
    QCOMPARE(start->Key(5), nullptr);
  }
};

QTEST_GUILESS_MAIN(TestEntryPoints)
#include "tst_entrypoints.moc"
