/*
 * Tests start-up discovery of the outside tools against fake scripts. Each Find function fills a
 * TToolDiscovery and returns an outcome; a TScriptedUserInterface created in the test records any
 * message box raised. The fixture moves XDG_CONFIG_HOME and the settings file into the temporary
 * folder. Before each test it rewrites the good tool set, resets the shared start-up flags and
 * deletes the settings file, so no test sees another's tools, answers or flags. Rows vary one
 * banner or exit code at a time and check the version text, flags, folder and box text together.
 */
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "FakeTools.h"
#include "TestSupport.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "startup/StartupFlags.h"
#include "startup/ToolDiscovery.h"

namespace {

// Short local names for the fixture banner helpers.
QByteArray VcdxBuildBanner(const char* version) { return TFakeTools::VcdxBuildBanner(version); }
QByteArray CdrdaoBanner(const char* version) { return TFakeTools::CdrdaoBanner(version); }
QByteArray MplexHelp(const QByteArray& line) { return TFakeTools::MplexHelp(line); }

// Splits banner text into lines in the form the parser functions take. Text ending in a newline
// yields a final empty line.
QStringList Lines(const QByteArray& text) {
  return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

}  // namespace

// Start-up's search for the outside tools, against small scripts that print the real
// banners (or variants of them) and exit as the real tools do.
class TestDiscovery : public QObject {
  Q_OBJECT

  TFakeTools m_tools;
  TDiscoveryEnvironment m_environment;

  // A QVERIFY inside a helper returns only from the helper, so a failed write marks the test
  // failed while the calling slot runs on.
  void WriteTool(const QString& name, const QByteArray& text, int exitCode, bool toStderr = false) {
    QVERIFY(m_tools.Write(name, text, exitCode, toStderr));
  }
  void WriteScript(const QString& name, const QString& body) {
    QVERIFY(m_tools.Script(name, body));
  }
  void RemoveTool(const QString& name) { m_tools.Remove(name); }

 private slots:
  void initTestCase() {
    QVERIFY(m_tools.IsValid());
    // Moves the XDG configuration home into the temporary folder, so configuration lookups that
    // follow those rules stay out of the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tools.Folder()));
    m_environment = m_tools.Environment(m_tools.Folder() + QStringLiteral("/Corvida.ini"));
    InitLanguage(false);
  }

  void init() {
    QVERIFY(m_tools.WriteGood());
    // StartupFlags() is shared state that tests change (do-not-show entries, ForceNoCdrdao), so it
    // is reset to defaults before every test.
    StartupFlags() = TStartupFlags{};
    // Deleting the settings file drops any do-not-show answer an earlier test wrote.
    QFile::remove(m_environment.SettingsFile);
  }

  // --- VCDImager ---

