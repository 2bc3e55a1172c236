#include "exec/CommandsManager.h"

#include <QTimer>

#include "base/Translate.h"
#include "base/UserInterface.h"

TCommandsManager::TCommandsManager(QObject* parent) : QObject(parent) { m_commands.reserve(100); }

TCommandsManager::~TCommandsManager() {
  for (TCommandInterface* command : m_commands) {
    command->Release();
    delete command;
  }
}

void TCommandsManager::Add(TCommandInterface* command) {
  if (m_running || !command) return;
  command->setParent(this);
  m_commands.append(command);
}

TCommandInterface* TCommandsManager::Get(int index) const {
  if (index < 0 || index >= m_commands.size()) return nullptr;
  return m_commands[index];
}

void TCommandsManager::Clear() {
  // Freed later: a command may be inside its own Cancel or completion when the run ends.
  for (TCommandInterface* command : m_commands) {
    command->Release();
    command->deleteLater();
  }
  m_commands.clear();
  m_commands.reserve(100);
  m_stopOnFailure = true;
  m_callAfterRun = false;
  m_cancelRequested = false;
  m_current = -1;
}

void TCommandsManager::Run(TRunOptions options) {
  if (m_running) return;
  m_running = true;
  UserInterface().StopSound();
  m_stopOnFailure = options.StopOnFailure;
  m_callAfterRun = options.CallAfterRun;
  m_onAllDone = std::move(options.OnAllDone);
  m_onRunStarting = std::move(options.OnRunStarting);
  m_memo = options.CommandLines;
  m_failureSound = options.FailureSound;
  m_successSound = options.SuccessSound;
  if (!m_commands.isEmpty() || options.RunEvenIfEmpty) {
    emit RunStart(options.RunName);
    if (m_onRunStarting) m_onRunStarting(this);
    m_runTimer.start();
    LaunchFrom(0);
  } else {
    m_running = false;
  }
}

void TCommandsManager::RunSimpleCommand(TCommandInterface* command, TRunSound failureSound,
                                        TRunSound successSound, TAllDone onAllDone,
                                        TCommandMemo* memo) {
  if (m_running || !command) return;
  const QString name = command->Name();
  Add(command);
  TRunOptions options;
  options.RunName = QStringLiteral("RunSimpleCommand.") + name;
  options.FailureSound = failureSound;
  options.SuccessSound = successSound;
  options.OnAllDone = std::move(onAllDone);
  options.CommandLines = memo;
  Run(std::move(options));
}

void TCommandsManager::LaunchFrom(int index) {
  if (m_cancelRequested) {
    FinishRun();
    return;
  }
  while (index < m_commands.size() && m_commands[index]->Skipped) ++index;
  if (index >= m_commands.size()) {
    FinishRun();
    return;
  }
  TCommandInterface* command = m_commands[index];
  if (command->Cancelled) {
    FinishRun();
    return;
  }
  m_current = index;
  emit CancelAllowed(command->Cancellable);
  if (!command->StartMessage().isEmpty()) emit Log(command->StartMessage());
  command->Launch(m_memo,
                  [this](TCommandInterface* sender, TExecuteStatus& status, TCommandParam* extra) {
                    CommandCompleted(sender, status, extra);
                  });
}

void TCommandsManager::CommandCompleted(TCommandInterface* sender, TExecuteStatus& status,
                                        TCommandParam* extra) {
  emit CancelAllowed(false);
  TCommandInterface* current = Get(m_current);
  if (sender != current) {
    UserInterface().ShowMessage(
        TMsgKind::Error, QStringLiteral("INTERNAL ERROR: ReceivedCommand is not LaunchedCommand"));
  }
  if (sender->StartTime().isValid()) {
    const qint64 elapsed = sender->StartTime().msecsTo(QDateTime::currentDateTime());
    if (elapsed > 0) {
      const QString time = FormatElapsed(elapsed);
      sender->Log(sender, sender->Name().isEmpty()
                              ? QLatin1Char('[') + time + QLatin1Char(']')
                              : QLatin1Char('[') + time + QStringLiteral(" (") + sender->Name() +
                                    QStringLiteral(")]"));
    }
  }
  emit AfterCommand(sender->ResetStatusAfter());
  const bool last = m_current >= m_commands.size() - 1;
  bool continueRun = !(last || m_cancelRequested);
  if (sender->FinishedHandler()) sender->FinishedHandler()(sender, status, continueRun, extra);
  const bool stop =
      last || (!status.IsSucceeded() && m_stopOnFailure) || !continueRun || m_cancelRequested;
  if (stop) {
    // Finished from the event loop, so that the command that completed is out of its own
    // call stack before it is released.
    QTimer::singleShot(0, this, [this] { FinishRun(); });
    return;
  }
  int next = m_current + 1;
  for (int skip = 0; skip < sender->SkipFollowing && next + skip < m_commands.size(); ++skip)
    m_commands[next + skip]->Skipped = true;
  // The next command starts from the event loop: a run of thousands of commands never nests.
  QTimer::singleShot(0, this, [this, next] { LaunchFrom(next); });
}

