/*
 * Runs two programs joined by a pipe and reports their output line by line, then both exit codes
 * once both have ended. Start wires the QProcess signals, counts both programs in m_running and
 * launches the first, whose pid becomes the process group the second joins. Every end, a start
 * failure included, passes through ProcessEnded, which calls OnDone only at the second end. Stop
 * kills the groups and zeroes the count, so end signals that arrive later do nothing.
 */
#include "stills/StillPipeline.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "exec/ConsoleIO.h"

namespace {

// A line without a delimiter that grows past 64 KiB is delivered cut to this length, and the rest
// of it is dropped.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

// A normal exit gives the program's own code; a crash gives 128 plus the code QProcess reports.
int ExitCodeOf(const QProcess& process) {
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                      : 128 + process.exitCode();
}

}  // namespace

TStillPipeline::TStillPipeline(QObject* parent) : QObject(parent) {}

TStillPipeline::~TStillPipeline() {
  // The callbacks are cleared first: Stop may wait for the programs, and the end signals that wait
  // lets through must not call into an owner that is being destroyed.
  OnLine = nullptr;
  OnDone = nullptr;
  Stop();
}

QString TStillPipeline::CommandText() const {
  return CommandLineText(m_firstProgram.Program, m_firstProgram.Arguments) + QStringLiteral(" | ") +
         CommandLineText(m_secondProgram.Program, m_secondProgram.Arguments);
}

bool TStillPipeline::IsRunning() const { return m_running > 0; }

void TStillPipeline::Start(const TProgram& first, const TProgram& second,
                           const QString& workingDirectory) {
  m_firstProgram = first;
  m_secondProgram = second;
  m_result = {};
  m_stopped = false;
  m_firstTail.clear();
  m_secondTail.clear();
  m_first.setWorkingDirectory(workingDirectory);
  m_second.setWorkingDirectory(workingDirectory);
  m_first.setStandardOutputProcess(&m_second);
  m_first.setProcessChannelMode(QProcess::SeparateChannels);
  m_second.setProcessChannelMode(QProcess::MergedChannels);
  const pid_t parent = ::getpid();
  // This runs in the child between fork and exec. The new session makes the first program lead a
  // group the whole pipeline can be killed through, and the kernel kills it if this program dies.
  // The parent check covers a parent that died before prctl took effect.
  m_first.setChildProcessModifier([parent] {
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
  });
  connect(&m_first, &QProcess::readyReadStandardError, this,
          [this] { Read(m_first, m_firstTail, true); });
  connect(&m_second, &QProcess::readyReadStandardOutput, this,
          [this] { Read(m_second, m_secondTail, false); });
  connect(&m_first, &QProcess::finished, this, [this](int, QProcess::ExitStatus) {
    m_result.FirstExitCode = ExitCodeOf(m_first);
    ProcessEnded();
  });
  connect(&m_second, &QProcess::finished, this, [this](int, QProcess::ExitStatus) {
    m_result.SecondExitCode = ExitCodeOf(m_second);
    ProcessEnded();
  });
  // Only FailedToStart counts as an end here, since QProcess sends no finished signal for it. Of
  // several start errors, the first one is kept.
  auto startFailed = [this](QProcess& process, QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    if (m_result.Error.isEmpty())
      m_result.Error = QStringLiteral("Error Creating Process \"%1\": %2")
                           .arg(process.program(), process.errorString());
    ProcessEnded();
  };
  connect(&m_first, &QProcess::errorOccurred, this,
          [this, startFailed](QProcess::ProcessError e) { startFailed(m_first, e); });
  connect(&m_second, &QProcess::errorOccurred, this,
          [this, startFailed](QProcess::ProcessError e) { startFailed(m_second, e); });

  m_running = 2;
  m_first.start(first.Program, first.Arguments, QIODevice::ReadOnly);
  // Because of setsid, the first program's pid is also its group id. When the first program did
  // not start, this is 0 and the second program opens a session of its own.
  m_group = m_first.processId();
  // The second program joins the first one's group, so that one signal ends both.
  const pid_t group = static_cast<pid_t>(m_group);
  m_second.setChildProcessModifier([parent, group] {
    if (group <= 0 || ::setpgid(0, group) != 0) ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
  });
  m_second.start(second.Program, second.Arguments, QIODevice::ReadOnly);
}

void TStillPipeline::Read(QProcess& process, QByteArray& tail, bool errorChannel) {
  const QByteArray bytes =
      errorChannel ? process.readAllStandardError() : process.readAllStandardOutput();
  qsizetype start = 0;
  // The bytes are cut at every CR or LF. An empty piece, such as the one between the CR and LF of
  // CR LF, is not delivered, so CR LF ends exactly one line.
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes.at(i);
    if (c != '\r' && c != '\n') continue;
    tail.append(bytes.constData() + start, i - start);
    if (!tail.isEmpty()) Deliver(tail);
    tail.clear();
    start = i + 1;
  }
  tail.append(bytes.constData() + start, bytes.size() - start);
  if (tail.size() > kMaxLineBytes) {
    Deliver(tail.left(kMaxLineBytes));
    tail.clear();
  }
}

void TStillPipeline::Deliver(const QByteArray& bytes) {
  if (m_stopped || !OnLine) return;
  OnLine(QString::fromUtf8(bytes));
}

void TStillPipeline::ProcessEnded() {
  if (m_running <= 0) return;
  --m_running;
  if (m_running > 0) {
    // A program that failed to start leaves its partner waiting on the pipe: end it.
    if (!m_result.Error.isEmpty() && m_group > 0) ::kill(static_cast<pid_t>(-m_group), SIGKILL);
    return;
  }
  // Once both have ended, output still buffered in the processes is read, and a last line without
  // a delimiter is delivered, all before OnDone.
  Read(m_first, m_firstTail, true);
  Read(m_second, m_secondTail, false);
  for (QByteArray* tail : {&m_firstTail, &m_secondTail}) {
    if (!tail->isEmpty()) Deliver(*tail);
    tail->clear();
  }
  if (m_stopped) return;
  if (OnDone) OnDone(m_result);
}

void TStillPipeline::Stop() {
  m_stopped = true;
  for (QProcess* process : {&m_first, &m_second}) {
    if (process->state() == QProcess::NotRunning) continue;
    const qint64 pid = process->processId();
    // A negative pid signals a whole group. Both the process's own group and the first program's
    // group are signalled, which covers a second program that fell back to its own session.
    if (pid > 0) ::kill(static_cast<pid_t>(-pid), SIGKILL);
    if (m_group > 0) ::kill(static_cast<pid_t>(-m_group), SIGKILL);
  }
  for (QProcess* process : {&m_first, &m_second}) {
    if (process->state() != QProcess::NotRunning) process->waitForFinished(3000);
  }
  m_running = 0;
}