  void findVcdImager_data() {
    // Accepted versions are 0.7.12 to 0.7.14 and 2.0, with or without a patch part. 0.7.15,
    // 0.7.11, 2.1.0 and '2.01' are refused, so '2.01' is not read as 2.0.1. A failing -V run or
    // empty output counts as a refused version.
    QTest::addColumn<QByteArray>("banner");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<QString>("box");  // expected box text part, empty for none

    const QString refused = QStringLiteral(
        "This version of Corvida supports only the version 0.7.12, 0.7.13, 0.7.14, 2.0.x of "
        "\"GNU VCDImager\"...");
    const QString none;
    QTest::newRow("2.0.1 (this machine)")
        << VcdxBuildBanner("2.0.1") << 0 << true << "VCDImager 2.0.1" << none;
    QTest::newRow("0.7.12") << VcdxBuildBanner("0.7.12") << 0 << true << "VCDImager 0.7.12" << none;
    QTest::newRow("0.7.13") << VcdxBuildBanner("0.7.13") << 0 << true << "VCDImager 0.7.13" << none;
    QTest::newRow("0.7.14") << VcdxBuildBanner("0.7.14") << 0 << true << "VCDImager 0.7.14" << none;
    QTest::newRow("2.0 without patch level")
        << VcdxBuildBanner("2.0") << 0 << true << "VCDImager 2.0" << none;
    QTest::newRow("0.7.15 refused")
        << VcdxBuildBanner("0.7.15") << 0 << false << "No GNU VCDImager" << refused;
    QTest::newRow("0.7.11 refused")
        << VcdxBuildBanner("0.7.11") << 0 << false << "No GNU VCDImager" << refused;
    QTest::newRow("2.1.0 refused")
        << VcdxBuildBanner("2.1.0") << 0 << false << "No GNU VCDImager" << refused;
    QTest::newRow("2.01 refused") << VcdxBuildBanner("2.01") << 0 << false << "No GNU VCDImager"
                                  << refused;
    QTest::newRow("failing -V") << VcdxBuildBanner("2.0.1") << 1 << false << "No GNU VCDImager"
                                << refused;
    QTest::newRow("no output") << QByteArray() << 0 << false << "No GNU VCDImager" << refused;
    // A banner reporting a shared-library version mismatch gets its own box text instead of the
    // refusal.
    QTest::newRow("cygwin clash")
        << QByteArray("      0 [main] vcdxbuild 1234 shared version mismatch detected\n") << 0
        << false << "No GNU VCDImager"
        << "You have multiple copies of cygwin1.dll";
  }
  void findVcdImager() {
    QFETCH(QByteArray, banner);
    QFETCH(int, exitCode);
    QFETCH(bool, usable);
    QFETCH(QString, versionText);
    QFETCH(QString, box);
    WriteTool(QStringLiteral("vcdxbuild"), banner, exitCode);
    TScriptedUserInterface ui;
    TToolDiscovery results;
    const TFindOutcome outcome = FindVcdImager(results, m_environment);
    // A VCDImager that cannot be used ends start-up, always after a box.
    QCOMPARE(outcome, usable ? TFindOutcome::Usable : TFindOutcome::EndProgram);
    // On refusal the variant is 0 and the folder and the vcdxrip path stay empty; a usable tool
    // sets variant 1 and both paths.
    QCOMPARE(results.ImagerVersionText, versionText);
    QCOMPARE(results.ImagerVariant, usable ? 1 : 0);
    QCOMPARE(results.ImagerFolder.isEmpty(), !usable);
    QCOMPARE(results.VcdxRip.isEmpty(), !usable);
    QCOMPARE(ui.Requests.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
      QVERIFY2(ui.Requests[0].Text.contains(box), qPrintable(ui.Requests[0].Text));
  }

  void vcdImagerRefusalIsShownEvenWhenSilenced() {
    WriteTool(QStringLiteral("vcdxbuild"), VcdxBuildBanner("0.7.15"), 0);
    // Even with its do-not-show flag set, the refusal still raises one warning box, because it
    // ends the program.
    StartupFlags().DoNotShow.insert(QStringLiteral("DoNotShowBadVcdImagerAgain"), true);
    TScriptedUserInterface ui;
    TToolDiscovery results;
    QCOMPARE(FindVcdImager(results, m_environment), TFindOutcome::EndProgram);
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Warning);
  }

  // Removing any one of the four files ends start-up with one error box. A missing vcdxbuild gives
  // the general not-found text, while each of the others names the folder it must be in.
  void missingVcdImagerFiles_data() {
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("box");
    QTest::newRow("vcdxbuild") << "vcdxbuild"
                               << "\"vcdxbuild\" (from GNU VCDImager) not found... \n\n"
                                  "Some files required by Corvida are missing... \n"
                                  "Please, install the Corvida full distribution";
    QTest::newRow("vcdxminfo") << "vcdxminfo"
                               << "\n\"vcdxminfo\" must be in the folder \"";
    QTest::newRow("vcdxrip") << "vcdxrip"
                             << "\n\"vcdxrip\" must be in the folder \"";
    QTest::newRow("cdxa2mpeg") << "cdxa2mpeg"
                               << "\n\"cdxa2mpeg\" must be in the folder \"";
  }
  void missingVcdImagerFiles() {
    QFETCH(QString, removed);
    QFETCH(QString, box);
    RemoveTool(removed);
    TScriptedUserInterface ui;
    TToolDiscovery results;
    QCOMPARE(FindVcdImager(results, m_environment), TFindOutcome::EndProgram);
    QCOMPARE(results.ImagerFolder, QString());
    QCOMPARE(results.ImagerVersionText, QStringLiteral("No GNU VCDImager"));
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
    // The general text must open the box, while a folder text may appear anywhere in it; the check
    // accepts either.
    QVERIFY2(ui.Requests[0].Text.startsWith(box) || ui.Requests[0].Text.contains(box),
             qPrintable(ui.Requests[0].Text));
  }

