/*
 * Runs console tools as child processes, both for the window and for blocking captures.
 * TGUI2Console copies its settings and callbacks into a new TConsoleRun on each Start. The run
 * starts the process from the event loop, splits its merged output into lines in bounded chunks,
 * and passes them to the callbacks and an optional log file. A timer watches for a prompt or for
 * silence, and the exit code is reported at the end. Stop and Kill detach the run: it signals the
 * child's process group, delivers nothing more and deletes itself once the child is gone;
 * RunAndCapture instead blocks until the tool ends or times out and returns its output as lines.
 */
#include "exec/ConsoleIO.h"

#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "exec/LogLines.h"

namespace {

// Serialises starting, writing to and killing console processes.
QMutex& ConsoleLock() {
  static QMutex lock;
  return lock;
}

// Time between the SIGTERM of a graceful stop and the SIGKILL that follows it.
constexpr int kTerminateGraceMs = 3000;
// Bytes handled per event-loop turn, so that a tool that floods its output never freezes
// the window.
constexpr qint64 kChunkBytes = 64 * 1024;
// A tool line longer than this is cut.
constexpr qsizetype kMaxLineBytes = 1024 * 1024;

// A negative pid sends the signal to the whole group the child leads after setsid. A pid of 0 or
// less is ignored, so a run that never started never signals this program's own group.
void SignalGroup(qint64 pid, int sig) {
  if (pid > 0) ::kill(static_cast<pid_t>(-pid), sig);
}

// A name containing a slash is used as a path. Otherwise it is looked up on the search path, and
// kept as given if it is not found.
QString ResolveProgram(const QString& program) {
  if (program.contains(QLatin1Char('/'))) return program;
  const QString found = QStandardPaths::findExecutable(program);
  return found.isEmpty() ? program : found;
}

// errno-like code for a program that cannot be started, as the process error reports it.
int StartErrorCode(const QString& program) {
  const QFileInfo info(ResolveProgram(program));
  if (!info.exists()) return ENOENT;
  if (info.isDir() || !info.isExecutable()) return EACCES;
  return ENOEXEC;
}

void SetUpProcess(QProcess& process) {
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Its own process group, so that stopping the run ends every process of a pipeline; and
  // the tool dies with this program (killed, crashed) instead of running on as an orphan.
  const pid_t parent = ::getpid();
  // The modifier runs in the child between fork and exec.
  process.setChildProcessModifier([parent] {
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // this program ended before the line above
  });
}

// Plain ASCII letters, digits and the listed punctuation need no quoting; any other character,
// non-ASCII included, forces quotes.
bool IsSafeShellChar(QChar c) {
  if (c.unicode() >= 128) return false;
  return c.isLetterOrNumber() || QStringLiteral("_@%+=:,./-").contains(c);
}

}  // namespace

