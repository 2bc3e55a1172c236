/*
 * Tests the single-instance lock. The test process claims the lock in a temporary runtime folder,
 * then starts the real GUI program as a child with the same runtime and config folders. It checks
 * that the child reports to the first instance through exactly one FileReceived or
 * ActivationRequested signal and exits normally with code 0. Two more tests check that a held lock
 * refuses a second claimant, and that a lock file naming an ended process can be taken over.
 * initTestCase must run first, because it exports the folders and creates the empty fixture files.
 */
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/SingleInstance.h"

// This test plays the running Corvida; the real program, started a second time, must hand
// its project or image over instead of losing it.
class TestInstance : public QObject {
  Q_OBJECT

  QTemporaryDir m_runtime;
  // Holds the two empty fixture files and the config folder that both this process and the child
  // use.
  QTemporaryDir m_files;

  // Copies the system environment and points it at the same runtime and config folders this
  // process exported, so both sides look for the lock in one place; the offscreen platform lets
  // the GUI program start without a display.
  QProcessEnvironment SecondStartEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_files.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_files.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_files.filePath(QStringLiteral("config"))));
    // Both fixtures are created empty; the image row expects the upper-case "disc.CUE" to arrive
    // in the image slot.
    for (const char* name : {"film.cpj", "disc.CUE"}) {
      QFile file(m_files.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }

  void secondStartHandsOver_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("relative");  // given relative to the second start's folder
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("image");
    // Columns: argument, whether it is passed bare, and the expected project and image names; an
    // empty expectation means that slot of FileReceived is empty, and the row without an argument
    // expects ActivationRequested instead.
    QTest::newRow("project, absolute") << "film.cpj" << false << "film.cpj"
                                       << "";
    QTest::newRow("project, relative") << "film.cpj" << true << "film.cpj"
                                       << "";
    QTest::newRow("image") << "disc.CUE" << true << ""
                           << "disc.CUE";
    QTest::newRow("nothing: come forward") << "" << false << ""
                                           << "";
  }
  void secondStartHandsOver() {
    QFETCH(QString, argument);
    QFETCH(bool, relative);
    QFETCH(QString, project);
    QFETCH(QString, image);
    TSingleInstance first(m_runtime.path());
    QVERIFY(first.Claim());
    // The spies are attached before the child starts, so no signal is missed.
    QSignalSpy files(&first, &TSingleInstance::FileReceived);
    QSignalSpy forward(&first, &TSingleInstance::ActivationRequested);

    QProcess second;
    second.setProcessEnvironment(SecondStartEnvironment());
    second.setWorkingDirectory(m_files.path());
    QStringList arguments;
    // A relative row passes only the bare name and relies on the child's working directory being
    // m_files; the expected values are absolute in both cases.
    if (!argument.isEmpty()) arguments.append(relative ? argument : m_files.filePath(argument));
    second.start(QStringLiteral(CORVIDA_GUI_PROGRAM), arguments);
    QVERIFY(second.waitForStarted());
    // QTRY spins the event loop, which is what lets first receive the child's message; the sum
    // must reach exactly 1 within 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(files.size() + forward.size(), 1, 20000);
    // The event loop of QTRY may already have seen it end.
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    if (argument.isEmpty()) {
      QCOMPARE(forward.size(), 1);
      return;
    }
    QCOMPARE(files.size(), 1);
    // Maps an empty name to empty and any other to its absolute fixture path, so "film.cpj"
    // becomes m_files/film.cpj whether it was passed relative or absolute.
    auto expected = [this](const QString& name) {
      return name.isEmpty() ? name : m_files.filePath(name);
    };
    // Argument 0 of the signal is the project path and argument 1 is the image path.
    QCOMPARE(files[0][0].toString(), expected(project));
    QCOMPARE(files[0][1].toString(), expected(image));
  }

  void lockIsExclusive() {
    TSingleInstance first(m_runtime.path());
    QVERIFY(first.Claim());
    TSingleInstance second(m_runtime.path());
    QVERIFY(!second.Claim());
  }

  // An instance that crashed leaves its lock behind; the next start takes it over.
  void lockOfAnEndedProcessIsTakenOver() {
    // Runs "true" and waits until it finishes, leaving a PID whose process has ended.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished());
    TSingleInstance instance(m_runtime.path());
    QFile lock(instance.LockFileName());
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Fills the lock file with that PID, a program path line and an empty line; Claim must still
    // succeed over this existing file.
    lock.write(QByteArray::number(pid) + "\n/usr/bin/corvida\n\n");
    lock.close();
    QVERIFY(instance.Claim());
  }
};

// The guiless main is enough here, because the GUI only runs in the child process.
QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
