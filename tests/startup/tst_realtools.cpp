/*
 * Runs real tool discovery against the tools installed on the build machine and pins their exact
 * version texts, so it passes only where those versions are present. The config folder is
 * redirected to a temporary directory before anything is read.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "app/MpvPlayer.h"
#include "settings/Language.h"
#include "startup/StartupFlags.h"
#include "startup/ToolDiscovery.h"

// The tools installed on this machine, found and probed as start-up does.
class TestRealTools : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    InitLanguage(false);
  }

  void installedTools() {
    TScriptedUserInterface ui;
    TDiscoveryEnvironment environment;
    // The player check comes from the media-player code; without it, the last check shows that
    // discovery ends the program.
    environment.CanCreatePlayer = MediaLibraryCanCreatePlayer;
    TToolDiscovery results;
    QCOMPARE(FindVcdImager(results, environment), TFindOutcome::Usable);
    QCOMPARE(results.ImagerVersionText, QStringLiteral("VCDImager 2.0.1"));
    QVERIFY(!results.VcdxMinfo.isEmpty() && !results.VcdxRip.isEmpty());
    QCOMPARE(FindMediaPlayer(results, environment), TFindOutcome::Usable);
    QCOMPARE(FindCdrDao(results, environment), TFindOutcome::Usable);
    QCOMPARE(results.CdrdaoVersionText, QStringLiteral("Cdrdao 1.2.4"));
    QVERIFY(results.BurningEnabled);
    QCOMPARE(FindMjpegtools(results, environment), TFindOutcome::Usable);
    QCOMPARE(results.MjpegVersionText, QStringLiteral("2.1.0"));
    QCOMPARE(results.MjpegFlavour, 5);
    // ui records every message request; an empty list means each tool was found without asking the
    // user anything.
    QVERIFY(ui.Requests.isEmpty());
    // Without the window's player check the core knows of no media library.
    QCOMPARE(FindMediaPlayer(results, TDiscoveryEnvironment()), TFindOutcome::EndProgram);
  }
};

QTEST_GUILESS_MAIN(TestRealTools)
#include "tst_realtools.moc"