// Builds a shell-readable form of one argument for display. Empty gives two single quotes and a
// safe word stays bare. Anything else goes in single quotes, with each quote written as quote,
// backslash, quote, quote, so it's becomes 'it'\''s'.
QString ShellQuote(const QString& argument) {
  if (argument.isEmpty()) return QStringLiteral("''");
  bool safe = true;
  for (QChar c : argument) {
    if (!IsSafeShellChar(c)) {
      safe = false;
      break;
    }
  }
  if (safe) return argument;
  QString quoted = argument;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Used for the OnStart text and for Command(); the process itself receives its arguments unquoted.
QString CommandLineText(const QString& program, const QStringList& arguments) {
  QString text = ShellQuote(program);
  for (const QString& a : arguments) text += QLatin1Char(' ') + ShellQuote(a);
  return text;
}

// Counts TConsoleRun objects that are alive, detached ones included; LiveRuns reads it.
static int& LiveRunCount() {
  static int count = 0;
  return count;
}

// One run of a console program. It outlives a Stop: detached, it ends its process group and
// deletes itself once the child is gone, delivering nothing.
class TConsoleRun : public QObject {
 public:
  // Every setting and callback is copied, so later changes to the owner, DetachHandlers included,
  // do not reach a run in progress. The idle delay is clamped to 10..10000 ms, so 0 becomes 10.
  TConsoleRun(TGUI2Console* owner)
      : m_liveRun(),
        m_owner(owner),
        m_application(owner->Application),
        m_arguments(owner->Arguments),
        m_environment(owner->Environment),
        m_home(owner->HomeDirectory),
        m_prompt(owner->Prompt),
        m_autoTerminate(owner->AutoTerminate),
        m_timeOutDelay(qBound(10, owner->TimeOutDelay, 10000)),
        m_onStart(owner->OnStart),
        m_onDone(owner->OnDone),
        m_onLine(owner->OnLine),
        m_onError(owner->OnError),
        m_onTimeOut(owner->OnTimeOut),
        m_onStatus(owner->OnStatus),
        m_onPrompt(owner->OnPrompt),
        m_onPreTerminate(owner->OnPreTerminate) {
    if (!owner->LogFile.isEmpty()) {
      m_log.setFileName(owner->LogFile);
      // A log file that cannot be opened is reported through OnError from the event loop, after
      // Start has returned. The run still goes on without a log.
      if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString message = m_log.errorString();
        QTimer::singleShot(0, this, [this, message] {
          if (!m_detached && m_onError) m_onError(m_owner, message);
        });
      }
    }
  }

  // A process still running here is killed as a group and waited for up to two seconds. The
  // afterEnd given to Terminate runs last.
  ~TConsoleRun() override {
    if (m_process.state() != QProcess::NotRunning) {
      SignalGroup(m_pid, SIGKILL);
      m_process.waitForFinished(2000);
    }
    if (m_afterEnd) m_afterEnd();
  }

  // Runs from the event loop after Start. Detach is checked before and after OnStart, because a
  // Stop may come in between or from inside OnStart.
  void Begin() {
    if (m_detached) {
      deleteLater();
      return;
    }
    if (m_onStart) m_onStart(m_owner, CommandLineText(m_application, m_arguments));
    if (m_detached) {
      deleteLater();
      return;
    }
    SetUpProcess(m_process);
    if (!m_home.isEmpty()) m_process.setWorkingDirectory(m_home);
    // Entries are NAME=VALUE pairs added on top of this program's environment. An entry with no
    // equals sign, or one that starts with it, is ignored.
    if (!m_environment.isEmpty()) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const QString& entry : m_environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0) env.insert(entry.left(eq), entry.mid(eq + 1));
      }
      m_process.setProcessEnvironment(env);
    }
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, this,
                     [this] { ReadAvailable(false); });
    QObject::connect(&m_process, &QProcess::finished, this,
                     [this](int code, QProcess::ExitStatus status) { Finished(code, status); });
    QObject::connect(&m_process, &QProcess::errorOccurred, this,
                     [this](QProcess::ProcessError error) {
                       if (error == QProcess::FailedToStart) StartFailed();
                     });
    // The idle timer runs only if something uses it: a prompt, auto-termination or a timeout
    // handler.
    if (!m_prompt.isEmpty() || m_autoTerminate || m_onTimeOut) {
      m_idle.setInterval(m_timeOutDelay);
      QObject::connect(&m_idle, &QTimer::timeout, this, [this] { Idle(); });
      m_idle.start();
    }
    {
      QMutexLocker lock(&ConsoleLock());
      m_process.start(m_application, m_arguments, QIODevice::ReadWrite);
    }
    // The pid is read after start; for a process that did not start it stays at 0, so SignalGroup
    // then does nothing.
    m_pid = m_process.processId();
  }

  void Detach() { m_detached = true; }
  bool Detached() const { return m_detached; }
  bool Terminating() const { return m_terminating; }
  qint64 Pid() const { return m_pid; }

  // Ends the child and its group; the run deletes itself once the child is gone.
  void Terminate(bool kill, std::function<void()> afterEnd) {
    // The run is detached at once, so no callback fires after Stop. If the child is already gone
    // the run deletes itself now; otherwise Finished deletes it.
    m_afterEnd = std::move(afterEnd);
    m_detached = true;
    m_terminating = true;
    m_idle.stop();
    if (m_process.state() == QProcess::NotRunning) {
      deleteLater();
      return;
    }
    {
      QMutexLocker lock(&ConsoleLock());
      SignalGroup(m_pid, kill ? SIGKILL : SIGTERM);
    }
    // A graceful stop turns into SIGKILL after the grace time. The timer is tied to the run, so it
    // never fires after the run is deleted.
    if (!kill) {
      QTimer::singleShot(kTerminateGraceMs, this, [this] { SignalGroup(m_pid, SIGKILL); });
    }
  }

  // Bytes are written only while the process is running; otherwise they are dropped.
  void Write(const QByteArray& bytes) {
    QMutexLocker lock(&ConsoleLock());
    if (m_process.state() == QProcess::Running) m_process.write(bytes);
  }

 private:
  // Reports the failure with a system reason worked out from the file, then ends the run with exit
  // code 1.
  void StartFailed() {
    m_idle.stop();
    if (!m_detached && m_onError) {
      // The tool's name and the system's reason, not just a number.
      const int code = StartErrorCode(m_application);
      m_onError(m_owner, QStringLiteral("Error Creating Process \"%1\": %2  Error Code :%3")
                             .arg(m_application, QString::fromLocal8Bit(strerror(code)))
                             .arg(code));
    }
    Done(1);
  }

  // With all false, at most one chunk is read per event-loop turn and the rest is queued. With all
  // true, used once the process has finished, everything is drained at once. m_readScheduled keeps
  // a new signal from reading ahead of a queued turn.
  void ReadAvailable(bool all) {
    if (m_readScheduled && !all) return;
    while (m_process.bytesAvailable() > 0) {
      const QByteArray chunk = m_process.read(kChunkBytes);
      if (!m_detached) ProcessChunk(chunk);
      if (!all && m_process.bytesAvailable() > 0) {
        m_readScheduled = true;
        QTimer::singleShot(0, this, [this] {
          m_readScheduled = false;
          ReadAvailable(false);
        });
        return;
      }
    }
  }

  // Splits at CR or LF, and the empty piece between a CR and its LF yields no line. For example,
  // the chunk ab CR LF cd delivers ab and keeps cd in m_tail for the next chunk.
  void ProcessChunk(const QByteArray& chunk) {
    m_idleMs = 0;
    qsizetype start = 0;
    const qsizetype n = chunk.size();
    const char* data = chunk.constData();
    for (qsizetype i = 0; i < n; ++i) {
      const char c = data[i];
      if (c != '\r' && c != '\n') continue;
      if (m_cutting) {
        // The rest of a line already cut ends here.
        m_cutting = false;
        m_tail.clear();
      } else if (m_tail.isEmpty()) {
        // When nothing is pending, the line is passed on without copying the chunk's bytes.
        if (i > start) DeliverLine(QByteArray::fromRawData(data + start, i - start));
      } else {
        m_tail.append(data + start, i - start);
        DeliverLine(m_tail);
        m_tail.clear();
      }
      start = i + 1;
      // A callback may have stopped the run; nothing more is delivered.
      if (m_detached) return;
    }
    // While cutting, bytes up to the next break are dropped. Otherwise the remainder waits in
    // m_tail, and a remainder over the limit is cut at once.
    if (start < n && !m_cutting) {
      m_tail.append(data + start, n - start);
      if (m_tail.size() > kMaxLineBytes) CutLongLine();
    }
    // Only the end of the unfinished line can hold the prompt: it is not decoded again for
    // every chunk of a long line.
    m_promptMatched = !m_promptBytes.isEmpty() && m_tail.endsWith(m_promptBytes);
  }

  // A line longer than the limit: its first kMaxLineBytes go on as a line, the rest up to the
  // next line break is dropped, and the log says so.
  void CutLongLine() {
    // With the 1 MiB limit and 1.5 MiB pending, the first 1 MiB is delivered and the rest
    // discarded, and m_cutting then drops everything up to the next line break.
    const QByteArray head = m_tail.left(kMaxLineBytes);
    m_tail.clear();
    m_cutting = true;
    DeliverLine(head);
    if (m_detached) return;
    const QString note =
        QStringLiteral("A line of %1 longer than %2 MiB was cut; the rest of it is not shown.")
            .arg(QFileInfo(m_application).fileName())
            .arg(kMaxLineBytes / (1024 * 1024));
    if (m_onLine) m_onLine(m_owner, MakeLogTag({}, LogLevel::Warning, note));
    if (m_log.isOpen()) {
      m_log.write(note.toUtf8());
      m_log.write("\r\n", 2);
    }
  }

  // Empty lines are never delivered. The log gets the original bytes plus CRLF, and the callback
  // gets the UTF-8 decoded text; each delivered line also updates whether output stopped at the
  // prompt.
  void DeliverLine(const QByteArray& bytes) {
    if (bytes.isEmpty() || m_detached) return;
    const QString line = QString::fromUtf8(bytes);
    if (m_onLine) m_onLine(m_owner, line);
    if (m_log.isOpen()) {
      m_log.write(bytes);
      m_log.write("\r\n", 2);
    }
    m_promptMatched = MatchesPrompt(line);
  }

  bool MatchesPrompt(const QString& line) const {
    return !m_prompt.isEmpty() && line.endsWith(m_prompt);
  }

  // Runs every m_timeOutDelay ms. A pending prompt comes first and passes the unfinished line to
  // OnPrompt. Otherwise auto-termination stops the run, or OnTimeOut may set kill to stop it.
  void Idle() {
    if (m_detached) return;
    m_idleMs += m_timeOutDelay;
    if (m_idleMs < m_timeOutDelay) return;
    m_idleMs = 0;
    if (m_promptMatched) {
      m_promptMatched = false;
      if (m_onPrompt) m_onPrompt(m_owner, QString::fromUtf8(m_tail));
    } else if (m_autoTerminate) {
      m_owner->Stop();
    } else if (m_onTimeOut) {
      bool kill = false;
      m_onTimeOut(m_owner, kill);
      if (kill && !m_detached) m_owner->Stop();
    }
  }

  // A crash is reported as 128 plus the code QProcess gives, so a code of 9 under CrashExit
  // becomes 137, while a normal exit keeps its code. All output is drained before OnDone.
  void Finished(int code, QProcess::ExitStatus status) {
    m_idle.stop();
    // Whatever is left of the group (a pipeline's other program) does not outlive the run.
    SignalGroup(m_pid, SIGKILL);
    if (m_detached) {
      deleteLater();
      return;
    }
    ReadAvailable(true);
    // A last line without a delimiter is delivered too: a final error message is not lost.
    if (!m_tail.isEmpty() && !m_detached) {
      const QByteArray last = m_tail;
      m_tail.clear();
      DeliverLine(last);
    }
    const quint32 exitCode = status == QProcess::NormalExit ? static_cast<quint32>(code)
                                                            : 128u + static_cast<quint32>(code);
    // m_crashSignal is 0 for a normal exit; otherwise it is the code QProcess reported.
    if (m_owner) m_owner->m_crashSignal = status == QProcess::NormalExit ? 0 : code;
    if (!m_detached && m_onPreTerminate) m_onPreTerminate(m_owner);
    if (!m_detached && m_onStatus) m_onStatus(m_owner, QStringLiteral("Normal Thread Termination"));
    Done(exitCode);
  }

  // The owner's pointer is cleared only if it still names this run. The run is marked detached so
  // nothing is delivered again, and OnDone is called only if it was not detached before.
  void Done(quint32 exitCode) {
    const bool deliver = !m_detached;
    if (m_owner && m_owner->m_run == this) m_owner->m_run = nullptr;
    m_detached = true;
    if (deliver && m_onDone) m_onDone(m_owner, exitCode);
    deleteLater();
  }

  // Counts this run among the live ones from construction to destruction.
  struct TLiveRun {
    TLiveRun() { ++LiveRunCount(); }
    ~TLiveRun() { --LiveRunCount(); }
    TLiveRun(const TLiveRun&) = delete;
    TLiveRun& operator=(const TLiveRun&) = delete;
  } m_liveRun;
  QPointer<TGUI2Console> m_owner;
  const QString m_application;
  const QStringList m_arguments;
  const QStringList m_environment;
  const QString m_home;
  const QString m_prompt;
  const bool m_autoTerminate;
  const int m_timeOutDelay;
  const std::function<void(TGUI2Console*, const QString&)> m_onStart;
  const std::function<void(TGUI2Console*, quint32)> m_onDone;
  const std::function<void(TGUI2Console*, const QString&)> m_onLine;
  const std::function<void(TGUI2Console*, const QString&)> m_onError;
  const std::function<void(TGUI2Console*, bool&)> m_onTimeOut;
  const std::function<void(TGUI2Console*, const QString&)> m_onStatus;
  const std::function<void(TGUI2Console*, const QString&)> m_onPrompt;
  const std::function<void(TGUI2Console*)> m_onPreTerminate;

  std::function<void()> m_afterEnd;
  QProcess m_process;
  QFile m_log;
  QTimer m_idle;
  QByteArray m_tail;
  // Dropping the rest of a line that was cut.
  bool m_cutting = false;
  // Built after m_prompt, since members are initialised in declaration order.
  const QByteArray m_promptBytes = m_prompt.toUtf8();
  qint64 m_pid = 0;
  int m_idleMs = 0;
  bool m_promptMatched = false;
  bool m_detached = false;
  bool m_terminating = false;
  bool m_readScheduled = false;
};

