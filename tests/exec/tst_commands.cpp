/*
 * Tests for the command manager: each THelperCommand runs the console helper with its action
 * strings as arguments (print a line, sleep, hang, crash, exit with a code), and the manager runs
 * the commands one after another or side by side in slots. A command writes "launch name" to a
 * shared journal in Prepare, stamps its start and end on one shared clock, and can decline to
 * start. Each test builds a fresh scripted user interface and manager in init, adds commands,
 * starts them through RunAll and waits with QTRY until OnAllDone sets the result. It then compares
 * the journal, the dialog requests, the sound codes and the log lines.
 */
#include <signal.h>

#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandGui2Console.h"
#include "exec/CommandsManager.h"

namespace {

// Carries no data; it exists only because the base constructor needs a parameter object.
struct TNoParam : TCommandParam {};

// Runs the console helper. Lines "E:x" become errors, "I:x" information; Prepare can decline.
class THelperCommand : public TCommandGui2Console {
 public:
  // The journal and depth pointers are borrowed from the test and may be null, since Prepare
  // checks both before use; the finished handler and log sink are moved into the options built by
  // Options.
  THelperCommand(const QString& name, QStringList actions, QStringList* journal,
                 int* depth = nullptr, TCommandFinishedHandler finished = {}, TLogSink sink = {})
      : TCommandGui2Console(nullptr, std::make_shared<TNoParam>(),
                            Options(name, std::move(finished), std::move(sink))),
        m_actions(std::move(actions)),
        m_journal(journal),
        m_depth(depth) {}

  // When set, Prepare reports back through ok that the command will not start, and DeclineSucceeds
  // chooses whether its status is marked succeeded or failed.
  bool Decline = false;
  bool DeclineSucceeds = true;
  // A box shown when the command starts (as a file refused by its size has).
  QString BoxAtLaunch;
  // When the command started and ended, in milliseconds of one clock shared by all.
  qint64 StartedAt = -1;
  qint64 EndedAt = -1;
  // The function-local static timer starts on the first call, so every command measures from one
  // origin and start and end times of different commands can be compared, as
  // slotsRunToolsSideBySide does with b's start and a's end.
  static qint64 Now() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
  }

  // The end is stamped before the base class handles completion, so the time is taken before any
  // finished handler or following command runs.
  void Finished(QObject* sender, quint32 exitCode) override {
    EndedAt = Now();
    TCommandGui2Console::Finished(sender, exitCode);
  }

  // The base filter runs first and the prefix is checked on the line it leaves; mid(2) drops only
  // the two-character tag, so "E:first problem" adds "first problem" to the errors.
  void FilterLine(QString& line) override {
    TCommandGui2Console::FilterLine(line);
    if (line.startsWith("E:")) m_status.Errors << line.mid(2);
    if (line.startsWith("I:")) m_status.Infos << line.mid(2);
  }
  // The launch is journaled before any decline, so declined commands still show up as "launch
  // name" entries.
  void Prepare(bool& ok) override {
    StartedAt = Now();
    if (m_journal) *m_journal << "launch " + Name();
    if (!BoxAtLaunch.isEmpty()) UserInterface().ShowMessage(TMsgKind::Error, BoxAtLaunch);
    if (m_depth) {
      // The manager must not nest one launch inside the previous command's completion.
      static int active = 0;
      // active is one counter for all commands and is reset to zero by a zero-delay timer on the
      // next event loop turn, so depth ends up as the largest number of launches made within one
      // turn; a launch made inside the previous command's completion would push it above one.
      ++active;
      *m_depth = qMax(*m_depth, active);
      QTimer::singleShot(0, [] { active = 0; });
    }
    // A declined command never gets its status from a process, so it is set here; with
    // DeclineSucceeds false the run sees a failure, which is what
    // declinedPrepareThatFailsStopsTheRun relies on.
    if (Decline) {
      ok = false;
      if (DeclineSucceeds)
        m_status.SetSucceeded();
      else
        m_status.SetFailed();
    }
  }
  // Defaults to the helper; toolFailuresAreNamed swaps in a path that does not exist to get a
  // start failure.
  QString Executable = ConsoleHelperPath();
  QString GetExecutable() override { return Executable; }
  // The action list goes to the helper unchanged as its command-line arguments.
  QStringList GetParameters() override { return m_actions; }
  QString GetWorkingDirectory() override { return QDir::tempPath(); }

 private:
  static TOptions Options(const QString& name, TCommandFinishedHandler finished, TLogSink sink) {
    TOptions o;
    o.Name = name;
    o.FinishedHandler = std::move(finished);
    o.LogSink = std::move(sink);
    return o;
  }
  QStringList m_actions;
  // Not owned: both point into the test fixture or a local of the test and must outlive the
  // command.
  QStringList* m_journal;
  int* m_depth;
};