void TCommandsManager::FinishRun() {
  if (!m_running) return;
  emit CancelAllowed(false);
  bool allSucceeded = true;
  for (TCommandInterface* command : m_commands) {
    if (m_callAfterRun) command->AfterRun();
    if (!command->Status().IsSucceeded()) allSucceeded = false;
  }
  if (m_commands.size() > 1 && m_runTimer.isValid()) {
    m_commands.first()->Log(
        m_commands.first(),
        QLatin1Char('[') + FormatElapsed(m_runTimer.elapsed()) + QStringLiteral(" (") +
            Tr(QStringLiteral("All tasks, and user interactions if any")) + QStringLiteral(")]"));
  }
  bool problem = false;
  for (TCommandInterface* command : m_commands) {
    if (command->Skipped || !command->ReportResult()) continue;
    const TExecuteStatus& s = command->Status();
    if ((s.Finished && !s.IsSucceeded()) || s.IsCancelled()) problem = true;
  }
  if (problem) {
    UserInterface().PlaySoundCode(static_cast<int>(m_failureSound));
    for (TCommandInterface* command : m_commands) {
      if (command->Skipped || !command->ReportResult()) continue;
      const TExecuteStatus& s = command->Status();
      if (s.IsSucceeded()) continue;
      if (!s.Finished && !s.IsCancelled()) continue;  // never started
      ShowResult(s, command->Name(), true);
    }
  } else {
    QString collected;
    for (TCommandInterface* command : m_commands) {
      if (command->Skipped || !command->ReportResult()) continue;
      const QString infos = command->Status().FormatInfos(
          QStringLiteral("\"%s\" execution succeeded"), command->Name(), true);
      if (!infos.isEmpty()) collected = infos + QLatin1Char('\r');
    }
    UserInterface().PlaySoundCode(static_cast<int>(m_successSound));
    if (!collected.isEmpty()) {
      UserInterface().ShowMessage(
          TMsgKind::Information,
          QLatin1Char('\r') + FormatS(Tr(QStringLiteral("%s success")), QStringLiteral("Corvida")) +
              QStringLiteral("\r\r\r") + collected);
    }
  }
  Clear();
  TAllDone onAllDone = std::move(m_onAllDone);
  m_onAllDone = nullptr;
  m_onRunStarting = nullptr;
  if (onAllDone) onAllDone(this, allSucceeded);
  emit RunFinished();
  m_running = false;
  emit AfterRunFinished();
}

void TCommandsManager::Cancel() {
  if (!m_running) return;
  emit CancelAllowed(false);
  emit Log(Tr(QStringLiteral("Please wait while cancelling")) + QStringLiteral("..."));
  m_cancelRequested = true;
  m_stopOnFailure = true;
  for (int i = m_current + 1; i < m_commands.size(); ++i) m_commands[i]->Cancelled = true;
  TCommandInterface* current = Get(m_current);
  if (current && !current->Status().Finished && current->Cancellable && !current->Cancelled)
    current->Cancel();
}

void TCommandsManager::ShowResult(const TExecuteStatus& status, const QString& name, bool brief) {
  const QString cr = QStringLiteral("\r");
  if (status.IsSucceeded()) {
    const QString infos =
        status.FormatInfos(QStringLiteral("\"%s\" execution succeeded"), name, brief);
    const QString text =
        infos.isEmpty() ? cr + FormatS(Tr(QStringLiteral("\"%s\" execution succeeded")), Tr(name)) +
                              QLatin1Char('.')
                        : cr + infos;
    UserInterface().ShowMessage(TMsgKind::Information, text);
  } else if (status.IsFailed()) {
    const QString errors =
        status.FormatErrors(QStringLiteral("\"%s\" execution failed"), name, false);
    const QString text =
        errors.isEmpty()
            ? cr + FormatS(Tr(QStringLiteral("\"%s\" execution failed")), Tr(name)) +
                  QLatin1Char('.')
            : cr + status.FormatErrors(QStringLiteral("\"%s\" execution failed") + QLatin1Char(':'),
                                       name, false);
    UserInterface().ShowMessage(TMsgKind::Error, text);
  } else if (status.IsCancelled()) {
    UserInterface().ShowMessage(
        TMsgKind::Warning, cr +
                               FormatS(Tr(QStringLiteral("\"%s\" execution cancelled")), Tr(name)) +
                               QLatin1Char('.'));
  }
}
