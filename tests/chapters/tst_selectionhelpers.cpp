// Marking selections in the helpers dialog and the bulk commands over them.
#include <QtTest>

#include "ChapterTestHelpers.h"
#include "chapters/NavigationMap.h"
#include "chapters/SelectionHelpers.h"

using namespace SelectionHelpers;

// Each slot builds its own TProject, so changes made by one slot never reach another.
class TestSelectionHelpers : public QObject {
  Q_OBJECT

  // A: sequence with chapters at 0, 10, 20; B: still; C: sequence without chapters; D: still.
  struct TProject {
    TMpegFiles list;
    // In AllSelections order the six selections are A's sequence and its chapters at 10 and 20,
    // then B, C's sequence and D; the row strings below read in that order.
    TProject() {
      TPbcUpdateBracket bracket;
      AddSequence(list, "A", {0, 10, 20});
      AddStill(list, "B");
      // The list {0} gives C only its own entry at 0, so C has no chapters and
      // SequencesWithChapters leaves it out.
      AddSequence(list, "C", {0});
      AddStill(list, "D");
    }
    // Entry 0 is the item's own selection, and higher entries are its chapters, as the map labels
    // Sequence-0001-01 and Chapter-0001-02 show.
    TPbcSelection* Sel(int item, int entry) const {
      return list.Item(item)->EntryPoints()->Selection(entry);
    }
  };

  // One character per row, x for marked and . for unmarked, so "xxx.x." means all of A's rows and
  // C's.
  static QString Marked(const TMarks& marks) {
    QString s;
    for (int i = 0; i < marks.Rows().size(); ++i) s += marks.IsMarked(i) ? 'x' : '.';
    return s;
  }

 private slots:
  void lists() {
    TProject p;
    QCOMPARE(AllSelections(p.list), (QList<TPbcSelection*>{p.Sel(0, 0), p.Sel(0, 1), p.Sel(0, 2),
                                                           p.Sel(1, 0), p.Sel(2, 0), p.Sel(3, 0)}));
    QCOMPARE(SequencesWithChapters(p.list), QList<TPbcSelection*>{p.Sel(0, 0)});
    TMpegFiles noChapters;
    AddSequence(noChapters, "X");
    QVERIFY(SequencesWithChapters(noChapters).isEmpty());
  }

