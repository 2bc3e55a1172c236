/*
 * Runs a helper program through TGUI2Console and checks what the console reports through its
 * callbacks: how output is cut into lines and decoded, the order of start, error, status and done
 * events, exit codes, stdin forwarding, the log file, and what Stop and Kill leave behind. Each
 * test attaches a Recorder, sets Application and Arguments, calls Start, and then polls with QTRY
 * until OnDone has set done or the awaited lines are in. The helper's arguments are used as a
 * script of writes, pauses, exits and hangs. RunAndCapture and ShellQuote are checked at the end
 * with the same helper.
 */
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "exec/ConsoleIO.h"

namespace {

// Everything a run reported, in order.
struct Recorder {
  QStringList events;
  QStringList lines;
  // Starts at 0xFFFFFFFF so that a comparison with 0 or 7 fails unless OnDone really ran.
  quint32 exitCode = 0xFFFFFFFF;
  bool done = false;

  // Replaces every callback the tests inspect. Each one appends a tag to events, so a whole run's
  // order can be compared as one list. OnLine also keeps the text, and OnDone sets done, which the
  // QTRY loops wait for.
  void Attach(TGUI2Console& c) {
    c.OnStart = [this](TGUI2Console*, const QString&) { events << "start"; };
    c.OnLine = [this](TGUI2Console*, const QString& l) {
      events << "line";
      lines << l;
    };
    c.OnError = [this](TGUI2Console*, const QString& e) { events << "error:" + e; };
    c.OnPreTerminate = [this](TGUI2Console*) { events << "preterminate"; };
    c.OnStatus = [this](TGUI2Console*, const QString& s) { events << "status:" + s; };
    c.OnDone = [this](TGUI2Console*, quint32 code) {
      events << "done";
      exitCode = code;
      done = true;
    };
  }
};

// The state letter sits two characters after the last ')', and lastIndexOf is used because the
// command name in parentheses may itself hold ')'. For example, in "123 (helper) S" close is 11
// and text[13] is 'S'. A missing file or state 'Z' counts as not alive, so an exited but unreaped
// process counts as gone.
bool Alive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close > 0 && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Gives 0 both for a file that cannot be opened and for text that is not a number. Callers reject
// that with pid > 0.
qint64 ReadPid(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readAll().trimmed().toLongLong();
}

}  // namespace

class TestConsole : public QObject {
  Q_OBJECT

