/*
 * Runs a list of commands through a TCommandsManager inside a local event loop and routes every
 * log line through Line, which either redraws a single progress line or prints a tagged message on
 * standard error. While Run waits, the process's TCliSignals object is connected so SIGINT or
 * SIGTERM calls Interrupt, which asks the manager to cancel and warns when the running step cannot
 * be cancelled. After the loop, SettleInterrupt may forgive the signal, and WaitForStoppedTools
 * gives stopped tools time to end. Line and SecondsLeft share the progress clock and percents,
 * which give the estimate of time left.
 */
#include "CliRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "CliSignals.h"
#include "exec/ConsoleIO.h"
#include "exec/LogLines.h"
#include "recording/CommandCd.h"

namespace {

// A stopped tool gets a few seconds to end before its group is killed; its clean-up (the
// deletion of a half-written image) runs once it is gone.
constexpr int kStoppedToolWaitMs = 6000;

}  // namespace

TCliRunner::TCliRunner() {
  // The manager's own log lines take the same path as the commands' sinks, so filtering and
  // tagging are the same for both.
  QObject::connect(&m_manager, &TCommandsManager::Log, this, [this](const QString& t) { Line(t); });
}

TLogSink TCliRunner::LogSink() {
  // The sender is ignored. Each sink captures this runner, so the runner must outlive every
  // command that logs through it.
  return [this](QObject*, const QString& text) { Line(text); };
}

void TCliRunner::EndProgress() {
  // Only a line drawn with "\r" is ended. Without a progress line nothing is written, so no empty
  // line appears.
  if (!m_progressShown) return;
  QTextStream(stderr) << "\n";
  m_progressShown = false;
}

void TCliRunner::Line(const QString& line) {
  // A build writes thousands of lines: those nobody will see are not looked at (progress is
  // kept for the time a step has left).
  if (!ShowLog && !line.startsWith(QLatin1String("<corvidaprogress "))) return;
  // With ShowLog off, only progress lines reach this point. They are still tracked here even when
  // Progress is off, because SecondsLeft needs them.
  const TLogEntry entry = ClassifyLogLine(line, true, Verbose);
  QTextStream err(stderr);
  if (entry.EntryKind == TLogEntry::Kind::Progress) {
    // A new step's progress starts again from its beginning.
    if (entry.Position < m_progressLast || !m_progressClock.isValid()) {
      m_progressClock.start();
      m_progressFirst = entry.Position;
    }
    m_progressLast = entry.Position;
    if (!Progress) return;
    // The text is cut to 60 characters and padded back to 60, so a shorter message fully covers a
    // longer one after "\r". The percent is right-aligned in three places, as in " 42%".
    QString message = entry.Text.left(60);
    err << "\r" << message.leftJustified(60) << QStringLiteral(" %1%").arg(entry.Position, 3)
        << Qt::flush;
    m_progressShown = true;
    return;
  }
  if (!ShowLog || entry.EntryKind == TLogEntry::Kind::None) return;
  // The progress line is ended first, so the message starts on a line of its own.
  EndProgress();
  const char* tag = "";
  switch (entry.EntryKind) {
    case TLogEntry::Kind::Warning: tag = "warning: "; break;
    case TLogEntry::Kind::Error: tag = "error: "; break;
    case TLogEntry::Kind::Debug: tag = "debug: "; break;
    case TLogEntry::Kind::Assertion: tag = "attention: "; break;
    default: break;
  }
  err << tag << entry.Text << "\n";
}

