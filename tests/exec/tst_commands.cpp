#include <signal.h>

#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandGui2Console.h"
#include "exec/CommandsManager.h"

namespace {

struct TNoParam : TCommandParam {};

// Runs the console helper. Lines "E:x" become errors, "I:x" information; Prepare can decline.
class THelperCommand : public TCommandGui2Console {
 public:
  THelperCommand(const QString& name, QStringList actions, QStringList* journal,
                 int* depth = nullptr)
      : TCommandGui2Console(nullptr, std::make_shared<TNoParam>(), Options(name)),
        m_actions(std::move(actions)),
        m_journal(journal),
        m_depth(depth) {}

  bool Decline = false;
  bool DeclineSucceeds = true;

  void FilterLine(QString& line) override {
    TCommandGui2Console::FilterLine(line);
    if (line.startsWith("E:")) m_status.Errors << line.mid(2);
    if (line.startsWith("I:")) m_status.Infos << line.mid(2);
  }
  void Prepare(bool& ok) override {
    if (m_journal) *m_journal << "launch " + Name();
    if (m_depth) {
      // The manager must not nest one launch inside the previous command's completion.
      static int active = 0;
      ++active;
      *m_depth = qMax(*m_depth, active);
      QTimer::singleShot(0, [] { active = 0; });
    }
    if (Decline) {
      ok = false;
      if (DeclineSucceeds)
        m_status.SetSucceeded();
      else
        m_status.SetFailed();
    }
  }
  QString Executable = ConsoleHelperPath();
  QString GetExecutable() override { return Executable; }
  QStringList GetParameters() override { return m_actions; }
  QString GetWorkingDirectory() override { return QDir::tempPath(); }

 private:
  static TOptions Options(const QString& name) {
    TOptions o;
    o.Name = name;
    return o;
  }
  QStringList m_actions;
  QStringList* m_journal;
  int* m_depth;
};

struct RunResult {
  bool finished = false;
  bool allSucceeded = false;
};

}  // namespace

class TestCommands : public QObject {
  Q_OBJECT

  TScriptedUserInterface* ui = nullptr;
  TCommandsManager* manager = nullptr;
  QStringList journal;
  RunResult result;

  void RunAll(bool stopOnFailure = true, TCommandMemo* memo = nullptr) {
    result = {};
    TRunOptions options;
    options.RunName = QStringLiteral("TestRun");
    options.StopOnFailure = stopOnFailure;
    options.FailureSound = TRunSound::AuthoringFailure;
    options.SuccessSound = TRunSound::AuthoringSuccess;
    options.OnAllDone = [this](TCommandsManager*, bool all) {
      result.finished = true;
      result.allSucceeded = all;
    };
    options.CommandLines = memo;
    manager->Run(std::move(options));
  }

 private slots:
  void init() {
    ui = new TScriptedUserInterface;
    manager = new TCommandsManager;
    journal.clear();
  }
  void cleanup() {
    delete manager;
    delete ui;
  }

  void singleSuccessShowsNothing() {
    TRecordingMemo memo;
    manager->Add(new THelperCommand("quiet", {"out:just a line\\n"}, &journal));
    RunAll(true, &memo);
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QVERIFY(result.allSucceeded);
    QVERIFY(ui->Requests.isEmpty());
    QCOMPARE(ui->SoundCodes, QList<int>{3});
    QVERIFY(!manager->IsRunning());
    QCOMPARE(memo.lines.size(), 3);
    QVERIFY(memo.lines[1].endsWith("console_helper 'out:just a line\\n'"));
  }

  void failureWithTwoErrorsShowsOneBox() {
    manager->Add(
        new THelperCommand("tool", {"out:E:first problem\\nE: : second\\n", "exit:1"}, &journal));
    RunAll();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QVERIFY(!result.allSucceeded);
    QCOMPARE(ui->Requests.size(), 1);
    QCOMPARE(ui->Requests[0].Kind, TMsgKind::Error);
    QCOMPARE(
        ui->Requests[0].Text,
        QStringLiteral("\r\"tool\" execution failed:\r      first problem  \r      second  \r"));
    QCOMPARE(ui->SoundCodes, QList<int>{4});
  }

  // A tool that cannot be started or that crashes is named in the failure box, with the
  // system's reason or the signal's name (not "Error Code :2" or a bare "execution failed").
  void toolFailuresAreNamed_data() {
    QTest::addColumn<QString>("executable");  // empty: the helper
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing tool")
        << "/nonexistent/vcdxbuild" << QStringList{}
        << "Error Creating Process \"/nonexistent/vcdxbuild\": No such file or directory";
    QTest::newRow("crash") << "" << QStringList{"out:working\\n", "crash"}
                           << "\"console_helper\" was ended by the signal SIGSEGV "
                              "(Segmentation fault).";
  }
  void toolFailuresAreNamed() {
    QFETCH(QString, executable);
    QFETCH(QStringList, actions);
    QFETCH(QString, says);
    auto* command = new THelperCommand("tool", actions, &journal);
    if (!executable.isEmpty()) command->Executable = executable;
    manager->Add(command);
    RunAll();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QVERIFY(!result.allSucceeded);
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY2(ui->Requests[0].Text.contains(says), qPrintable(ui->Requests[0].Text));
  }

  void successInfosAreCollected() {
    manager->Add(new THelperCommand("one", {"out:I:ignored\\n"}, &journal));
    manager->Add(new THelperCommand("two", {"out:I:kept\\n"}, &journal));
    RunAll();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QCOMPARE(ui->Requests.size(), 1);
    QCOMPARE(ui->Requests[0].Text,
             QStringLiteral("\rCorvida success\r\r\r   \"two\" execution succeeded      \r"));
  }