TGUI2Console::TGUI2Console(QObject* parent) : QObject(parent) {}

// A run still owned is detached first, so its destruction delivers nothing to this object.
TGUI2Console::~TGUI2Console() {
  if (m_run) {
    TConsoleRun* run = m_run;
    m_run = nullptr;
    run->Detach();
    delete run;  // kills what is left of the child and waits for it
  }
}

QString TGUI2Console::Command() const { return CommandLineText(Application, Arguments); }

// For example, 9 gives SIGKILL followed by the system's description in parentheses; a number with
// no abbreviation gives signal N instead.
QString TGUI2Console::SignalText(int signalNumber) {
  const char* abbreviation = sigabbrev_np(signalNumber);
  const QString name = abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                                    : QStringLiteral("signal %1").arg(signalNumber);
  return name + QStringLiteral(" (") + QString::fromLocal8Bit(strsignal(signalNumber)) +
         QLatin1Char(')');
}

// One run at a time; a second Start is reported through OnError. Settings are taken now, when the
// run is built, but the process starts on the next event-loop turn.
void TGUI2Console::Start() {
  if (m_run) {
    if (OnError) OnError(this, QStringLiteral("Process Already Running"));
    return;
  }
  m_crashSignal = 0;
  auto* run = new TConsoleRun(this);
  m_run = run;
  QTimer::singleShot(0, run, [run] { run->Begin(); });
}

