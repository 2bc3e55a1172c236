/*
 * Tests command-line parsing: the two switches, and which project or image file is kept when
 * several are named. initTestCase creates empty files with names in both cases, plus a folder
 * whose name looks like a project. It then makes the temporary folder current so the relative
 * names in the rows resolve there; cleanupTestCase restores the previous folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/CommandLine.h"

class TestCommandLine : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_previous;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    for (const char* name : {"film.cpj", "FILM2.CPJ", "disc.cue", "DISC2.TOC", "videocd.xml"}) {
      QFile file(m_dir.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder with a project extension shows that only existing files count as projects.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.cpj")));
    m_previous = QDir::currentPath();
    // The current folder is process-wide state, which is why it is saved first and restored after
    // all rows.
    QDir::setCurrent(m_dir.path());
  }
  void cleanupTestCase() { QDir::setCurrent(m_previous); }

  // Switches match whole words regardless of case, so -noadminx is ignored; extensions match
  // regardless of case, and missing files are dropped. An existing project beats any image
  // whatever the order, and the last project wins. An image survives only when no existing project
  // is named.
  void parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<bool>("noAdmin");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("image");
    const QString none;
    QTest::newRow("nothing") << QStringList{} << false << false << none << none;
    QTest::newRow("-noadmin in capitals")
        << QStringList{"-NOADMIN"} << false << true << none << none;
    QTest::newRow("-trace mixed case") << QStringList{"-Trace"} << true << false << none << none;
    QTest::newRow("project") << QStringList{"film.cpj"} << false << false << "film.cpj" << none;
    QTest::newRow("project extension in capitals")
        << QStringList{"FILM2.CPJ"} << false << false << "FILM2.CPJ" << none;
    QTest::newRow("cue image") << QStringList{"disc.cue"} << false << false << none << "disc.cue";
    QTest::newRow("toc image in capitals")
        << QStringList{"DISC2.TOC"} << false << false << none << "DISC2.TOC";
    QTest::newRow("VideoCD description")
        << QStringList{"videocd.xml"} << false << false << none << "videocd.xml";
    QTest::newRow("missing project ignored")
        << QStringList{"missing.cpj"} << false << false << none << none;
    QTest::newRow("folder named like a project ignored")
        << QStringList{"folder.cpj"} << false << false << none << none;
    QTest::newRow("image dropped for a later project")
        << QStringList{"disc.cue", "film.cpj"} << false << false << "film.cpj" << none;
    QTest::newRow("image dropped for an earlier project")
        << QStringList{"film.cpj", "-trace", "disc.cue"} << true << false << "film.cpj" << none;
    QTest::newRow("image kept when the project is missing")
        << QStringList{"missing.cpj", "disc.cue"} << false << false << none << "disc.cue";
    QTest::newRow("last project wins")
        << QStringList{"film.cpj", "FILM2.CPJ"} << false << false << "FILM2.CPJ" << none;
    QTest::newRow("other arguments ignored")
        << QStringList{"--help", "notes.txt", "-noadminx", "cpj"} << false << false << none << none;
  }
  void parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, trace);
    QFETCH(bool, noAdmin);
    QFETCH(QString, project);
    QFETCH(QString, image);
    // Expected empty names are compared as they are; the others are made absolute against the
    // temporary folder.
    const TCommandLine result = ParseCommandLine(arguments);
    QCOMPARE(result.TraceEnabled, trace);
    QCOMPARE(result.SkipAdminCheck, noAdmin);
    // Names are kept as absolute paths so that another instance can open them.
    QCOMPARE(result.PendingProjectFile, project.isEmpty() ? project : m_dir.filePath(project));
    QCOMPARE(result.PendingImageFile, image.isEmpty() ? image : m_dir.filePath(image));
  }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
