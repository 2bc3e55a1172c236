// The interactivity page's item models over a changing project, under QAbstractItemModelTester.
#include <QAbstractItemModelTester>
#include <QtTest>

#include "ChapterTestHelpers.h"
#include "chapters/ChapterCreation.h"
#include "chapters/SelectionModels.h"

// Drives TSelectionListModel and TNumericKeysModel through edits of a TMpegFiles project. A
// QAbstractItemModelTester is attached to each model before the edits, so every insert, remove,
// move or reset the model signals is checked as it happens, and the test fails at the step that
// broke it.
class TestSelectionModels : public QObject {
  Q_OBJECT

  static QStringList Names(const TSelectionListModel& model) {
    // Keeps only the part of each row's display text before the first " - ", trimmed. A row shown
    // as "Segment-0002 - anything" therefore compares as "Segment-0002", and the checks do not
    // depend on the rest of the label.
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
      names << model.data(model.index(r)).toString().section(QStringLiteral(" - "), 0, 0).trimmed();
    return names;
  }

 private slots:
  // Each row gives the Targets mode as an int and the fixed rows the model must show before (head)
  // and after (tail) the project's own rows. The project rows in the middle are expected to be the
  // same in all three modes.
  void listFollowsTheProject_data() {
    QTest::addColumn<int>("targets");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("tail");
    // Targets::None adds no fixed rows, so the list is the project's selections alone.
    QTest::newRow("selections") << int(TSelectionListModel::Targets::None) << QStringList{}
                                << QStringList{};
    // Targets::All puts "Event Disabled" first, then the project, then "Itself" and "VideoCD END"
    // last.
    QTest::newRow("key targets") << int(TSelectionListModel::Targets::All)
                                 << QStringList{"Event Disabled"}
                                 << QStringList{"Itself", "VideoCD END"};
    // WithoutDisabled keeps the same tail but drops the leading "Event Disabled".
    QTest::newRow("timeout targets") << int(TSelectionListModel::Targets::WithoutDisabled)
                                     << QStringList{} << QStringList{"Itself", "VideoCD END"};
  }
  void listFollowsTheProject() {
    QFETCH(int, targets);
    QFETCH(QStringList, head);
    QFETCH(QStringList, tail);
    TMpegFiles files;
    // The model is built over an empty project, so the tester attached on the next line sees every
    // later change as a signal rather than as initial contents.
    TSelectionListModel model(files, TSelectionListModel::Targets(targets));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // With no files, only the mode's fixed rows are listed.
    QCOMPARE(Names(model), head + tail);

    TMpegFile* a = AddAnalysedSequence(files, "a.mpg", 30.0);
    AddStill(files, "b.mpg");
    // Names are numbered by file position. The analysed sequence, first, gives "Sequence-0001-01";
    // the still, second, gives one row "Segment-0002".
    QCOMPARE(Names(model), (head + QStringList{"Sequence-0001-01", "Segment-0002"} + tail));
    // The plan adds two entry points to a, which appear right after its sequence row as
    // Chapter-0001-02 and Chapter-0001-03, before the still's row.
    ChapterCreation::AddPlan(*a, ChapterCreation::PlanEvery(10000, 30000));
    QCOMPARE(Names(model), (head +
                            QStringList{"Sequence-0001-01", "Chapter-0001-02", "Chapter-0001-03",
                                        "Segment-0002"} +
                            tail));
    // RowOf, Selection and RowOfName must agree: the row found for selection 2 maps back to the
    // same selection, and its display name maps back to the same row.
    const int row = model.RowOf(a->EntryPoints()->Selection(2));
    QCOMPARE(model.Selection(row), a->EntryPoints()->Selection(2));
    QCOMPARE(model.RowOfName(a->EntryPoints()->Selection(2)->DisplayName()), row);
    // Moving the still to position 0 renumbers every name from the new position: the segment
    // becomes 0001, and all of a's rows become 0002.
    files.Move(1, 0);
    QCOMPARE(Names(model), (head +
                            QStringList{"Segment-0001", "Sequence-0002-01", "Chapter-0002-02",
                                        "Chapter-0002-03"} +
                            tail));
    QVERIFY(a->DeleteEntryPoint(a->EntryPoints()->TimeText(1)));
    // After one entry point is deleted, three project rows remain: the segment, the sequence and
    // one chapter.
    QCOMPARE(model.rowCount(), head.size() + 3 + tail.size());
    // Index 1 is a after the move, so deleting it removes all of its rows at once.
    files.Delete(1);
    QCOMPARE(Names(model), (head + QStringList{"Segment-0001"} + tail));
    files.Clear();
    QCOMPARE(Names(model), head + tail);
  }

  // Works on the numeric keys of a's first selection. The model has 99 rows, and row r is key r +
  // 1: index(4, 1) is checked against Key(5), index(0, 1) against Key(1), and index(6, 1) against
  // Key(7).
  void keysModel() {
    TMpegFiles files;
    TMpegFile* a = AddAnalysedSequence(files, "a.mpg", 30.0);
    ChapterCreation::AddPlan(*a, ChapterCreation::PlanEvery(10000, 30000));
    TNumericKeysModel keys(files);
    QAbstractItemModelTester tester(&keys, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TPbcSelection* start = a->EntryPoints()->Selection(0);
    start->SetNumericKeysMode(NumericKeysMode::Auto);
    keys.SetSelection(start);
    QCOMPARE(keys.rowCount(), 99);
    // In Auto mode the name in row 1 (key 2) is selection 1's display name, and row 5 (key 6) is
    // empty.
    QCOMPARE(keys.data(keys.index(1, 1)).toString(), a->EntryPoints()->Selection(1)->DisplayName());
    QCOMPARE(keys.data(keys.index(5, 1)).toString(), QString());
    // Automatic keys cannot be edited; custom ones take a name from the pick list.
    QVERIFY(!(keys.flags(keys.index(4, 1)) & Qt::ItemIsEditable));
    QVERIFY(!keys.setData(keys.index(4, 1), QStringLiteral("VideoCD END")));
    start->SetNumericKeysMode(NumericKeysMode::Custom);
    // The model is refreshed after the mode change, before the pick list and the edits are
    // checked.
    keys.Refresh();
    QCOMPARE(keys.PickList().size(), 1 + 3 + 2);
    QVERIFY(keys.setData(keys.index(4, 1), QStringLiteral("VideoCD END")));
    QCOMPARE(start->Key(5), SelectionEnd());
    // A name that is not in the pick list is still accepted by setData, but it leaves key 1 with
    // no selection.
    QVERIFY(keys.setData(keys.index(0, 1), QStringLiteral("no such name")));
    QCOMPARE(start->Key(1), nullptr);
    // Deleting the chapter a key played clears the key.
    QVERIFY(keys.setData(keys.index(6, 1), a->EntryPoints()->Selection(2)->DisplayName()));
    QVERIFY(a->DeleteEntryPoint(a->EntryPoints()->TimeText(2)));
    QCOMPARE(start->Key(7), nullptr);
    QCOMPARE(keys.data(keys.index(6, 1)).toString(), QString());
    files.Clear();
    // After Clear removes the file, the model's current selection is null rather than the deleted
    // start selection.
    QCOMPARE(keys.Selection(), nullptr);
  }
};

QTEST_GUILESS_MAIN(TestSelectionModels)
#include "tst_selectionmodels.moc"