  // exit code 2 counts as success only when the builder reported a finished image
  void exitCodeTwo_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("succeeded");
    QTest::newRow("image reported")
        << "I:finished ok, image created with 500 sectors [00:06:50] VideoCD, 1 track\\n"
        << true;
    QTest::newRow("no image line") << "I:something else\\n" << false;
    QTest::newRow("image line but an error") << "I:500 sectors [00:06:50] VideoCD, x\\nE:bad\\n"
                                             << false;
  }
  void exitCodeTwo() {
    QFETCH(QString, output);
    QFETCH(bool, succeeded);
    manager->Add(new THelperCommand("vcdxbuild", {"out:" + output, "exit:2"}, &journal));
    RunAll();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QCOMPARE(result.allSucceeded, succeeded);
  }

  void stopOnFailureVersusTryEveryFile_data() {
    QTest::addColumn<bool>("stopOnFailure");
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<int>("boxes");
    QTest::newRow("authoring run stops") << true << QStringList{"launch a", "launch b"} << 1;
    QTest::newRow("add-files run tries all")
        << false << QStringList{"launch a", "launch b", "launch c"} << 1;
  }
  void stopOnFailureVersusTryEveryFile() {
    QFETCH(bool, stopOnFailure);
    QFETCH(QStringList, launched);
    QFETCH(int, boxes);
    manager->Add(new THelperCommand("a", {}, &journal));
    manager->Add(new THelperCommand("b", {"exit:3"}, &journal));
    manager->Add(new THelperCommand("c", {}, &journal));
    RunAll(stopOnFailure);
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QCOMPARE(journal, launched);
    QCOMPARE(ui->Requests.size(), boxes);
    QCOMPARE(ui->Requests[0].Text, QStringLiteral("\r\"b\" execution failed."));
  }

  void cancelDuringSecondOfThree() {
    manager->Add(new THelperCommand("a", {}, &journal));
    manager->Add(new THelperCommand("b", {"out:started\\n", "hang"}, &journal));
    manager->Add(new THelperCommand("c", {}, &journal));
    QStringList log;
    connect(manager, &TCommandsManager::Log, [&](const QString& t) { log << t; });
    RunAll();
    QTRY_COMPARE_WITH_TIMEOUT(journal.size(), 2, 10000);
    auto* b = static_cast<THelperCommand*>(manager->Get(1));
    QTRY_VERIFY_WITH_TIMEOUT(b->Console() && b->Console()->ProcessId() > 0, 10000);
    const qint64 pid = b->Console()->ProcessId();
    manager->Cancel();
    manager->Cancel();  // a second press changes nothing
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QCOMPARE(journal, (QStringList{"launch a", "launch b"}));
    QCOMPARE(ui->Requests.size(), 1);
    QCOMPARE(ui->Requests[0].Kind, TMsgKind::Warning);
    QCOMPARE(ui->Requests[0].Text, QStringLiteral("\r\"b\" execution cancelled."));
    QCOMPARE(ui->SoundCodes, QList<int>{4});
    QVERIFY(log.contains("Please wait while cancelling..."));
    QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0, 5000);
  }

  void declinedPrepareAndSkipFollowing() {
    auto* a = new THelperCommand("a", {}, &journal);
    a->Decline = true;  // decides the work is already done
    a->SkipFollowing = 2;
    manager->Add(a);
    manager->Add(new THelperCommand("b", {"exit:1"}, &journal));
    manager->Add(new THelperCommand("c", {"exit:1"}, &journal));
    manager->Add(new THelperCommand("d", {}, &journal));
    RunAll();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QCOMPARE(journal, (QStringList{"launch a", "launch d"}));
    QVERIFY(result.allSucceeded == false);  // skipped commands never succeeded...
    QVERIFY(ui->Requests.isEmpty());        // ...but are not reported
    QCOMPARE(ui->SoundCodes, QList<int>{3});
  }

  void declinedPrepareThatFailsStopsTheRun() {
    auto* a = new THelperCommand("a", {}, &journal);
    a->Decline = true;
    a->DeclineSucceeds = false;
    manager->Add(a);
    manager->Add(new THelperCommand("b", {}, &journal));
    RunAll();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QCOMPARE(journal, QStringList{"launch a"});
  }

  void runOf2000CommandsDoesNotNest() {
    int depth = 0;
    for (int i = 0; i < 2000; ++i) {
      auto* c = new THelperCommand(QString::number(i), {}, &journal, &depth);
      c->Decline = true;
      manager->Add(c);
    }
    RunAll();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 30000);
    QCOMPARE(journal.size(), 2000);
    QCOMPARE(journal.last(), QStringLiteral("launch 1999"));
    QCOMPARE(depth, 1);
    QVERIFY(manager->IsEmpty());
  }

  void elapsedTimes_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << qint64(7042) << "07s 042ms";
    QTest::newRow("minutes") << qint64(3 * 60000 + 7042) << "03m 07s 042ms";
    QTest::newRow("hours") << qint64(3600000 + 3 * 60000 + 7042) << "1h 03m 07s 042ms";
    QTest::newRow("hours, zero minutes") << qint64(2 * 3600000 + 5) << "2h 00m 00s 005ms";
  }
  void elapsedTimes() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(FormatElapsed(ms), text);
  }

  void logTags() {
    QCOMPARE(MakeLogTag("INFO:", LogLevel::Information, "  info: hello "),
             QStringLiteral("<log level=\"information\">hello</log>"));
    QCOMPARE(MakeLogTag({}, LogLevel::Error, "   "), QString());
  }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