  // Sequence rows are 0, 1, 2 and 4, and segment rows are 3 and 5. Chosen(false) leaves segments
  // out, so it holds 4 rows after "all" and none after "segments". Steps add to earlier marks:
  // chapters after segments keeps B and D marked, and segments then sequences covers every row.
  void marking_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("chosenWithoutSegments");
    QTest::newRow("all") << "all"
                         << "xxxxxx" << 4;
    QTest::newRow("sequences") << "sequences"
                               << "xxx.x." << 4;
    QTest::newRow("segments") << "segments"
                              << "...x.x" << 0;
    QTest::newRow("segments then sequences: all") << "segments sequences"
                                                  << "xxxxxx" << 4;
    QTest::newRow("inverse of segments") << "segments inverse"
                                         << "xxx.x." << 4;
    QTest::newRow("sequence and chapters") << "chapters"
                                           << "xxx..." << 3;
    QTest::newRow("chapters keep others") << "segments chapters"
                                          << "xxxx.x" << 3;
    QTest::newRow("deselect") << "all none"
                              << "......" << 0;
  }
  void marking() {
    QFETCH(QString, steps);
    QFETCH(QString, marked);
    QFETCH(int, chosenWithoutSegments);
    TProject p;
    TMarks marks(AllSelections(p.list));
    // Steps run left to right, each one working on the marks the earlier ones left.
    for (const QString& step : steps.split(' ')) {
      if (step == "all") marks.SelectAll();
      if (step == "none") marks.DeselectAll();
      if (step == "inverse") marks.Inverse();
      if (step == "sequences") marks.SelectAllSequences();
      if (step == "segments") marks.SelectAllSegments();
      if (step == "chapters") marks.SelectSequenceAndChapters(p.Sel(0, 0));
    }
    QCOMPARE(Marked(marks), marked);
    QCOMPARE(marks.MarkedCount(), int(marked.count('x')));
    QCOMPARE(marks.Chosen(false).size(), chosenWithoutSegments);
    // With segments allowed, Chosen matches every marked row.
    QCOMPARE(marks.Chosen(true).size(), int(marked.count('x')));
  }

  // The source is A's first chapter. Its loop, wait, next link and custom key 5 are copied one
  // field group at a time.
  void applyTo() {
    TProject p;
    TPbcSelection* source = p.Sel(0, 1);
    source->SetLoopCount(3);
    source->SetLoopImmediate(false);
    source->SetWait(7);
    source->SetNext(SelectionItself());
    source->SetNumericKeysMode(NumericKeysMode::Custom);
    source->SetKey(5, p.Sel(1, 0));
    const QList<TPbcSelection*> all = AllSelections(p.list);

    // Play and reactivity never reach a segment.
    QCOMPARE(ApplyTo(*source, all, ApplyField::Play), 3);
    // ApplyTo reported 3 while four sequence rows exist, the source being one of them. A's
    // sequence now has the source's loop count.
    QCOMPARE(p.Sel(0, 0)->LoopCount(), 3);
    // The still B keeps its loop count of 1.
    QCOMPARE(p.Sel(1, 0)->LoopCount(), 1);
    ApplyTo(*source, all, ApplyField::Reactivity);
    QCOMPARE(p.Sel(2, 0)->LoopImmediate(), false);
    QCOMPARE(p.Sel(3, 0)->LoopImmediate(), true);

    // Unlike play and reactivity, wait reaches a segment, and an applied wait stops being
    // automatic.
    ApplyTo(*source, all, ApplyField::Wait);
    QCOMPARE(p.Sel(3, 0)->Wait(), 7);
    QVERIFY(!p.Sel(3, 0)->WaitIsAuto());

    // An applied link is explicit: the next derivation leaves it.
    ApplyTo(*source, {p.Sel(2, 0)}, ApplyField::Next);
    QCOMPARE(p.Sel(2, 0)->Next(), SelectionItself());
    // Deriving the links again must not overwrite the explicit Next on C.
    TPbcSelection::RequestLinkRefresh(true);
    QCOMPARE(p.Sel(2, 0)->Next(), SelectionItself());
    QVERIFY(!p.Sel(2, 0)->NextIsAuto());

    // Custom keys are copied with their targets, so C's key 5 now leads to B.
    ApplyTo(*source, {p.Sel(2, 0)}, ApplyField::NumericKeys);
    QVERIFY(p.Sel(2, 0)->IsKeysCustom());
    QCOMPARE(p.Sel(2, 0)->Key(5), p.Sel(1, 0));

    // Resetting makes Next automatic again, and it now derives D, the item after C. The numeric
    // keys mode falls back to the project default.
    ResetToDefaults({p.Sel(2, 0)});
    QVERIFY(p.Sel(2, 0)->NextIsAuto());
    QCOMPARE(p.Sel(2, 0)->Next(), p.Sel(3, 0));
    QCOMPARE(p.Sel(2, 0)->LoopImmediate(), true);
    QCOMPARE(p.Sel(2, 0)->NumericKeysMode(), TPbcSelection::DefaultUseNumericKeys()
                                                 ? NumericKeysMode::Auto
                                                 : NumericKeysMode::None);
  }

  // The navigation map: edges labelled by action and keys, and what no link or key reaches.
  void navigationMap() {
    // Seven nodes: the six selections plus END.
    TProject p;
    TPbcSelection* a0 = p.Sel(0, 0);
    // Only edges leaving node 0, A's sequence, are collected. Each is written as target label, a
    // colon and the edge label, with "(auto)" for automatic keys.
    const auto labels = [](const TNavigationMap& map) {
      QStringList edges;
      for (const TNavigationEdge& e : map.Edges)
        if (e.From == 0)
          edges << map.Nodes[e.To].Label + QStringLiteral(":") + e.Label +
                       (e.AutomaticKeysOnly ? QStringLiteral("(auto)") : QString());
      return edges;
    };
    a0->SetNumericKeysMode(NumericKeysMode::Auto);
    TNavigationMap map = BuildNavigationMap(p.list);
    QCOMPARE(map.Nodes.size(), 7);
    QCOMPARE(map.Nodes[map.EndNode].Label, QStringLiteral("END"));
    QVERIFY(map.Unreachable().isEmpty());
    // With automatic keys, A's sequence gets keys 1 to 3. Key 2, whose target Next already
    // reaches, adds no edge, so only keys 1 and 3 show as edges of their own.
    QCOMPARE(map.Nodes[0].KeysNote, QStringLiteral("keys 1-3"));
    // Automatic keys to a target an action already reaches add no edge of their own.
    QCOMPARE(labels(map),
             (QStringList{"Chapter-0001-02:Next", "Segment-0002:timeout", "END:Prev, Return",
                          "Sequence-0001-01:1(auto)", "Chapter-0001-03:3(auto)"}));
    // Custom keys are drawn with the actions; a loop on itself is an edge to itself.
    a0->SetNumericKeysMode(NumericKeysMode::Custom);
    // Next, timeout and keys 4 and 5 all lead back to node 0, so they merge into one self edge.
    // Its label lists the actions first, then the keys, with 4 and 5 written as the range 4-5; key
    // 1 also lands there.
    a0->SetKey(4, SelectionItself());
    a0->SetKey(5, SelectionItself());
    a0->SetNext(SelectionItself());
    a0->SetTimeout(SelectionItself());
    // A disabled Prev draws no edge.
    a0->SetPrev(SelectionDisabled());
    map = BuildNavigationMap(p.list);
    QCOMPARE(labels(map).first(), QStringLiteral("Sequence-0001-01:Next, timeout, 1, 4-5"));
    // Without its keys, the first selection reaches nothing else: the rest is never shown.
    a0->SetNumericKeysMode(NumericKeysMode::None);
    // With no keys, Next and timeout loop on A's sequence and Prev is disabled, so the five other
    // selections are unreachable; node 0 itself and END are not counted.
    map = BuildNavigationMap(p.list);
    QCOMPARE(map.Unreachable().size(), 5);
    QVERIFY(!map.Unreachable().contains(0));
    QVERIFY(!map.Unreachable().contains(map.EndNode));
  }
};

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestSelectionHelpers)
#include "tst_selectionhelpers.moc"