// Text sent after Stop or Kill is dropped.
void TGUI2Console::SendText(const QByteArray& bytes) {
  if (m_run && !m_run->Detached() && !m_run->Terminating()) m_run->Write(bytes);
}

void TGUI2Console::SendLine(const QString& text) { SendText(text.toUtf8() + "\r\n"); }

// The run is handed off and forgotten at once, so IsRunning is false right away. afterEnd runs
// when the run is destroyed, or at once if there is no run.
void TGUI2Console::Stop(std::function<void()> afterEnd) {
  if (!m_run) {
    if (afterEnd) afterEnd();
    return;
  }
  TConsoleRun* run = m_run;
  m_run = nullptr;
  run->Terminate(false, std::move(afterEnd));
}

// A run that is already terminating cannot be made to die faster here: after Stop m_run is null,
// so Kill falls back to Stop, which calls afterEnd at once.
void TGUI2Console::Kill(std::function<void()> afterEnd) {
  if (!m_run || m_run->Detached() || m_run->Terminating()) {
    Stop(std::move(afterEnd));
    return;
  }
  TConsoleRun* run = m_run;
  m_run = nullptr;
  run->Terminate(true, std::move(afterEnd));
}

bool TGUI2Console::IsRunning() const { return !m_run.isNull(); }