  void hangingToolIsKilled() {
    const QString pidFile = m_tools.Folder() + QStringLiteral("/hang.pid");
    QFile::remove(pidFile);
    // exec replaces the shell with a helper that writes its process id to the file and then hangs.
    // The recorded id is therefore that of the very process discovery started.
    WriteScript(QStringLiteral("vcdxbuild"),
                QStringLiteral("exec '%1' pid:'%2' hang\n").arg(ConsoleHelperPath(), pidFile));
    TDiscoveryEnvironment environment = m_environment;
    // With a 500 ms timeout, the hung tool must be reported as not found.
    environment.TimeoutMs = 500;
    TScriptedUserInterface ui;
    TToolDiscovery results;
    // A tool that does not answer counts as not found.
    QCOMPARE(FindVcdImager(results, environment), TFindOutcome::EndProgram);
    QCOMPARE(ui.Requests.size(), 1);
    QVERIFY(ui.Requests[0].Text.contains(QStringLiteral("not found")));
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    // Signal 0 only probes. A result of -1 with ESRCH means the process no longer exists, not even
    // as an unreaped child, so discovery killed it and collected it.
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
  }

  // --- media library ---

  void mediaLibrary() {
    // The same results object is used for both searches. When the player cannot be created,
    // start-up ends and the box must name both library packages.
    TToolDiscovery results;
    {
      TScriptedUserInterface ui;
      QCOMPARE(FindMediaPlayer(results, m_environment), TFindOutcome::Usable);
      QVERIFY(ui.Requests.isEmpty());
    }
    TDiscoveryEnvironment broken = m_environment;
    broken.CanCreatePlayer = [] { return false; };
    TScriptedUserInterface ui;
    QCOMPARE(FindMediaPlayer(results, broken), TFindOutcome::EndProgram);
    QCOMPARE(ui.Requests.size(), 1);
    QVERIFY(ui.Requests[0].Text.contains(QStringLiteral("libmpv")));
    QVERIFY(ui.Requests[0].Text.contains(QStringLiteral("libmpv2")));
  }

  // --- cdrdao ---