// Filled only by the OnAllDone callback; RunAll resets it, so finished turns true only for the run
// just started.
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

  // result is cleared before the run starts so a result left from an earlier run cannot satisfy
  // the QTRY wait. memo, when given, collects the command lines, and slotCount sets how many
  // commands may run at once.
  void RunAll(bool stopOnFailure = true, TCommandMemo* memo = nullptr, int slotCount = 1) {
    result = {};
    TRunOptions options;
    options.RunName = QStringLiteral("TestRun");
    options.StopOnFailure = stopOnFailure;
    options.FailureSound = TRunSound::AuthoringFailure;
    options.SuccessSound = TRunSound::AuthoringSuccess;
    // Captures this; the manager is deleted in cleanup before the fixture's next test, so the
    // callback cannot outlive the fixture.
    options.OnAllDone = [this](TCommandsManager*, bool all) {
      result.finished = true;
      result.allSucceeded = all;
    };
    options.CommandLines = memo;
    options.Slots = slotCount;
    manager->Run(std::move(options));
  }

  // A command of the ordered runs below: its end is journaled and asks a question, its lines
  // go to `log`.
  THelperCommand* Ordered(const QString& name, const QStringList& actions, QStringList* log) {
    // The finished handler both journals the end, with " (failed)" on a failed status, and asks a
    // question; the question lands in ui->Requests, so the ordered tests can see where each
    // command's completion falls among the boxes.
    return new THelperCommand(
        name, actions, &journal, nullptr,
        [this](TCommandInterface* sender, TExecuteStatus& status, bool&, TCommandParam*) {
          journal << "handled " + sender->Name() + (status.IsSucceeded() ? "" : " (failed)");
          UserInterface().Ask(TMsgKind::Confirmation, "question " + sender->Name(),
                              TMsgButton::Yes | TMsgButton::No, TMsgButton::Yes);
        },
        [log](QObject*, const QString& line) { *log << line; });
  }

 private slots:
  // A fresh user interface and manager per test keep requests, sounds and queued commands from
  // leaking between tests.
  void init() {
    ui = new TScriptedUserInterface;
    manager = new TCommandsManager;
    journal.clear();
  }
  void cleanup() {
    // The manager goes first, before the user interface it may still report to.
    delete manager;
    delete ui;
  }

  // Sound code 3 is what a successful run records here; failed and cancelled runs record 4. The
  // memo holds three lines, the second ending with the helper's command line and its quoted
  // argument.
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

  // Both error lines land in a single box, each on its own line between \r separators; "E: :
  // second" appears in it as "second".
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
    // An empty value keeps the helper as the executable.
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

  // After two successful commands, exactly one box is shown, and it names only "two".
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
    // With exit code 2 the run succeeds only when an image line was printed and no error line came
    // with it, as the three rows check.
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

  // Command b fails with exit code 3: stopping on failure never launches c, trying every file
  // launches all three, and both runs show one failure box.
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
    // Waiting for two launches and then for b's process id makes sure Cancel hits a process that
    // is really running.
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
    // kill with signal 0 only probes whether the process exists; a nonzero return means b's helper
    // is gone.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0, 5000);
  }

  void declinedPrepareAndSkipFollowing() {
    auto* a = new THelperCommand("a", {}, &journal);
    a->Decline = true;  // decides the work is already done
    // Skipping the next two commands means b and c never launch, so their exit code 1 never runs
    // and d comes next.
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

  // Each declined command ends inside its own start; a depth of 1 after 2000 of them shows every
  // launch came in a new event loop turn rather than nested in the previous completion.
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

  // Two tools of one second each: with two slots the second starts before the first ends.
  void slotsRunToolsSideBySide_data() {
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<bool>("overlap");
    QTest::newRow("one slot") << 1 << false;
    QTest::newRow("two slots") << 2 << true;
  }
  void slotsRunToolsSideBySide() {
    QFETCH(int, slotCount);
    QFETCH(bool, overlap);
    // Each sleeps a second, so with one slot b can only start after a's end, and with two it
    // starts before.
    auto* a = new THelperCommand("a", {"sleep:1000"}, &journal);
    auto* b = new THelperCommand("b", {"sleep:1000"}, &journal);
    manager->Add(a);
    manager->Add(b);
    RunAll(true, nullptr, slotCount);
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 20000);
    QVERIFY(result.allSucceeded);
    QVERIFY(a->EndedAt > a->StartedAt && b->EndedAt > b->StartedAt);
    QCOMPARE(b->StartedAt < a->EndedAt, overlap);
    QCOMPARE(journal, (QStringList{"launch a", "launch b"}));
  }

  // A later command that ends first waits for the earlier ones: its log lines, the box it
  // showed when it started, its finished handler and its question all come after theirs; a
  // failure loses nothing of the others (unless the run stops at a failure, which ends and
  // drops the commands after it).
  void slotsKeepTheCommandsOrder_data() {
    QTest::addColumn<bool>("stopOnFailure");
    QTest::addColumn<QStringList>("handled");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("every file tried")
        << false << QStringList{"handled a", "handled b", "handled c (failed)", "handled d"}
        << QStringList{"question a", "box of b",   "question b",
                       "question c", "question d", "\r\"c\" execution failed:\r      c broke  \r"};
    QTest::newRow("stop at the failure")
        << true << QStringList{"handled a", "handled b", "handled c (failed)"}
        << QStringList{"question a", "box of b", "question b", "question c",
                       "\r\"c\" execution failed:\r      c broke  \r"};
  }
  void slotsKeepTheCommandsOrder() {
    QFETCH(bool, stopOnFailure);
    QFETCH(QStringList, handled);
    QFETCH(QStringList, boxes);
    QStringList log;
    // Four slots let every command start at once; a sleeps 800 ms so b ends before it and must
    // wait to be reported.
    THelperCommand* a = Ordered("a", {"sleep:800", "out:I:line of a\n"}, &log);
    THelperCommand* b = Ordered("b", {"out:I:line of b\n"}, &log);
    b->BoxAtLaunch = "box of b";
    THelperCommand* c = Ordered("c", {"out:E:c broke\n", "exit:1"}, &log);
    THelperCommand* d = Ordered("d", {"sleep:1500", "out:I:line of d\n"}, &log);
    for (THelperCommand* command : {a, b, c, d}) manager->Add(command);
    RunAll(stopOnFailure, nullptr, 4);
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 20000);
    QVERIFY(!result.allSucceeded);
    // Without b ending first, the order checks below would pass trivially.
    QVERIFY2(b->EndedAt < a->EndedAt, "b must end first for the test to mean anything");
    // Launch order with four slots is not what is checked here, so the launch entries are dropped
    // and only the handled entries are compared.
    journal.removeIf([](const QString& entry) { return entry.startsWith("launch "); });
    QCOMPARE(journal, handled);
    QStringList texts;
    for (const TDialogRequest& request : ui->Requests) texts << request.Text;
    QCOMPARE(texts, boxes);
    QVERIFY2(log.indexOf("I:line of a") >= 0 && log.indexOf("I:line of a") < log.indexOf("[b]") &&
                 log.indexOf("I:line of b") < log.indexOf("[c]"),
             qPrintable(log.join('|')));
    // Stopping at c's failure ends d before its 1500 ms sleep is over, so its line never reaches
    // the log.
    QCOMPARE(log.contains("I:line of d"), !stopOnFailure);
  }

  // Cancel ends every running tool; a command not started yet never starts.
  void slotsCancelStopsEveryRunningTool() {
    manager->Add(new THelperCommand("a", {"out:started\n", "hang"}, &journal));
    manager->Add(new THelperCommand("b", {"out:started\n", "hang"}, &journal));
    manager->Add(new THelperCommand("c", {}, &journal));
    RunAll(true, nullptr, 2);
    QList<qint64> pids;
    for (int i = 0; i < 2; ++i) {
      auto* command = static_cast<THelperCommand*>(manager->Get(i));
      QTRY_VERIFY_WITH_TIMEOUT(command->Console() && command->Console()->ProcessId() > 0, 10000);
      pids << command->Console()->ProcessId();
    }
    manager->Cancel();
    manager->Cancel();
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 10000);
    QCOMPARE(journal, (QStringList{"launch a", "launch b"}));
    QCOMPARE(ui->Requests.size(), 1);
    // Only one cancel box is shown, and it names the first command, a.
    QCOMPARE(ui->Requests[0].Text, QStringLiteral("\r\"a\" execution cancelled."));
    QCOMPARE(ui->SoundCodes, QList<int>{4});
    QVERIFY(!manager->IsRunning());
    for (qint64 pid : pids) QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0, 5000);
  }

  // Commands that end inside their own start (an analysis taken from its cache) keep their
  // order and never nest, with several slots too.
  void slotsWithCommandsThatEndAtOnce() {
    int depth = 0;
    // Three slots of commands that end at once; depth may reach 3 because one event loop turn can
    // fill each slot once.
    for (int i = 0; i < 500; ++i) {
      auto* c = new THelperCommand(QString::number(i), {}, &journal, &depth);
      c->Decline = true;
      manager->Add(c);
    }
    RunAll(true, nullptr, 3);
    QTRY_VERIFY_WITH_TIMEOUT(result.finished, 30000);
    QCOMPARE(journal.size(), 500);
    QCOMPARE(journal.last(), QStringLiteral("launch 499"));
    QVERIFY(depth >= 1 && depth <= 3);  // a turn of the event loop starts at most a slot each
    QVERIFY(result.allSucceeded);
  }

  // For example, 3 * 60000 + 7042 = 187042 ms gives "03m 07s 042ms": minutes, seconds and
  // milliseconds are zero-padded, hours are not, and zero minutes still show once hours are
  // present.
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
    // The text loses its "info:" prefix, matched against "INFO:" regardless of case, and its
    // surrounding spaces; text that is only whitespace gives an empty string and no tag.
    QCOMPARE(MakeLogTag("INFO:", LogLevel::Information, "  info: hello "),
             QStringLiteral("<log level=\"information\">hello</log>"));
    QCOMPARE(MakeLogTag({}, LogLevel::Error, "   "), QString());
  }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