int TGUI2Console::LiveRuns() { return LiveRunCount(); }

qint64 TGUI2Console::ProcessId() const { return m_run ? m_run->Pid() : 0; }

// Clears only the owner's handlers; a run already started keeps the copies it took.
void TGUI2Console::DetachHandlers() {
  OnStart = nullptr;
  OnDone = nullptr;
  OnLine = nullptr;
  OnError = nullptr;
  OnTimeOut = nullptr;
  OnStatus = nullptr;
  OnPrompt = nullptr;
  OnPreTerminate = nullptr;
}

// Blocks the caller. It waits up to timeoutMs for the start and then up to timeoutMs more for the
// end, checking at least every 100 ms. On timeout the group is killed and ExitCode is -1.
TCaptureResult RunAndCapture(const QString& fileName, const QStringList& parameters, int timeoutMs,
                             bool splitOnLineFeed) {
  TCaptureResult result;
  const QString program = ResolveProgram(fileName);
  const QFileInfo info(program);
  if (!info.isFile() || !info.isExecutable()) {
    result.Error = QStringLiteral("Could not find file %1").arg(fileName);
    return result;
  }
  QProcess process;
  SetUpProcess(process);
  // Standard input is the null device, so a tool that reads it sees end of file instead of
  // waiting.
  process.setStandardInputFile(QProcess::nullDevice());
  {
    QMutexLocker lock(&ConsoleLock());
    process.start(program, parameters, QIODevice::ReadOnly);
  }
  if (!process.waitForStarted(timeoutMs)) {
    result.Error = process.errorString();
    return result;
  }
  result.Started = true;
  const qint64 pid = process.processId();
  const QDeadlineTimer deadline(timeoutMs);
  while (process.state() != QProcess::NotRunning) {
    if (deadline.hasExpired()) {
      result.TimedOut = true;
      SignalGroup(pid, SIGKILL);
      process.waitForFinished(3000);
      break;
    }
    process.waitForFinished(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 100)));
  }
  // The group is killed after a normal end too, so programs left behind in the tool's group do not
  // outlive the capture.
  SignalGroup(pid, SIGKILL);
  const QByteArray bytes = process.readAll();

  // Lines are split at CR, at LF when splitOnLineFeed is set, and every 256 bytes. Without
  // splitOnLineFeed, a CR not followed by LF overwrites the last line, so 10% CR 20% CR LF gives
  // one line, 20%. With it, the final flush always runs, so output ending in LF gives a last empty
  // line.
  QStringList& out = result.Lines;
  QByteArray line;
  bool newLine = true;  // the mark is set before the first byte
  auto flush = [&] {
    const QString text = QString::fromUtf8(line);
    if (newLine || splitOnLineFeed || out.isEmpty())
      out.append(text);
    else
      out.last() = text;
    newLine = false;
    line.clear();
  };
  for (char c : bytes) {
    if (c == '\n') {
      newLine = true;
      if (splitOnLineFeed) flush();
    } else if (c == '\r') {
      flush();
    } else {
      line.append(c);
      if (line.size() >= 256) flush();
    }
  }
  if (splitOnLineFeed || !line.isEmpty()) flush();
  // A timeout gives -1, a normal exit its code, and a crash 128 plus the code QProcess reports.
  result.ExitCode = result.TimedOut                                ? -1
                    : process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                   : 128 + process.exitCode();
  return result;
}
