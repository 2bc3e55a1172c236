#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class TConsoleRun;

// Quoting of an argument as a POSIX shell would need it, for the command texts shown to the
// user. The process itself always gets the argument list, never this text.
QString ShellQuote(const QString& argument);
QString CommandLineText(const QString& program, const QStringList& arguments);

// Runs one console program as a child process in its own process group, with standard output
// and standard error merged, cuts the output into lines and reports start, lines, errors and
// end as events on the main thread.
class TGUI2Console : public QObject {
  Q_OBJECT

 public:
  // Exit code a killed child is reported with.
  static constexpr quint32 KillExitCode = 1223;

  explicit TGUI2Console(QObject* parent = nullptr);
  ~TGUI2Console() override;

  // Run settings, copied when a run starts: changing them affects only the next run.
  QString Application;      // the program to start
  QStringList Arguments;    // passed as a list, never through a shell
  QStringList Environment;  // "NAME=VALUE" entries added to the inherited environment
  QString HomeDirectory;    // working folder of the child; empty means ours
  QString LogFile;          // when set, every reported line is appended, followed by CR LF
  QString Prompt;           // text that marks an interactive prompt
  bool AutoTerminate = false;
  int TimeOutDelay = 50;  // milliseconds of idle output, 10..10000

  std::function<void(TGUI2Console*, const QString& command)> OnStart;
  std::function<void(TGUI2Console*, quint32 exitCode)> OnDone;
  std::function<void(TGUI2Console*, const QString& line)> OnLine;
  std::function<void(TGUI2Console*, const QString& error)> OnError;
  std::function<void(TGUI2Console*, bool& kill)> OnTimeOut;
  std::function<void(TGUI2Console*, const QString& status)> OnStatus;
  std::function<void(TGUI2Console*, const QString& line)> OnPrompt;
  std::function<void(TGUI2Console*)> OnPreTerminate;

  // The command text shown to the user: the program and its arguments, quoted.
  QString Command() const;

  void Start();
  void SendText(const QByteArray& bytes);
  void SendLine(const QString& text);
  // Ends the running tool (its whole process group); no further event of that run arrives.
  // afterEnd, when given, is called once the stopped process is really gone (for clean-up of
  // files it may still have been writing); it must not refer to this console.
  void Stop(std::function<void()> afterEnd = {});
  // Kills the tool at once, then does what Stop does.
  void Kill(std::function<void()> afterEnd = {});
  bool IsRunning() const;
  void DetachHandlers();
  // Process id of the current run's child, 0 when none.
  qint64 ProcessId() const;
  // The signal that ended the last run's child (0: it exited, or no run ended yet).
  int CrashSignal() const { return m_crashSignal; }
  // "SIGSEGV (Segmentation fault)".
  static QString SignalText(int signalNumber);
  // Runs of every console whose child has not ended yet, stopped ones included: a program that
  // quits after a cancel waits for none to be left, so that every clean-up after a stop is done.
  static int LiveRuns();

 private:
  friend class TConsoleRun;
  QPointer<TConsoleRun> m_run;
  int m_crashSignal = 0;
};

// Result of a synchronous run.
struct TCaptureResult {
  bool Started = false;
  bool TimedOut = false;
  int ExitCode = -1;
  QStringList Lines;
  QString Error;  // why the program did not start, empty otherwise
};

// Runs a console program synchronously (version probes) and returns its output lines and
// exit code. A program still running after timeoutMs is killed with its process group and
// reported as timed out. With splitOnLineFeed a line feed ends a line too (a final, possibly
// empty, entry is always added); without it a carriage return alone overwrites the last line.
TCaptureResult RunAndCapture(const QString& fileName, const QStringList& parameters,
                             int timeoutMs = 10000, bool splitOnLineFeed = true);