bool TCliRunner::Run(const QList<TCommandInterface*>& commands, const QString& runName,
                     bool stopOnFailure, int slotCount) {
  TCliSignals* interruption = TCliSignals::Instance();
  // This is checked before the manager gets the commands, so they are deleted here because nobody
  // else holds them.
  if (interruption && interruption->Received() != 0) {
    // Interrupted before the run could start: nothing more is started.
    qDeleteAll(commands);
    return false;
  }
  for (TCommandInterface* c : commands) {
    c->SetLogSink(LogSink());
    m_manager.Add(c);
  }
  QEventLoop loop;
  bool all = false;
  bool finished = false;
  // SIGINT and SIGTERM cancel the run as the window's Cancel button does.
  QMetaObject::Connection interrupt;
  // These are reset for each run. The invalid clock and a last position of -1 make the first
  // progress line start a new step.
  m_interruptWaited = false;
  m_progressClock.invalidate();
  m_progressLast = -1;
  if (interruption)
    interrupt =
        QObject::connect(interruption, &TCliSignals::Interrupted, this, [this] { Interrupt(); });
  TRunOptions options;
  options.RunName = runName;
  options.StopOnFailure = stopOnFailure;
  options.RunEvenIfEmpty = true;
  options.Slots = slotCount;
  // The callback captures locals by reference. This holds because Run does not return before the
  // loop has ended.
  options.OnAllDone = [&](TCommandsManager*, bool allSucceeded) {
    EndProgress();
    all = allSucceeded;
    finished = true;
    loop.quit();
  };
  m_manager.Run(std::move(options));
  // If OnAllDone already ran inside m_manager.Run, its quit came before exec and would be lost, so
  // the loop is skipped.
  if (!finished) loop.exec();
  // Disconnecting keeps a signal that arrives after the run from cancelling the manager again.
  QObject::disconnect(interrupt);
  // This must come before the check below: a forgiven signal resets Received to 0, so the wait for
  // stopped tools is then skipped.
  SettleInterrupt(all);
  if (interruption && interruption->Received() != 0) WaitForStoppedTools();
  return all;
}

TCommandInterface* TCliRunner::RunningCommand() const {
  // The first command in manager order that is executed, not finished and not cancelled is
  // returned. With several slots, other running commands are not seen.
  for (int i = 0; i < m_manager.Count(); ++i) {
    TCommandInterface* c = m_manager.Get(i);
    if (c && c->Status().Executed && !c->Status().Finished && !c->Cancelled) return c;
  }
  return nullptr;
}

int TCliRunner::SecondsLeft() const {
  // The result is -1 when no step has started, when no progress was made past the starting
  // percent, or when the step is at 100.
  if (!m_progressClock.isValid() || m_progressLast <= m_progressFirst || m_progressLast >= 100)
    return -1;
  const qint64 elapsed = m_progressClock.elapsed();
  // The elapsed time is extrapolated linearly and rounded up to whole seconds. Example: 10000 ms
  // from 0% to 30% gives 10000*70/30 = 23333 ms; adding 999 and dividing by 1000 gives 24 s.
  return static_cast<int>(
      (elapsed * (100 - m_progressLast) / (m_progressLast - m_progressFirst) + 999) / 1000);
}

void TCliRunner::Interrupt() {
  EndProgress();
  // The warning appears only for a step that cannot be cancelled. Cancel is still asked of the
  // manager in every case.
  if (const TCommandInterface* busy = RunningCommand(); busy && !busy->Cancellable) {
    // This is remembered so SettleInterrupt can tell that the signal arrived during such a step.
    m_interruptWaited = true;
    QString what = QStringLiteral("\"%1\"").arg(busy->Name());
    if (busy->CommandKind == TCommandCd::Write) what = QStringLiteral("the write");
    if (busy->CommandKind == TCommandCd::Blank) what = QStringLiteral("the blank");
    QTextStream err(stderr);
    err << "corvida-cli: " << what << " cannot be interrupted safely; it continues";
    if (const int left = SecondsLeft(); left >= 0) err << " (it ends in about " << left << " s)";
    err << ".\n";
  }
  m_manager.Cancel();
}

void TCliRunner::SettleInterrupt(bool allSucceeded) {
  TCliSignals* interruption = TCliSignals::Instance();
  // The signal is forgiven only if it came during a step that could not be cancelled and the run
  // still succeeded. The exit code is then the run's.
  if (interruption && interruption->Received() != 0 && m_interruptWaited && allSucceeded)
    interruption->Forgive();
  m_interruptWaited = false;
}

void TCliRunner::WaitForStoppedTools() {
  QElapsedTimer clock;
  clock.start();
  // This polls in 20 ms turns for up to kStoppedToolWaitMs while TGUI2Console::LiveRuns is above
  // zero. Posted deferred deletions are sent on each turn, and once more at the end, so objects
  // released with deleteLater are destroyed before returning.
  while (TGUI2Console::LiveRuns() > 0 && clock.elapsed() < kStoppedToolWaitMs) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop wait;
    // A short nested event loop lets queued notifications be handled while waiting, instead of
    // blocking the thread.
    QTimer::singleShot(20, &wait, &QEventLoop::quit);
    wait.exec();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