 private slots:
  // The actions hold backslash escapes as text (the C++ "\\r" is a backslash and an r), so the
  // helper, not this test, turns them into the bytes it writes.
  void lineSplitting_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("CR, CR LF, last line without delimiter")
        << QStringList{"out:a\\rb\\r\\nc"} << QStringList{"a", "b", "c"};
    QTest::newRow("LF only") << QStringList{"out:x\\ny\\n"} << QStringList{"x", "y"};
    // The pause makes the two writes arrive as separate reads, so the console must hold "abc"
    // until the newline comes.
    QTest::newRow("line split across writes")
        << QStringList{"out:abc", "sleep:60", "out:def\\n"} << QStringList{"abcdef"};
    // The CR ends one read and the LF begins the next, so the delimiter itself is split between
    // reads.
    QTest::newRow("CR LF split across writes")
        << QStringList{"out:one\\r", "sleep:60", "out:\\ntwo\\n"} << QStringList{"one", "two"};
    QTest::newRow("empty lines dropped")
        << QStringList{"out:\\n\\n\\r\\nx\\n\\r\\n\\n"} << QStringList{"x"};
    QTest::newRow("stdout and stderr merged in order")
        << QStringList{"out:1\\n", "sleep:30", "err:2\\n", "sleep:30", "out:3\\n"}
        << QStringList{"1", "2", "3"};
    // The two bytes of é decode as one character, while the lone 0xff byte comes out as U+FFFD.
    QTest::newRow("UTF-8 kept, invalid bytes replaced")
        << QStringList{"out:caf\\xc3\\xa9 \\xff!\\n"}
        << QStringList{QStringLiteral("caf\u00e9 \ufffd!")};
    QTest::newRow("nothing at all") << QStringList{} << QStringList{};
  }
  void lineSplitting() {
    QFETCH(QStringList, actions);
    QFETCH(QStringList, expected);
    TGUI2Console console;
    Recorder rec;
    rec.Attach(console);
    console.Application = ConsoleHelperPath();
    console.Arguments = actions;
    console.Start();
    // QTRY keeps the event loop running while it waits, which the console needs to deliver its
    // callbacks.
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, 10000);
    QCOMPARE(rec.lines, expected);
    QCOMPARE(rec.exitCode, 0u);
  }

  void eventOrder_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("exitCode");
    const QString helper = ConsoleHelperPath();
    QTest::newRow("normal run") << helper << QStringList{"out:hello\\n", "exit:7"}
                                << QStringList{"start", "line", "preterminate",
                                               "status:Normal Thread Termination", "done"}
                                << 7u;
    // A failed start reports start, one error carrying the errno text and number, then done with
    // exit code 1. No preterminate or status event comes.
    QTest::newRow("missing program")
        << QStringLiteral("/nonexistent/tool") << QStringList{}
        << QStringList{"start",
                       "error:Error Creating Process \"/nonexistent/tool\": No such file or "
                       "directory  Error Code :2",
                       "done"}
        << 1u;
    QTest::newRow("not executable")
        << TestDataPath() << QStringList{}
        << QStringList{"start",
                       "error:Error Creating Process \"" + TestDataPath() +
                           "\": Permission denied  Error Code :13",
                       "done"}
        << 1u;
    // A death by signal is reported as 128 plus the signal number, so SIGSEGV (11) gives 139.
    QTest::newRow("crash") << helper << QStringList{"crash"}
                           << QStringList{"start", "preterminate",
                                          "status:Normal Thread Termination", "done"}
                           << quint32(128 + SIGSEGV);
  }
  void eventOrder() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(quint32, exitCode);
    TGUI2Console console;
    Recorder rec;
    rec.Attach(console);
    console.Application = program;
    console.Arguments = arguments;
    console.Start();
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, 10000);
    QCOMPARE(rec.events, expected);
    QCOMPARE(rec.exitCode, exitCode);
    QVERIFY(!console.IsRunning());
  }

  void startWhileRunning() {
    TGUI2Console console;
    Recorder rec;
    rec.Attach(console);
    console.Application = ConsoleHelperPath();
    console.Arguments = {"sleep:200", "out:only once\\n"};
    console.Start();
    // The first child is still sleeping, so the second Start only reports an error. It gives no
    // start event, and the first run still prints its line exactly once.
    console.Start();
    QCOMPARE(rec.events, QStringList{"error:Process Already Running"});
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, 10000);
    QCOMPARE(rec.lines, QStringList{"only once"});
  }

  // Stop and Kill end the child and its grandchild, and nothing of the run is heard again.
  void stopEndsProcessGroup_data() {
    QTest::addColumn<bool>("kill");
    QTest::addColumn<bool>("ignoreTerm");
    QTest::newRow("stop") << false << false;
    QTest::newRow("stop, child ignores SIGTERM") << false << true;
    QTest::newRow("kill") << true << false;
  }
  // The helper writes its own pid and its child's pid to files before it prints "ready", so both
  // files are read only after that line. "late" must never be seen: after Stop or Kill the event
  // count stays the same and done stays false.
  void stopEndsProcessGroup() {
    QFETCH(bool, kill);
    QFETCH(bool, ignoreTerm);
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    const QString childFile = dir.filePath("child");
    TGUI2Console console;
    Recorder rec;
    rec.Attach(console);
    console.Application = ConsoleHelperPath();
    console.Arguments = {"pid:" + pidFile, "child:" + childFile};
    if (ignoreTerm) console.Arguments << "ignoreterm";
    console.Arguments << "out:ready\\n"
                      << "sleep:100"
                      << "out:late\\n"
                      << "hang";
    console.Start();
    QTRY_COMPARE_WITH_TIMEOUT(rec.lines, QStringList{"ready"}, 10000);
    const qint64 pid = ReadPid(pidFile);
    const qint64 child = ReadPid(childFile);
    QVERIFY(pid > 0 && child > 0);
    QVERIFY(Alive(pid) && Alive(child));
    const int eventsBefore = static_cast<int>(rec.events.size());
    if (kill)
      console.Kill();
    else
      console.Stop();
    // IsRunning is already false when the call returns, before the processes are seen to exit.
    QVERIFY(!console.IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!Alive(pid) && !Alive(child), 8000);
    // Leaves time for any stray line or done event to arrive before the events are counted.
    QTest::qWait(200);
    QCOMPARE(rec.events.size(), eventsBefore);
    QVERIFY(!rec.done);
  }

  // Each argument must reach the child literally. Blanks, quotes, $, ; and % must stay as written,
  // and the empty string must still arrive as an argument of its own.
  void argumentsReachChildUnchanged() {
    const QStringList odd = {"with blank",
                             "double\"quote",
                             "single'quote",
                             "$HOME",
                             "a;b",
                             "100%",
                             "two\nlines",
                             QStringLiteral("caf\u00e9 \u65e5\u672c"),
                             ""};
    TGUI2Console console;
    Recorder rec;
    rec.Attach(console);
    console.Application = ConsoleHelperPath();
    console.Arguments = QStringList{"argv"} + odd;
    console.Start();
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, 10000);
    // The helper frames each argument with [ ]; the newline splits one of them in two lines.
    const QString joined = rec.lines.join(QLatin1Char('\n'));
    QString expected;
    // The expected text is joined with '\n' because the argument holding a newline arrives as two
    // lines.
    for (const QString& a : odd) expected += (expected.isEmpty() ? "" : "\n") + ("[" + a + "]");
    QCOMPARE(joined, expected);
    // The text shown to the user quotes as a shell would.
    QCOMPARE(ShellQuote("single'quote"), QStringLiteral("'single'\\''quote'"));
    QCOMPARE(ShellQuote("plain-name_1.mpg"), QStringLiteral("plain-name_1.mpg"));
    QCOMPARE(ShellQuote(""), QStringLiteral("''"));
  }

  void stdinAndLogFile() {
    QTemporaryDir dir;
    const QString log = dir.filePath("run.log");
    TGUI2Console console;
    Recorder rec;
    rec.Attach(console);
    console.Application = ConsoleHelperPath();
    console.Arguments = {"out:ask\\n", "stdin"};
    console.LogFile = log;
    console.Start();
    QTRY_COMPARE_WITH_TIMEOUT(rec.lines, QStringList{"ask"}, 10000);
    // The line break is added by SendLine, while SendText sends its text as given.
    console.SendLine(QStringLiteral("first"));
    console.SendText("second\n");
    QTRY_COMPARE_WITH_TIMEOUT(rec.lines.size(), 3, 10000);
    console.Stop();
    QCOMPARE(rec.lines, (QStringList{"ask", "in:first", "in:second"}));
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The log holds every line with a CR LF ending.
    QCOMPARE(f.readAll(), QByteArray("ask\r\nin:first\r\nin:second\r\n"));
  }

  void floodKeepsEveryLineInOrder() {
    TGUI2Console console;
    Recorder rec;
    int count = 0;
    bool ordered = true;
    console.Application = ConsoleHelperPath();
    console.Arguments = {"flood:4"};
    // OnLine is set directly here instead of through Attach. The Recorder only provides the done
    // flag.
    console.OnLine = [&](TGUI2Console*, const QString& line) {
      ordered = ordered &&
                line == QStringLiteral("line %1 of the flood").arg(count, 9, 10, QLatin1Char('0'));
      ++count;
    };
    console.OnDone = [&](TGUI2Console*, quint32) { rec.done = true; };
    console.Start();
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, 30000);
    QVERIFY(ordered);
    // Each line is 28 bytes; the helper writes whole lines until 4 MiB are reached.
    QCOMPARE(count, (4 * 1024 * 1024 + 27) / 28);
  }

  // A line without a break is not decoded again for every chunk (40 MB took 17 s, 300 MB
  // never ended); a line past 1 MiB goes on cut to 1 MiB, followed by a warning that says so,
  // and the lines after it are whole.
  void longLineIsCut() {
    TGUI2Console console;
    Recorder rec;
    rec.Attach(console);
    console.Application = ConsoleHelperPath();
    console.Prompt = QStringLiteral("> ");
    // Each long line is expected to come out as exactly 1 MiB of 'x' followed by a warning line.
    // With "before" and "after" that makes six lines.
    console.Arguments = {"out:before\\n", "long:40", "out:\\nafter\\n", "long:2", "exit:0"};
    QElapsedTimer timer;
    timer.start();
    console.Start();
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, 60000);
    // The time limit catches a console that decodes the whole buffered line again on every chunk.
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(rec.lines.size(), 6);
    QCOMPARE(rec.lines[0], QStringLiteral("before"));
    QCOMPARE(rec.lines[1], QString(1024 * 1024, QLatin1Char('x')));
    QVERIFY2(rec.lines[2].contains("longer than 1 MiB was cut"), qPrintable(rec.lines[2]));
    QCOMPARE(rec.lines[3], QStringLiteral("after"));
    QCOMPARE(rec.lines[4], QString(1024 * 1024, QLatin1Char('x')));
    QVERIFY(rec.lines[5].contains("was cut"));
  }

  void runAndCapture_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QStringList>("expected");
    // With split set, output ending in a line break leaves an empty last entry. Without it, each
    // CR restarts the line, so "10%\r20%\r30%\r\n" gives "30%".
    QTest::newRow("LF, split") << QStringList{"out:x\\ny\\n"} << true << QStringList{"x", "y", ""};
    QTest::newRow("CR redraw overwrites") << QStringList{"out:10%\\r20%\\r30%\\r\\ndone\\r\\n"}
                                          << false << QStringList{"30%", "done"};
    QTest::newRow("stderr too, exit code")
        << QStringList{"err:Cdrdao version 1.2.4 - (C)\\n", "exit:1"} << true
        << QStringList{"Cdrdao version 1.2.4 - (C)", ""};
  }
  void runAndCapture() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, split);
    QFETCH(QStringList, expected);
    const TCaptureResult r = RunAndCapture(ConsoleHelperPath(), arguments, 10000, split);
    QVERIFY(r.Started);
    QCOMPARE(r.Lines, expected);
    // The expected exit code is 1 only for the row whose last action is "exit:1".
    QCOMPARE(r.ExitCode, arguments.last() == "exit:1" ? 1 : 0);
  }

  void runAndCaptureHangingAndMissing() {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    const TCaptureResult hung =
        RunAndCapture(ConsoleHelperPath(), {"pid:" + pidFile, "out:partial\\n", "hang"}, 500);
    QVERIFY(hung.Started);
    QVERIFY(hung.TimedOut);
    QVERIFY(!Alive(ReadPid(pidFile)));
    const TCaptureResult missing = RunAndCapture(QStringLiteral("no-such-tool-here"), {});
    QVERIFY(!missing.Started);
    // A program name that cannot be found fails before any start, with this error text.
    QCOMPARE(missing.Error, QStringLiteral("Could not find file no-such-tool-here"));
  }
};

QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
