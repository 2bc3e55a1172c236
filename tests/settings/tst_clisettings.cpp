/*
 * Runs the corvida-cli binary at CORVIDA_CLI_PATH as a child process with its "settings" command,
 * pointing XDG_CONFIG_HOME at a temporary folder so that each call reads and writes
 * Corvida/Corvida.ini there. Tests chain several calls and read the file directly between them.
 * The folder lives for the whole run, so every test sees what earlier ones left; setGetReset ends
 * each row with a reset, and refusals compare the file's bytes before and after.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// corvida-cli settings over the window's store: what it sets is saved in Corvida.ini, read
// back, and reset to the default; wrong names and values are usage errors that save nothing.
class TestCliSettings : public QObject {
  Q_OBJECT

  QTemporaryDir config;

  struct TRun {
    // Code stays -1 and both texts stay empty when the process does not finish within 30 seconds.
    int Code = -1;
    QString Out;
    QString Err;
  };

  // Keeps stdout and stderr apart: --get answers are read from Out, while refusals require their
  // text on Err.
  TRun Cli(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVIDA_CLI_PATH), QStringList{QStringLiteral("settings")} + arguments);
    if (!p.waitForFinished(30000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  // Returns an empty string while the file does not exist yet. A refusal made before any save must
  // therefore also leave no file behind.
  QString Ini() {
    QFile f(config.filePath(QStringLiteral("Corvida/Corvida.ini")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private slots:
  // "value" goes to --set; "stored" is what --get prints afterwards; "byDefault" is what --get
  // prints before the set and again after --reset.
  void setGetReset_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("byDefault");
    QTest::newRow("boolean") << "FillVolumeLabel"
                             << "1"
                             << "1"
                             << "0";
    QTest::newRow("text") << "Log"
                          << "Detailed"
                          << "Detailed"
                          << "Normal";
    QTest::newRow("integer") << "NbCopies"
                             << "3"
                             << "3"
                             << "1";
    QTest::newRow("name in any case") << "nokvcdwarning"
                                      << "0"
                                      << "0"
                                      << "1";
  }
  // The order matters: default, set, read back, saved in the file, listed, reset, default again.
  // The file check is only a substring test for "=" followed by the stored value, while --list
  // must end that entry with a newline.
  void setGetReset() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, byDefault);
    QCOMPARE(Cli({QStringLiteral("--get"), name}).Out.trimmed(), byDefault);
    QCOMPARE(Cli({QStringLiteral("--set"), name + QLatin1Char('=') + value}).Code, 0);
    QCOMPARE(Cli({QStringLiteral("--get"), name}).Out.trimmed(), stored);
    QVERIFY(Ini().contains(QLatin1Char('=') + stored));
    const TRun list = Cli({QStringLiteral("--list")});
    QCOMPARE(list.Code, 0);
    QVERIFY(list.Out.contains(QStringLiteral("=") + stored + QLatin1Char('\n')));
    QCOMPARE(Cli({QStringLiteral("--reset"), name}).Code, 0);
    QCOMPARE(Cli({QStringLiteral("--get"), name}).Out.trimmed(), byDefault);
  }

  void refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown name") << QStringList{"--set", "NoSuchSetting=1"};
    QTest::newRow("not a number") << QStringList{"--set", "NbCopies=many"};
    QTest::newRow("no equals") << QStringList{"--set", "NbCopies"};
    QTest::newRow("unknown get") << QStringList{"--get", "NoSuchSetting"};
    QTest::newRow("two actions") << QStringList{"--get", "Log", "--reset", "Log"};
    // Values the window's controls never offer.
    QTest::newRow("negative watchdog") << QStringList{"--set", "AnalysisHangSeconds=-5"};
    QTest::newRow("watchdog off") << QStringList{"--set", "AnalysisHangSeconds=0"};
    QTest::newRow("build watchdog off") << QStringList{"--set", "BuildHangSeconds=0"};
    QTest::newRow("negative buffer") << QStringList{"--set", "CdWriterBuffer=-99999"};
    QTest::newRow("unknown speed") << QStringList{"--set", "CdWriterSpeed=7x"};
    QTest::newRow("ten copies") << QStringList{"--set", "NbCopies=10"};
  }
  // The help names the command, not the program's path.
  void helpNamesTheCommand() {
    const TRun run = Cli({QStringLiteral("--help")});
    QCOMPARE(run.Code, 0);
    QVERIFY2(run.Out.startsWith(QStringLiteral("Usage: corvida-cli settings ")),
             qPrintable(run.Out));
  }

  // A refusal must exit with 2, explain itself on stderr, and leave Corvida.ini byte for byte as
  // it was.
  void refusals() {
    QFETCH(QStringList, arguments);
    const QString before = Ini();
    const TRun run = Cli(arguments);
    QCOMPARE(run.Code, 2);
    QVERIFY(!run.Err.isEmpty());
    QCOMPARE(Ini(), before);
  }
};

QTEST_GUILESS_MAIN(TestCliSettings)
#include "tst_clisettings.moc"