  void findCdrdao_data() {
    // Accepted are 1.1.7 and any 1.2.x. A burnatonce extensions line adds '+ (1.1)' to the text,
    // and a capitalised banner that follows warning lines is still found and reported in its own
    // case. 1.1.6 and 1.3.0 get the refusal. A version seen only after a 'Usage' line, exit code
    // 0, or only two lines of output give the could-not-read-version box instead.
    QTest::addColumn<QByteArray>("banner");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<bool>("burning");
    QTest::addColumn<QString>("box");
    const QString none;
    const QString refused = QStringLiteral(
        "\nThis version of Corvida supports only the version 1.1.7, 1.2.x of \"CDRDAO\"");
    QTest::newRow("1.2.4 (this machine)")
        << CdrdaoBanner("1.2.4") << 1 << "Cdrdao 1.2.4" << true << none;
    QTest::newRow("1.2.5") << CdrdaoBanner("1.2.5") << 1 << "Cdrdao 1.2.5" << true << none;
    QTest::newRow("1.1.7") << CdrdaoBanner("1.1.7") << 1 << "Cdrdao 1.1.7" << true << none;
    QTest::newRow("1.1.7 with burnatonce extensions")
        << CdrdaoBanner("1.1.7").replace("\n\n",
                                         "\nburnatonce extensions version 1.1 - (C) burnatonce\n\n")
        << 1 << "Cdrdao 1.1.7+ (1.1)" << true << none;
    QTest::newRow("upper-case banner after warnings")
        << "WARNING: Environment variable 'HOME' not defined- cannot read .cdrdao.\n" +
               CdrdaoBanner("1.2.4").replace("Cdrdao version", "CDRDAO version")
        << 1 << "CDRDAO 1.2.4" << true << none;
    QTest::newRow("1.1.6 warned") << CdrdaoBanner("1.1.6") << 1 << "No CDRDAO" << false << refused;
    QTest::newRow("1.3.0 warned") << CdrdaoBanner("1.3.0") << 1 << "No CDRDAO" << false << refused;
    QTest::newRow("version after Usage ignored")
        << QByteArray("Usage: cdrdao <command>\nCdrdao version 1.2.4 - x\nmore\n") << 1
        << "No CDRDAO" << false << "Unable to retrieve the version of CDRDAO";
    QTest::newRow("exit code 0") << CdrdaoBanner("1.2.4") << 0 << "No CDRDAO" << false
                                 << "\nUnable to retrieve the version of CDRDAO... Please, "
                                    "install Corvida again.";
    QTest::newRow("two lines only")
        << QByteArray("Cdrdao version 1.2.4 - x\nUsage:\n") << 1 << "No CDRDAO" << false
        << "Unable to retrieve the version of CDRDAO";
  }
  void findCdrdao() {
    QFETCH(QByteArray, banner);
    QFETCH(int, exitCode);
    QFETCH(QString, versionText);
    QFETCH(bool, burning);
    QFETCH(QString, box);
    WriteTool(QStringLiteral("cdrdao"), banner, exitCode, true);
    TScriptedUserInterface ui;
    TToolDiscovery results;
    // A cdrdao problem never ends start-up: the outcome is Unusable, burning is off and the kind
    // is 0. A usable tool sets kind 2 and fills the folder.
    QCOMPARE(FindCdrDao(results, m_environment),
             burning ? TFindOutcome::Usable : TFindOutcome::Unusable);
    QCOMPARE(results.CdrdaoVersionText, versionText);
    QCOMPARE(results.BurningEnabled, burning);
    QCOMPARE(results.CdrdaoKind, burning ? 2 : 0);
    QCOMPARE(results.CdrdaoFolder.isEmpty(), !burning);
    QCOMPARE(ui.Requests.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
      QVERIFY2(ui.Requests[0].Text.contains(box), qPrintable(ui.Requests[0].Text));
  }

  // Burning switched off by the user: cdrdao is still found and shown, burning stays off,
  // and no box says so at start.
  void cdrdaoSwitchedOff() {
    WriteTool(QStringLiteral("cdrdao"), CdrdaoBanner("1.2.4"), 1, true);
    // With ForceNoCdrdao set before the search, the tool path and version text are still filled
    // while BurningEnabled stays false.
    StartupFlags().ForceNoCdrdao = true;
    TScriptedUserInterface ui;
    TToolDiscovery results;
    QCOMPARE(FindCdrDao(results, m_environment), TFindOutcome::Usable);
    QVERIFY(!results.BurningEnabled);
    QVERIFY(!results.Cdrdao.isEmpty());
    QCOMPARE(results.CdrdaoVersionText, QStringLiteral("Cdrdao 1.2.4"));
    QVERIFY(ui.Requests.isEmpty());
  }

  // A silenced box stays silent without changing what happens; ticking the box records the
  // answer in the settings file at once.
  void cdrdaoMissingAndItsDoNotShowFlag() {
    RemoveTool(QStringLiteral("cdrdao"));
    TToolDiscovery results;
    {
      TScriptedUserInterface ui;
      // The scripted answer ticks the do-not-show box on the single warning raised.
      ui.DoNotShowAnswers = {true};
      QCOMPARE(FindCdrDao(results, m_environment), TFindOutcome::Unusable);
      QCOMPARE(ui.Requests.size(), 1);
      QCOMPARE(ui.Requests[0].Kind, TMsgKind::Warning);
      QVERIFY(ui.Requests[0].ShowDoNotShowAgain);
      QVERIFY(ui.Requests[0].Text.startsWith(
          QStringLiteral("\"CDRDAO\" not found. \n\nIf you want to burn with Corvida... \n")));
    }
    // The answer is already on disk once the first search returns.
    const TIniFile ini(m_environment.SettingsFile);
    QCOMPARE(ini.ReadString(QStringLiteral("Corvida"), QStringLiteral("DoNotShowNoCdrdaoAgain")),
             QStringLiteral("1"));
    // The shared flags hold the answer as well, so the second search on the same results object
    // shows no box and leaves the same values.
    QVERIFY(StartupFlags().DoNotShowFlag(QStringLiteral("DoNotShowNoCdrdaoAgain")));
    TScriptedUserInterface ui;
    QCOMPARE(FindCdrDao(results, m_environment), TFindOutcome::Unusable);
    QVERIFY(ui.Requests.isEmpty());
    QCOMPARE(results.CdrdaoVersionText, QStringLiteral("No CDRDAO"));
    QVERIFY(!results.BurningEnabled);
  }

  // --- mjpegtools ---

  void findMjpegtools_data() {
    // The version line of mplex's help picks the flavour: 1.6.0-beta1 gives 1, 1.6.0-rc2 gives 2,
    // 1.6.1 gives 3, 1.6.2 gives 4, and the 2.x lines give 5. 1.4.1 is refused with a box that
    // offers do-not-show. Help with no version line fails silently.
    QTest::addColumn<QByteArray>("help");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<int>("flavour");
    QTest::addColumn<QString>("box");
    const QString none;
    QTest::newRow("2.1.0 (this machine)")
        << MplexHelp("mjpegtools mplex-2 version 2.1.0 (2.2.7)") << "2.1.0" << 5 << none;
    QTest::newRow("2.2.1") << MplexHelp("mjpegtools mplex-2 version 2.2.1 (2.2.7)") << "2.2.1" << 5
                           << none;
    QTest::newRow("1.6.0-beta1") << MplexHelp("mjpegtools mplex version 1.6.0-beta1 (2.2.2)")
                                 << "1.6.0-beta1" << 1 << none;
    QTest::newRow("1.6.0-rc2") << MplexHelp("mjpegtools mplex version 1.6.0-rc2 (2.2.2)")
                               << "1.6.0-rc2" << 2 << none;
    QTest::newRow("1.6.1") << MplexHelp("mjpegtools mplex-2 version 1.6.1 (2.2.3)") << "1.6.1" << 3
                           << none;
    QTest::newRow("1.6.2") << MplexHelp("mjpegtools mplex-2 version 1.6.2 (2.2.4)") << "1.6.2" << 4
                           << none;
    QTest::newRow("1.4.1 warned")
        << MplexHelp("mjpegtools mplex version 1.4.1 (2.1.0)") << "No Mplex" << 0
        << "\nThis version of Corvida supports only the version 1.6.x, 2.x of \"Mjpegtools Mplex\"";
    QTest::newRow("no version line: silent")
        << MplexHelp("mplex: unknown option -- ?") << "No Mplex" << 0 << none;
  }
  void findMjpegtools() {
    QFETCH(QByteArray, help);
    QFETCH(QString, versionText);
    QFETCH(int, flavour);
    QFETCH(QString, box);
    WriteTool(QStringLiteral("mplex"), help, 1, true);
    TScriptedUserInterface ui;
    TToolDiscovery results;
    QCOMPARE(FindMjpegtools(results, m_environment),
             flavour ? TFindOutcome::Usable : TFindOutcome::Unusable);
    QCOMPARE(results.MjpegVersionText, versionText);
    QCOMPARE(results.MjpegFlavour, flavour);
    QCOMPARE(results.MjpegAvailable, flavour != 0);
    QCOMPARE(results.MjpegFolder.isEmpty(), flavour == 0);
    QCOMPARE(ui.Requests.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
      QVERIFY2(ui.Requests[0].Text.contains(box), qPrintable(ui.Requests[0].Text));
      QVERIFY(ui.Requests[0].ShowDoNotShowAgain);
    }
  }

  // A missing mplex gives a warning about the whole tool set. A missing jpeg2yuv or mpeg2enc gives
  // an error naming the folder it must be in. Either way the tools end up unavailable.
  void missingMjpegtoolsFiles_data() {
    QTest::addColumn<QString>("removed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("box");
    QTest::newRow("mplex") << "mplex" << int(TMsgKind::Warning)
                           << "\"MJPEG Tools\" not found. \n\nIf you want to create some MPEG "
                              "pictures or audio only MPEG files with Corvida... \n";
    QTest::newRow("jpeg2yuv") << "jpeg2yuv" << int(TMsgKind::Error)
                              << "\"jpeg2yuv\" must be in the folder";
    QTest::newRow("mpeg2enc") << "mpeg2enc" << int(TMsgKind::Error)
                              << "\"mpeg2enc\" must be in the folder";
  }
  void missingMjpegtoolsFiles() {
    QFETCH(QString, removed);
    QFETCH(int, kind);
    QFETCH(QString, box);
    RemoveTool(removed);
    TScriptedUserInterface ui;
    TToolDiscovery results;
    QCOMPARE(FindMjpegtools(results, m_environment), TFindOutcome::Unusable);
    QVERIFY(!results.MjpegAvailable);
    QCOMPARE(results.MjpegFolder, QString());
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(int(ui.Requests[0].Kind), kind);
    QVERIFY2(ui.Requests[0].Text.contains(box), qPrintable(ui.Requests[0].Text));
  }

  // --- parsers on their own ---

  void versionTexts() {
    // The parsers work on lines alone: a line that is not a banner gives an empty text, and 1.8.0,
    // outside the 1.6.x and 2.x range, maps to flavour 0.
    QCOMPARE(VcdImagerVersionText(Lines(VcdxBuildBanner("2.0.1"))),
             QStringLiteral("VCDImager 2.0.1"));
    QCOMPARE(VcdImagerVersionText({QStringLiteral("no banner")}), QString());
    QCOMPARE(CdrdaoVersionText(Lines(CdrdaoBanner("1.2.4"))), QStringLiteral("Cdrdao 1.2.4"));
    QCOMPARE(MplexVersionText(Lines(MplexHelp("mjpegtools mplex-2 version 2.1.0 (2.2.7)"))),
             QStringLiteral("2.1.0"));
    QCOMPARE(MjpegFlavourFor(QStringLiteral("1.8.0")), 0);
  }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
