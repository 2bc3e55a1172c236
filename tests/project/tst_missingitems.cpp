/*
 * Tests ResolveMissingItems on a project document whose items point at files in a temporary
 * folder, with a scripted user interface answering the questions. init gives each test a fresh
 * folder and interface and installs it, and cleanup uninstalls it. Each resolve row gives the
 * scripted answers and picked files, then the expected item paths, the number of questions,
 * whether the opening was cancelled, and the counts of removed and located items. Helpers create
 * files and build absolute paths inside the folder.
 */
#include <QtTest>

#include "TestSupport.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/ProjectMissingItems.h"

// A project whose MPEG files were moved: nothing is dropped without the user's word, a moved
// folder is located once, and without an answer the opening stops with the document intact.
class TestMissingItems : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // A fresh folder for each test keeps files touched by one row from making another row's items
    // exist.
    m_dir = std::make_unique<QTemporaryDir>();
    m_ui = std::make_unique<TScriptedUserInterface>();
    SetUserInterface(m_ui.get());
  }
  // Uninstalls the interface so nothing points at it once the next init replaces m_ui.
  void cleanup() { SetUserInterface(nullptr); }

  void resolve_data() {
    QTest::addColumn<QList<TMsgButton>>("answers");
    QTest::addColumn<QStringList>("picked");       // relative to the temporary folder
    QTest::addColumn<QStringList>("expectedSrc");  // the items afterwards, relative
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("located");

    // old/a.mpg and old/b.mpg are gone (now in new/); here.mpg is where the project says.
    QTest::newRow("nobody answers: opening stops, nothing changes")
        << QList<TMsgButton>{} << QStringList{}
        << QStringList{"old/a.mpg", "here.mpg", "old/b.mpg", "old/a.mpg"} << 1 << true << 0 << 0;
    // There are three missing entries but only two questions: the repeated old/a.mpg is not asked
    // about again, and only here.mpg remains.
    QTest::newRow("remove both") << QList<TMsgButton>{TMsgButton::No, TMsgButton::No}
                                 << QStringList{} << QStringList{"here.mpg"} << 2 << false << 2
                                 << 0;
    // After new/a.mpg is picked, old/b.mpg is found in new/ without a question, and both old/a.mpg
    // entries follow the pick.
    QTest::newRow("locate one, the moved folder finds the other")
        << QList<TMsgButton>{TMsgButton::Yes} << QStringList{"new/a.mpg"}
        << QStringList{"new/a.mpg", "here.mpg", "new/b.mpg", "new/a.mpg"} << 1 << false << 0 << 2;
    // No file is queued for the Yes, so the pick comes back empty and the same item is asked about
    // again: three questions in all.
    QTest::newRow("a cancelled pick asks again, then remove")
        << QList<TMsgButton>{TMsgButton::Yes, TMsgButton::No, TMsgButton::No} << QStringList{}
        << QStringList{"here.mpg"} << 3 << false << 2 << 0;
    // The Cancel throws away the earlier No, so the counts stay at zero.
    QTest::newRow("remove one, cancel at the second: nothing changes")
        << QList<TMsgButton>{TMsgButton::No, TMsgButton::Cancel} << QStringList{}
        << QStringList{"old/a.mpg", "here.mpg", "old/b.mpg", "old/a.mpg"} << 2 << true << 0 << 0;
  }

  void resolve() {
    QFETCH(QList<TMsgButton>, answers);
    QFETCH(QStringList, picked);
    QFETCH(QStringList, expectedSrc);
    QFETCH(int, questions);
    QFETCH(bool, cancelled);
    QFETCH(int, removed);
    QFETCH(int, located);

    // Only the new/ copies and here.mpg exist, so every old/ entry is missing.
    Touch(QStringLiteral("new/a.mpg"));
    Touch(QStringLiteral("new/b.mpg"));
    Touch(QStringLiteral("here.mpg"));
    TProjectDocument doc;
    int pos = 0;
    // The stock video (position 0) is never asked about, even when missing.
    doc.Items << Item(QStringLiteral("/nowhere/stock.mpg"), 0);
    for (const char* name : {"old/a.mpg", "here.mpg", "old/b.mpg", "old/a.mpg"})
      doc.Items << Item(Path(QLatin1String(name)), ++pos);
    const TProjectDocument before = doc;

    m_ui->Answers = answers;
    for (const QString& p : picked) m_ui->ChosenFiles << Path(p);
    const TMissingItemsOutcome outcome = ResolveMissingItems(doc);

    QCOMPARE(m_ui->Requests.size(), questions);
    // The first question names the first missing item in position order.
    QVERIFY(m_ui->Requests.first().Text.contains(Path(QStringLiteral("old/a.mpg"))));
    QCOMPARE(outcome.Cancelled, cancelled);
    QCOMPARE(outcome.Removed.size(), removed);
    QCOMPARE(outcome.Located.size(), located);
    QCOMPARE(outcome.Changed(), removed + located > 0);
    QStringList after;
    for (const TProjectItem& item : doc.Items)
      if (item.Pos > 0) after << QDir(m_dir->path()).relativeFilePath(item.Src);
    QCOMPARE(after, expectedSrc);
    if (cancelled) QCOMPARE(doc.Items.size(), before.Items.size());
  }

  void nothingMissingAsksNothing() {
    Touch(QStringLiteral("x.mpg"));
    TProjectDocument doc;
    doc.Items << Item(Path(QStringLiteral("x.mpg")), 1);
    const TMissingItemsOutcome outcome = ResolveMissingItems(doc);
    QVERIFY(m_ui->Requests.isEmpty());
    QVERIFY(!outcome.Changed());
    QVERIFY(!outcome.Cancelled);
  }

 private:
  QString Path(const QString& relative) const { return m_dir->filePath(relative); }
  void Touch(const QString& relative) {
    // Parent folders are created first, so nested names such as new/a.mpg can be touched.
    QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
    QFile file(Path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  static TProjectItem Item(const QString& src, int pos) {
    TProjectItem item;
    item.Src = src;
    item.Pos = pos;
    return item;
  }

  std::unique_ptr<TScriptedUserInterface> m_ui;
  std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestMissingItems)
#include "tst_missingitems.moc"
