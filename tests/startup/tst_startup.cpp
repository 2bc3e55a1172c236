/*
 * Runs TStartup::Run against fake tools, with the settings file in a temporary config folder, and
 * checks its result, splash output, messages, the tool results and the settings cleanup. Before
 * each test, init rewrites good fake tools and deletes the settings file, so each test writes only
 * the settings it needs. Run connects the splash callbacks to a TRun and returns what startup
 * produced. The flag tests parse ini text directly with ReadStartupFlags, without running startup.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "FakeTools.h"
#include "TestSupport.h"
#include "platform/Folders.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "startup/Startup.h"
#include "startup/StartupFlags.h"

// The checks that run before any window: language, trace, flags, cleanup and tools, with
// the settings in a temporary configuration folder.
class TestStartup : public QObject {
  Q_OBJECT

  QTemporaryDir m_config;
  // Supplies the fake tool programs, and the discovery environment built around the settings file.
  TFakeTools m_tools;
  QString m_settingsFile;

  // On a failed open, QVERIFY returns only from this helper; the calling test goes on and fails
  // later on the content.
  void WriteSettings(const QByteArray& text) {
    QFile file(m_settingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // Gives an empty array when the file cannot be read.
  QByteArray ReadSettings() {
    QFile file(m_settingsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Records whether Run succeeded, each splash text in the order it was shown, and how many dots
  // were added.
  struct TRun {
    bool Ok = false;
    QStringList SplashTexts;
    int Dots = 0;
  };
  // The callbacks capture run by reference; that is valid because startup is local and is
  // destroyed before run is returned.
  TRun Run(const TCommandLine& commandLine = {}) {
    TStartup startup;
    startup.Environment = m_tools.Environment(m_settingsFile);
    TRun run;
    startup.OnSplashText = [&run](const QString& text) { run.SplashTexts.append(text); };
    startup.OnSplashDot = [&run] { ++run.Dots; };
    run.Ok = startup.Run(commandLine);
    return run;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_config.isValid());
    QVERIFY(m_tools.IsValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // The settings path follows XDG_CONFIG_HOME; the prefix check keeps every test away from the
    // user's real settings.
    m_settingsFile = Folders::SettingsFilePath();
    QVERIFY(m_settingsFile.startsWith(m_config.path()));
  }

  void init() {
    QVERIFY(m_tools.WriteGood());
    // Undoes the read-only state left by readOnlySettingsFileIsNotCleaned before removing the
    // file, so each test starts with no settings.
    QFile::setPermissions(m_settingsFile, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(m_settingsFile);
  }

  // The first trace line of the process empties "debug.txt" in the settings folder.
  void traceFile() {
    const QString trace = Folders::SettingsFolder() + QStringLiteral("debug.txt");
    QFile old(trace);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("left from an earlier start\n");
    old.close();
    TScriptedUserInterface ui;
    TCommandLine commandLine;
    commandLine.TraceEnabled = true;
    // With tracing on, the stale line must be gone and each startup step must appear in the trace.
    QVERIFY(Run(commandLine).Ok);
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(!text.contains(QStringLiteral("left from an earlier start")));
    for (const char* step :
         {" - Initializations\n", " - Initial Preferences...\n", " - Find VcdImager\n",
          " - Find MediaPlayer\n", " - Find CdrDao\n", " - Find Mjpegtools\n"})
      QVERIFY2(text.contains(QString::fromLatin1(step)), step);
    // The trace must start with a timestamp: a four-digit year, a dashed date, a space and a
    // colon-separated time.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))
                .match(text)
                .hasMatch());
  }

  // Of the keys in [Corvida], only CdWriterSpeed may survive the cleanup; the same key name in
  // [Other] must stay.
  void goodToolsAndCleanup() {
    WriteSettings(
        "[Corvida]\nCdWriterDevice=0,1,0\nCdWriterSpeed=8x\nAspiDevice=x\n"
        "CdReaderDriver=generic-mmc\n[Other]\nCdWriterDevice=kept\n");
    TScriptedUserInterface ui;
    const TRun run = Run();
    QVERIFY(run.Ok);
    QVERIFY(ui.Requests.isEmpty());
    QCOMPARE(run.SplashTexts, QStringList{QStringLiteral("Execution Environment Checks")});
    // Startup reports one splash text and at least five progress dots.
    QVERIFY(run.Dots >= 5);
    // Discovery() gives the results left by the last Run.
    const TToolDiscovery& results = Discovery();
    QCOMPARE(results.ImagerVersionText, QStringLiteral("VCDImager 2.0.1"));
    QCOMPARE(results.ImagerVariant, 1);
    QCOMPARE(results.CdrdaoVersionText, QStringLiteral("Cdrdao 1.2.4"));
    QVERIFY(results.BurningEnabled);
    QCOMPARE(results.MjpegFlavour, 5);
    QVERIFY(results.MjpegAvailable);
    const TIniFile ini(m_settingsFile);
    QCOMPARE(ini.Keys(QStringLiteral("Corvida")), QStringList{QStringLiteral("CdWriterSpeed")});
    QCOMPARE(ini.ReadString(QStringLiteral("Other"), QStringLiteral("CdWriterDevice")),
             QStringLiteral("kept"));
  }

  void readOnlySettingsFileIsNotCleaned() {
    const QByteArray text = "[Corvida]\nCdWriterDevice=0,1,0\n";
    WriteSettings(text);
    // The file is made read-only; startup must still succeed without asking the user, and must
    // leave the bytes unchanged.
    QVERIFY(QFile::setPermissions(m_settingsFile, QFile::ReadOwner | QFile::ReadGroup));
    TScriptedUserInterface ui;
    QVERIFY(Run().Ok);
    QVERIFY(ui.Requests.isEmpty());
    QCOMPARE(ReadSettings(), text);
  }

  void missingVcdImagerEndsStartup() {
    // With the first tool missing, Run fails after a single error box, and nothing later is
    // searched.
    m_tools.Remove(QStringLiteral("vcdxbuild"));
    TScriptedUserInterface ui;
    QVERIFY(!Run().Ok);
    // One box, then nothing else is searched.
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
    QVERIFY(ui.Requests[0].Text.startsWith(
        QStringLiteral("\"vcdxbuild\" (from GNU VCDImager) not found")));
  }

  void languageFromSettings_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("firstSplashText");
    // The stored value is matched as a display name or as a menu entry with a tab and a version
    // suffix; English and any unknown name give the English splash text.
    QTest::newRow("display name") << QByteArray("Français")
                                  << "Vérification de l'environnement d'exécution";
    QTest::newRow("menu entry text")
        << QByteArray("Français \t [v0.1.0]") << "Vérification de l'environnement d'exécution";
    QTest::newRow("English") << QByteArray("English") << "Execution Environment Checks";
    QTest::newRow("unknown language") << QByteArray("Klingon") << "Execution Environment Checks";
  }
  void languageFromSettings() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, firstSplashText);
    WriteSettings("[Corvida]\nLanguage=" + stored + "\n");
    TScriptedUserInterface ui;
    const TRun run = Run();
    QVERIFY(run.Ok);
    QCOMPARE(run.SplashTexts.value(0), firstSplashText);
    // Resets the language so the next row and later tests start from English.
    InitLanguage(false);
  }

  void startupFlags_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("preferredAspi");
    QTest::addColumn<bool>("forceNoCdrdao");
    QTest::addColumn<int>("noToolbar");  // -1 absent: the screen height decides
    QTest::addColumn<bool>("longBinNameOnly");
    QTest::addColumn<bool>("doNotShowNoMjpeg");
    // Rows: an empty file gives the defaults, with long bin names on; section and key names match
    // in any case and values are trimmed and lower-cased, so "  NERO " gives 4; only exactly "1"
    // counts as true, so "yes" and "true" do not; unknown "scsi" gives 0, and long bin names stay
    // on for anything but "0".
    QTest::newRow("empty file") << QByteArray() << 0 << false << -1 << true << false;
    QTest::newRow("values trimmed and lower-cased")
        << QByteArray(
               "[corvida]\nPreferredAspi=  NERO \nForceNoCdrdao= 1 \nNoToolbar=0\n"
               "DONOTSHOWNOMJPEGAGAIN=1\n")
        << 4 << true << 0 << true << true;
    QTest::newRow("only exactly 1 is true")
        << QByteArray(
               "[Corvida]\nPreferredAspi=spti\nForceNoCdrdao=yes\nNoToolbar=1\n"
               "Expert_LongBinNameOnly=0\nDoNotShowNoMjpegAgain=true\n")
        << 1 << false << 1 << false << false;
    QTest::newRow("unknown layer, long names unless 0")
        << QByteArray("[Corvida]\nPreferredAspi=scsi\nExpert_LongBinNameOnly=no\n") << 0 << false
        << -1 << true << false;
  }
  void startupFlags() {
    QFETCH(QByteArray, settings);
    QFETCH(int, preferredAspi);
    QFETCH(bool, forceNoCdrdao);
    QFETCH(int, noToolbar);
    QFETCH(bool, longBinNameOnly);
    QFETCH(bool, doNotShowNoMjpeg);
    TIniFile ini;
    ini.Parse(settings);
    const TStartupFlags flags = ReadStartupFlags(ini);
    QCOMPARE(flags.PreferredAspi, preferredAspi);
    QCOMPARE(flags.ForceNoCdrdao, forceNoCdrdao);
    // NoToolbar is optional; -1 stands for absent in the table.
    QCOMPARE(flags.NoToolbar.has_value() ? int(*flags.NoToolbar) : -1, noToolbar);
    // At a height of 600 the toolbar is hidden unless NoToolbar is 0; at 601 it is hidden only
    // when NoToolbar is 1, so an absent flag hides it only at 600.
    QCOMPARE(ToolbarHidden(flags, 600), noToolbar != 0);
    QCOMPARE(ToolbarHidden(flags, 601), noToolbar == 1);
    QCOMPARE(flags.ExpertLongBinNameOnly, longBinNameOnly);
    QCOMPARE(flags.DoNotShowFlag(QStringLiteral("DoNotShowNoMjpegAgain")), doNotShowNoMjpeg);
  }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
