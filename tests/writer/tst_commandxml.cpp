/*
 * Tests the command that writes the XML description from a project snapshot, run by the command
 * manager like any other command. Each test builds a TTestProject, puts its properties in a
 * TXmlGenerationInfo and hands it to Run. Run queues one TCommandXml in a fresh TCommandsManager
 * and waits up to five seconds for the OnAllDone callback. The AfterCommand connection copies the
 * command's status errors and infos into a TRun, and the scripted user interface records message
 * requests and sound codes for the failure cases.
 */
#include <QtTest>

#include "TestSupport.h"
#include "WriterTestHelpers.h"
#include "exec/CommandsManager.h"
#include "platform/OverwriteConfirmation.h"
#include "vcdimager/CommandXml.h"

// The description command: a command without a process, run by the command manager like the
// others.
class TestCommandXml : public QObject {
  Q_OBJECT

  struct TRun {
    // Set by OnAllDone; Run waits on it, so a run that never ends fails at the timeout.
    bool Finished = false;
    bool Succeeded = false;
    // Every text the command hands to its authoring log callback, including the "ERROR: " lines of
    // failures.
    QStringList Log;
    QStringList Errors;
    QStringList Infos;
  };

  // Runs one description command as its own run and waits for its end.
  static void Run(std::shared_ptr<TXmlGenerationInfo> info, TRun& run, bool afterRun = false) {
    TCommandsManager manager;
    auto* command = new TCommandXml(
        nullptr, info,
        TCommandXml::AuthoringOptions([&run](QObject*, const QString& text) { run.Log << text; }));
    // A failed QCOMPARE only returns from Run, before the command is added, so the caller must
    // check for a failed test itself.
    QCOMPARE(command->CommandKind, 4);
    manager.Add(command);
    // The status is copied when the command ends, so errors and infos can still be read after
    // manager.Run returns.
    QObject::connect(&manager, &TCommandsManager::AfterCommand, [&run, command](bool) {
      run.Errors = command->Status().Errors;
      run.Infos = command->Status().Infos;
    });
    TRunOptions options;
    options.RunName = QStringLiteral("GoVcdCreation");
    options.CallAfterRun = afterRun;
    options.FailureSound = TRunSound::AuthoringFailure;
    options.SuccessSound = TRunSound::AuthoringSuccess;
    // all tells whether every command of the run succeeded; here there is only one.
    options.OnAllDone = [&run](TCommandsManager*, bool all) {
      run.Finished = true;
      run.Succeeded = all;
    };
    manager.Run(std::move(options));
    // The waiting macro spins the event loop, which is what lets the manager run the command while
    // run and manager are still alive.
    QTRY_VERIFY_WITH_TIMEOUT(run.Finished, 5000);
  }

  // One temporary folder for the whole test object; each test writes its own file name in it.
  QTemporaryDir dir;

 private slots:
  void writesTheDescription() {
    TScriptedUserInterface ui;
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    t.Properties->XmlFileName = dir.filePath(QStringLiteral("disc.xml"));
    // Registered as already confirmed for the target path; the final check expects the run to have
    // cleared it.
    TConfirmedOutputName field{dir.filePath(QStringLiteral("disc.xml")), true};
    RegisterConfirmedOutputName(&field);

    auto info = std::make_shared<TXmlGenerationInfo>();
    info->Properties = t.Properties;
    QStringList events;
    QString shown;
    info->OnBeforeXml = [&events](QObject*) { events << QStringLiteral("before"); };
    info->OnXmlGenerated = [&events, &shown](QObject*, const QString& text) {
      events << QStringLiteral("generated");
      shown = text;
    };
    TRun run;
    Run(info, run);
    // Unregistered before the early return, so a failed Run leaves no pointer to this stack object
    // behind.
    UnregisterConfirmedOutputName(&field);
    if (QTest::currentTestFailed()) return;

    QVERIFY(run.Succeeded);
    QCOMPARE(events, (QStringList{"before", "generated"}));
    QFile file(t.Properties->XmlFileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QCOMPARE(written, shown + QLatin1Char('\n'));
    QVERIFY(written.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE videocd")));
    QCOMPARE(run.Infos, QStringList{"Internally computed XML generated successfully"});
    QVERIFY(run.Log.contains(QStringLiteral("Internally computed XML generated successfully")));
    QVERIFY(!field.Confirmed);
  }

  void failures_data() {
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("error");
    QTest::newRow("no snapshot")
        << false << "x.xml"
        << "Unable to generate the internally computed XML file, execution aborted...";
    QTest::newRow("no file name")
        << true << ""
        << "Unable to generate the internally computed XML file (bad filename), execution "
           "aborted...";
    // The reason is told with the file.
    QTest::newRow("folder missing")
        << true << "missing/x.xml"
        << "Unable to create the new file \"%1\" (No such file or directory)";
  }
  void failures() {
    QFETCH(bool, snapshot);
    QFETCH(QString, fileName);
    QFETCH(QString, error);
    TScriptedUserInterface ui;
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    // An empty name stays a null QString instead of becoming the folder path, which gives the bad
    // filename row.
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    t.Properties->XmlFileName = path;
    auto info = std::make_shared<TXmlGenerationInfo>();
    if (snapshot) info->Properties = t.Properties;
    TRun run;
    Run(info, run);
    QVERIFY(run.Finished);
    QVERIFY(!run.Succeeded);
    // The "folder missing" row names the full path it failed on.
    if (error.contains(QLatin1String("%1"))) error = error.arg(path);
    QCOMPARE(run.Errors, QStringList{error});
    QVERIFY(run.Log.contains(QStringLiteral("ERROR: ") + error));
    // Each failure raises exactly one error message to the user.
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
    QCOMPARE(ui.SoundCodes, QList<int>{4});
  }

  // After a burn the authoring run calls AfterRun, which takes the description away.
  void afterRunRemovesTheFile() {
    TScriptedUserInterface ui;
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    t.Properties->XmlFileName = dir.filePath(QStringLiteral("gone.xml"));
    auto info = std::make_shared<TXmlGenerationInfo>();
    info->Properties = t.Properties;
    TRun run;
    // CallAfterRun makes the run call AfterRun once the command has succeeded.
    Run(info, run, true);
    QVERIFY(run.Succeeded);
    QVERIFY(!QFile::exists(t.Properties->XmlFileName));
  }
};

QTEST_GUILESS_MAIN(TestCommandXml)
#include "tst_commandxml.moc"
