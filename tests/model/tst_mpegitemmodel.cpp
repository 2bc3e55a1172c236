/*
 * Checks TMpegItemModel, the table model over a TMpegFiles list: the size text, rows that follow
 * adds, moves, deletes and clears made on the list, and drag and drop. Each test builds a list,
 * wraps it in a model and mostly acts on the list, while QAbstractItemModelTester checks the
 * model's consistency at every signal. Dropped rows reorder the list; dropped file URLs only
 * become an add request on the list.
 */
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QtTest>

#include "ModelTestHelpers.h"
#include "model/MpegItemModel.h"

namespace {
// Joins one column's display text over all rows; trimmed because cells such as the position are
// padded with blanks.
QString Column(const TMpegItemModel& model, int column) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row)
    texts << model.index(row, column).data().toString().trimmed();
  return texts.join(QLatin1Char(' '));
}
}  // namespace

class TestMpegItemModel : public QObject {
  Q_OBJECT

 private slots:
  // The C locale prints numbers with a '.' decimal point, as the expected texts use.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Up to 1000 the size is given in bytes; 1001 / 1024 ≈ 0.978 → 0.98 KB.
    QTest::newRow("1000 bytes") << qint64(1000) << "1000 bytes";
    QTest::newRow("1001 bytes") << qint64(1001) << "0.98 KB";
    QTest::newRow("100 KB") << qint64(102400) << "100.00 KB";
    // Up to 102400 bytes the size is in KB, above that in MB: 102401 / 1048576 ≈ 0.098 → 0.10 MB.
    QTest::newRow("just above 100 KB") << qint64(102401) << "0.10 MB";
    QTest::newRow("a VCD clip") << qint64(1038828) << "0.99 MB";
  }
  void sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(TMpegItemModel::SizeText(bytes), text);
  }

  // The model follows every change of the list, as the tester checks at each signal.
  void followsTheList() {
    TMpegFiles list;
    TMpegItemModel model(&list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Mpeg Information"));

    list.Add(MakeItem(QStringLiteral("A.mpg"), MpegItemKind::Sequence, 500));
    list.Add(MakeItem(QStringLiteral("B.mpg"), MpegItemKind::Still, 23240));
    list.Add(MakeItem(QStringLiteral("C.mpg")));
    QCOMPARE(Column(model, TMpegItemModel::ColName), QStringLiteral("A.mpg B.mpg C.mpg"));
    QCOMPARE(model.index(0, TMpegItemModel::ColPos).data().toString(),
             QStringLiteral("     0001     "));
    QCOMPARE(model.index(0, TMpegItemModel::ColSize).data().toString(),
             QStringLiteral("500 bytes"));
    QCOMPARE(model.index(1, TMpegItemModel::ColMpegInformation).data().toString(),
             QStringLiteral("      Not Available      "));
    QCOMPARE(model.index(0, TMpegItemModel::ColPath).data().toString(),
             QStringLiteral("/nonexistent/"));
    // The sequence row is checked and the still row unchecked.
    QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // ItemRole hands back the item pointer itself.
    QCOMPARE(model.index(2, 0).data(TMpegItemModel::ItemRole).value<TMpegFile*>(), list.Item(2));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    list.Move(0, 2);
    QCOMPARE(Column(model, TMpegItemModel::ColName), QStringLiteral("B.mpg C.mpg A.mpg"));
    QCOMPARE(Column(model, TMpegItemModel::ColPos), QStringLiteral("0001 0002 0003"));
    // The move renumbers rows, so position cells are refreshed through dataChanged.
    QVERIFY(changed.count() > 0);
    list.Delete(0);
    QCOMPARE(Column(model, TMpegItemModel::ColName), QStringLiteral("C.mpg A.mpg"));
    list.Clear();
    QCOMPARE(model.rowCount(), 0);
  }

  // Dragging row `from` and dropping it before row `dropRow` (-1 onto the empty area).
  void dragAndDropMoves_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<int>("onto");  // drop onto this row instead, -1 for between rows
    QTest::addColumn<QString>("order");
    // The drop row counts rows before the drag: A dropped before D at row 3 lands at index 2 once
    // A leaves row 0.
    QTest::newRow("first before the last") << 0 << 3 << -1 << "B C A D";
    QTest::newRow("first to the end") << 0 << 4 << -1 << "B C D A";
    QTest::newRow("last to the top") << 3 << 0 << -1 << "D A B C";
    // Dropping onto a row takes that row's place: D onto B gives A D B C.
    QTest::newRow("onto a row") << 3 << -1 << 1 << "A D B C";
    // Row -1 with no parent appends the item at the end.
    QTest::newRow("onto the empty area") << 1 << -1 << -1 << "A C D B";
    QTest::newRow("dropped where it was") << 1 << 1 << -1 << "A B C D";
  }
  void dragAndDropMoves() {
    QFETCH(int, from);
    QFETCH(int, dropRow);
    QFETCH(int, onto);
    QFETCH(QString, order);
    TMpegFiles list;
    TMpegItemModel model(&list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char* name : {"A", "B", "C", "D"}) list.Add(MakeItem(QString::fromLatin1(name)));
    // Two indexes in the same row make a one-row drag.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(from, 0), model.index(from, 3)}));
    QVERIFY(data);
    const QModelIndex parent = onto >= 0 ? model.index(onto, 0) : QModelIndex();
    QVERIFY(model.canDropMimeData(data.get(), Qt::MoveAction, dropRow, 0, parent));
    // The list has moved the item itself: the view must not remove the dragged row.
    QVERIFY(!model.dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, parent));
    QCOMPARE(Column(model, TMpegItemModel::ColName), order);
    QCOMPARE(list.Count(), 4);
  }

  void droppedFilesAreRequested() {
    TMpegFiles list;
    TMpegItemModel model(&list);
    QSignalSpy requested(&list, &TMpegFiles::OnAddRequest);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/v/b.mpg")),
                  QUrl::fromLocalFile(QStringLiteral("/v/a.mpg")),
                  QUrl(QStringLiteral("http://example.org/c.mpg"))});
    // External data is never accepted as a move.
    QVERIFY(!model.canDropMimeData(&data, Qt::MoveAction, -1, 0, {}));  // never moved in
    QVERIFY(model.dropMimeData(&data, Qt::CopyAction, -1, 0, {}));
    QCOMPARE(requested.count(), 1);
    // Only local files are requested, sorted by path; the http URL is left out.
    QCOMPARE(requested.first().at(0).toStringList(),
             (QStringList{QStringLiteral("/v/a.mpg"), QStringLiteral("/v/b.mpg")}));
    list.SetAcceptFiles(false);  // the disc is full
    // Once the list refuses files, the drop fails and no request is sent.
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, 0, {}));
    QCOMPARE(requested.count(), 1);
  }

  void listDestroyedFirst() {
    auto* list = new TMpegFiles;
    TMpegItemModel model(list);
    list->Add(MakeItem(QStringLiteral("A.mpg")));
    QCOMPARE(model.rowCount(), 1);
    // The model must outlive the list and then report zero rows.
    delete list;
    QCOMPARE(model.rowCount(), 0);
  }
};

QTEST_MAIN(TestMpegItemModel)
#include "tst_mpegitemmodel.moc"
