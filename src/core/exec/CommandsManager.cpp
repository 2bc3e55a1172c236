/*
 * Drives a queue of commands it owns through one run, either one at a time or, when the run asks
 * for more than one slot, several side by side. In the one-slot path LaunchFrom starts a command,
 * its completion calls CommandCompleted, and that schedules the next LaunchFrom or FinishRun from
 * the event loop. In the multi-slot path LaunchParallel starts commands while slots are free and
 * ParallelEnded marks their ends. Pump then handles those ends strictly in queue order, releasing
 * each command's held log lines and boxes when its turn comes. FinishRun closes every run: it
 * reports results, plays a sound, clears the queue and calls the completion callback.
 */
#include "exec/CommandsManager.h"

#include <QThread>
#include <QTimer>
#include <utility>

#include "base/Translate.h"
#include "base/UserInterface.h"

namespace {

// Stands for the user interface while a command of a run with several slots starts ahead of
// its turn: the boxes it shows (a file refused by its name or its size) are kept and shown when
// its turn comes, so that they never come before those of an earlier file. A question cannot
// wait for its answer: it goes through at once.
class THoldingUserInterface : public TUserInterface {
 public:
  using THold = std::function<void(const TDialogRequest&)>;
  // The holder is handed to SetUserInterface for its lifetime and the destructor hands the real
  // interface back, so it is meant to live on the stack around one Launch call.
  THoldingUserInterface(TUserInterface& real, THold hold) : m_real(real), m_hold(std::move(hold)) {
    SetUserInterface(this);
  }
  ~THoldingUserInterface() override { SetUserInterface(&m_real); }
  THoldingUserInterface(const THoldingUserInterface&) = delete;
  THoldingUserInterface& operator=(const THoldingUserInterface&) = delete;

  // Only a plain Ok box is held, because any other button set expects a real answer and goes
  // straight to the real interface. A held box reports Ok as if the user had pressed it.
  TDialogResult ShowDialog(const TDialogRequest& request) override {
    if (request.Buttons != TMsgButton::Ok) return m_real.ShowDialog(request);
    m_hold(request);
    return {TMsgButton::Ok, false};
  }
  // Sounds and file choices pass straight through; only boxes are held.
  void PlaySoundCode(int code) override { m_real.PlaySoundCode(code); }
  void PlaySoundName(const QString& name) override { m_real.PlaySoundName(name); }
  void StopSound() override { m_real.StopSound(); }
  QString ChooseExistingFile(const QString& title, const QString& startFolder,
                             const QString& filter) override {
    return m_real.ChooseExistingFile(title, startFolder, filter);
  }

 private:
  TUserInterface& m_real;
  THold m_hold;
};

}  // namespace

// Room for 100 commands is reserved, and Clear reserves the same again after emptying the list.
TCommandsManager::TCommandsManager(QObject* parent) : QObject(parent) { m_commands.reserve(100); }

// Commands are deleted at once here, while Clear defers their deletion.
TCommandsManager::~TCommandsManager() {
  for (TCommandInterface* command : m_commands) {
    command->Release();
    delete command;
  }
}

// Ignored while a run is in progress, so the list and m_states keep the same size for the whole
// run. A null command is dropped. An added command is reparented to the manager.
void TCommandsManager::Add(TCommandInterface* command) {
  if (m_running || !command) return;
  command->setParent(this);
  m_commands.append(command);
}

// Out-of-range indexes, including the -1 that m_current holds between runs, give null.
TCommandInterface* TCommandsManager::Get(int index) const {
  if (index < 0 || index >= m_commands.size()) return nullptr;
  return m_commands[index];
}

// Every per-run setting also goes back to its default, so the next Run starts from a known state.
// The callbacks are reset by FinishRun, not here.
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
  m_slots = 1;
  m_states.clear();
  m_nextLaunch = 0;
  m_runningCount = 0;
  m_stopping = false;
}

// A second Run while one is active is ignored. Slot example: Slots 8 with 3 commands gives 3
// slots, and Slots 4 with no commands gives 1, so an empty run takes the one-slot path. With no
// commands and no RunEvenIfEmpty nothing is announced, and m_running drops back at once.
void TCommandsManager::Run(TRunOptions options) {
  if (m_running) return;
  m_running = true;
  // A sound left over from an earlier run is stopped before this one starts.
  UserInterface().StopSound();
  m_stopOnFailure = options.StopOnFailure;
  m_callAfterRun = options.CallAfterRun;
  m_onAllDone = std::move(options.OnAllDone);
  m_beforeResults = std::move(options.BeforeResults);
  m_onRunStarting = std::move(options.OnRunStarting);
  m_memo = options.CommandLines;
  m_failureSound = options.FailureSound;
  m_successSound = options.SuccessSound;
  m_slots = qMin(SlotCount(options.Slots), qMax(1, static_cast<int>(m_commands.size())));
  if (!m_commands.isEmpty() || options.RunEvenIfEmpty) {
    emit RunStart(options.RunName);
    if (m_onRunStarting) m_onRunStarting(this);
    m_runTimer.start();
    if (Parallel()) {
      // One state per command, all Waiting. m_current starts at 0, so the first command is at its
      // turn as soon as it launches.
      m_states = QList<TSlotState>(m_commands.size());
      m_nextLaunch = 0;
      m_runningCount = 0;
      m_stopping = false;
      m_finishQueued = false;
      m_current = 0;
      Pump();
    } else {
      // A run with commands, or an empty run with RunEvenIfEmpty, reaches FinishRun through
      // LaunchFrom; with no commands that happens at once.
      LaunchFrom(0);
    }
  } else {
    m_running = false;
  }
}

// The name is read before Add, because Add makes the manager the command's owner. While a run is
// active the command is neither added nor run.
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

// A cancel request, the end of the list or a command marked Cancelled all end the run here.
// Skipped commands are passed over: with commands 0..3 and 1 and 2 Skipped, LaunchFrom(1) launches
// 3.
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
  // The completion lambda routes every command's end back through CommandCompleted.
  command->Launch(m_memo,
                  [this](TCommandInterface* sender, TExecuteStatus& status, TCommandParam* extra) {
                    CommandCompleted(sender, status, extra);
                  });
}

// One-slot completion: it logs the command's elapsed time and lets the finished handler see
// whether the run would go on. It then either finishes the run, or marks the next SkipFollowing
// commands Skipped and launches the one after the current one.
void TCommandsManager::CommandCompleted(TCommandInterface* sender, TExecuteStatus& status,
                                        TCommandParam* extra) {
  emit CancelAllowed(false);
  TCommandInterface* current = Get(m_current);
  // Ends are expected in launch order. A mismatch is reported, but handling goes on with the
  // sender.
  if (sender != current) {
    UserInterface().ShowMessage(
        TMsgKind::Error, QStringLiteral("INTERNAL ERROR: ReceivedCommand is not LaunchedCommand"));
  }
  if (sender->StartTime().isValid()) {
    const qint64 elapsed = sender->StartTime().msecsTo(QDateTime::currentDateTime());
    // An elapsed time of zero or less is not logged. The line is [time], or [time (name)] when the
    // command has a name.
    if (elapsed > 0) {
      const QString time = FormatElapsed(elapsed);
      sender->Log(sender, sender->Name().isEmpty()
                              ? QLatin1Char('[') + time + QLatin1Char(']')
                              : QLatin1Char('[') + time + QStringLiteral(" (") + sender->Name() +
                                    QStringLiteral(")]"));
    }
  }
  emit AfterCommand(sender->ResetStatusAfter());
  // continueRun is passed by reference to the finished handler, which may turn it off to stop the
  // run.
  const bool last = m_current >= m_commands.size() - 1;
  bool continueRun = !(last || m_cancelRequested);
  if (sender->FinishedHandler()) sender->FinishedHandler()(sender, status, continueRun, extra);
  // For example, a failed second command out of five stops the run only when m_stopOnFailure is
  // set; otherwise the third one runs.
  const bool stop =
      last || (!status.IsSucceeded() && m_stopOnFailure) || !continueRun || m_cancelRequested;
  if (stop) {
    // Finished from the event loop, so that the command that completed is out of its own
    // call stack before it is released.
    QTimer::singleShot(0, this, [this] { FinishRun(); });
    return;
  }
  // Skipping marks the commands right after this one: with SkipFollowing 2 at index 1, commands 2
  // and 3 become Skipped, and LaunchFrom(2) passes over them to 4.
  int next = m_current + 1;
  for (int skip = 0; skip < sender->SkipFollowing && next + skip < m_commands.size(); ++skip)
    m_commands[next + skip]->Skipped = true;
  // The next command starts from the event loop: a run of thousands of commands never nests.
  QTimer::singleShot(0, this, [this, next] { LaunchFrom(next); });
}

// Guarded by m_running, so a second queued finish does nothing.
void TCommandsManager::FinishRun() {
  if (!m_running) return;
  emit CancelAllowed(false);
  // The commands log as they were made to from here on.
  for (int i = 0; Parallel() && i < m_states.size() && i < m_commands.size(); ++i) {
    if (m_states[i].Stage != TStage::Waiting) m_commands[i]->SetLogSink(m_states[i].OwnSink);
  }
  bool allSucceeded = true;
  for (TCommandInterface* command : m_commands) {
    // AfterRun is called on every command, skipped or not, when the run asked for it. allSucceeded
    // also looks at the status of skipped commands.
    if (m_callAfterRun) command->AfterRun();
    if (!command->Status().IsSucceeded()) allSucceeded = false;
  }
  // The total time is logged through the first command, and only when the run had at least two
  // commands and its timer was started.
  if (m_commands.size() > 1 && m_runTimer.isValid()) {
    m_commands.first()->Log(
        m_commands.first(),
        QLatin1Char('[') + FormatElapsed(m_runTimer.elapsed()) + QStringLiteral(" (") +
            Tr(QStringLiteral("All tasks, and user interactions if any")) + QStringLiteral(")]"));
  }
  // BeforeResults is taken out before it is called, so it runs at most once per run.
  if (TAllDone beforeResults = std::exchange(m_beforeResults, nullptr))
    beforeResults(this, allSucceeded);
  bool problem = false;
  // A problem is a finished failure or a cancellation among the non-skipped commands that report
  // results. A command that never started counts as neither.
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
      // Each command with a problem gets its own brief box.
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
    // The success sound plays even when no command had anything to report.
    UserInterface().PlaySoundCode(static_cast<int>(m_successSound));
    if (!collected.isEmpty()) {
      UserInterface().ShowMessage(
          TMsgKind::Information,
          QLatin1Char('\r') + FormatS(Tr(QStringLiteral("%s success")), QStringLiteral("Corvida")) +
              QStringLiteral("\r\r\r") + collected);
    }
  }
  // Add and Run are still ignored inside onAllDone and RunFinished, because m_running is cleared
  // only just before AfterRunFinished. Handlers of that last signal can start a new run.
  Clear();
  // The callback is moved out first, since Clear does not reset it and the next run sets its own.
  TAllDone onAllDone = std::move(m_onAllDone);
  m_onAllDone = nullptr;
  m_onRunStarting = nullptr;
  if (onAllDone) onAllDone(this, allSucceeded);
  emit RunFinished();
  m_running = false;
  emit AfterRunFinished();
}

// A repeated Cancel returns early only in a multi-slot run.
void TCommandsManager::Cancel() {
  if (!m_running) return;
  if (Parallel() && m_cancelRequested) return;
  emit CancelAllowed(false);
  emit Log(Tr(QStringLiteral("Please wait while cancelling")) + QStringLiteral("..."));
  m_cancelRequested = true;
  // Forcing m_stopOnFailure makes the cancelled command's unsuccessful status stop the run.
  m_stopOnFailure = true;
  if (Parallel()) {
    CancelParallel();
    return;
  }
  // Every later command is marked Cancelled, so LaunchFrom ends the run instead of starting it.
  // The current command is asked to cancel only if it has not finished, allows cancelling and was
  // not already marked Cancelled.
  for (int i = m_current + 1; i < m_commands.size(); ++i) m_commands[i]->Cancelled = true;
  TCommandInterface* current = Get(m_current);
  if (current && !current->Status().Finished && current->Cancellable && !current->Cancelled)
    current->Cancel();
}

// Picks one box by the status: success, failure or cancellation, and a status that is none of
// these shows nothing. When the status gives no text of its own, a plain sentence with the
// translated name is shown.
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

// For example, OneSlotPerCore on an 8-core machine gives 8, and any count below 1 other than
// OneSlotPerCore, such as -3, gives 1.
int TCommandsManager::SlotCount(int asked) {
  if (asked == TRunOptions::OneSlotPerCore) asked = QThread::idealThreadCount();
  return qMax(1, asked);
}

// ---- Runs with several slots ------------------------------------------------------------
//
// m_current is the first command not handled yet (its turn); m_nextLaunch the next one to
// start. Commands start in their order while a slot is free; an end is handled only when all
// the commands before it have been handled, from the event loop, never inside a command's own
// completion. Pump does one round of it and is never re-entered: a finished handler that asks
// the user turns the event loop, and the ends that come meanwhile are handled in the next round.

void TCommandsManager::QueuePump() {
  // While Pump is running, a request only sets m_pumpAgain, which Pump turns into a queued round
  // when it ends. Otherwise at most one round is queued at a time.
  if (m_pumping) {
    m_pumpAgain = true;
    return;
  }
  if (m_pumpQueued) return;
  m_pumpQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_pumpQueued = false;
    Pump();
  });
}

// One round: it first handles ends in queue order from m_current, stopping at the first command
// still running or not started. It then starts new commands while slots are free, and finally
// either queues FinishRun or updates whether Cancel is allowed.
void TCommandsManager::Pump() {
  if (!m_running || !Parallel()) return;
  if (m_pumping) {
    m_pumpAgain = true;
    return;
  }
  m_pumping = true;
  m_pumpAgain = false;
  const int count = static_cast<int>(m_commands.size());
  {
    // The ends, in the commands' order.
    while (m_running && m_current < count) {
      TSlotState& state = m_states[m_current];
      TCommandInterface* command = m_commands[m_current];
      // A command skipped before it started is dropped when its turn comes, so it is never
      // launched or handled.
      if (!state.Dropped && state.Stage == TStage::Waiting && command->Skipped)
        state.Dropped = true;
      if (state.Dropped) {
        // A dropped command whose tool is still running holds the turn until it ends, so later
        // ends wait behind it.
        if (state.Stage == TStage::Running) break;  // a stopped tool not gone yet
        ++m_current;
        continue;
      }
      // The running command at the turn goes live: its held lines and boxes are shown now, and its
      // later ones go straight out.
      if (state.Stage == TStage::Running) {
        ReleaseHeld(m_current);
        break;
      }
      // A command not yet started also holds the turn.
      if (state.Stage != TStage::Ended) break;
      ReleaseHeld(m_current);
      HandleEnded(m_current);
      state.Stage = TStage::Handled;
      ++m_current;
    }
    // The starts, while a slot is free (a command that ends inside its start frees its slot
    // at once: a round starts no more than a slot's worth).
    int started = 0;
    // For example, with 4 slots and 2 running, up to 2 commands start this round. started caps a
    // round at m_slots even when commands end inside their own launch and so hand their slot
    // straight back.
    while (m_running && !m_stopping && !m_cancelRequested && m_runningCount < m_slots &&
           started < m_slots && m_nextLaunch < count) {
      const int index = m_nextLaunch++;
      TCommandInterface* command = m_commands[index];
      // Skipped or dropped commands are consumed from the launch order without taking a slot.
      if (command->Skipped || m_states[index].Dropped) continue;
      // A Cancelled command stops all further starts; the run finishes once the running ones end.
      if (command->Cancelled) {
        m_stopping = true;
        break;
      }
      ++started;
      LaunchParallel(index);
    }
  }
  m_pumping = false;
  if (!m_running) return;
  // What ended meanwhile is handled at the next turn of the event loop: a batch of commands
  // that end at once (analyses taken from their cache) never holds the window up.
  if (m_pumpAgain) {
    m_pumpAgain = false;
    QueuePump();
  }
  // The run is over when every command has been handled, when starts were stopped, or when a
  // cancel meets a turn whose command never started. The finish still waits until no command is
  // running.
  const bool waitingTurn = m_current < count && m_states[m_current].Stage == TStage::Waiting &&
                           !m_states[m_current].Dropped;
  const bool over = m_current >= count || m_stopping || (m_cancelRequested && waitingTurn);
  if (m_runningCount == 0 && over) {
    // m_finishQueued keeps a single FinishRun queued, however many rounds see the run as over.
    if (!m_finishQueued) {
      m_finishQueued = true;
      emit CancelAllowed(false);
      // Finished from the event loop, so that the command that ended is out of its own call
      // stack before it is released.
      QTimer::singleShot(0, this, [this] {
        m_finishQueued = false;
        FinishRun();
      });
    }
    return;
  }
  // Cancel is offered if any running, non-dropped command from the turn on allows it.
  bool cancellable = false;
  for (int i = m_current; i < count && !cancellable; ++i) {
    if (m_states[i].Stage == TStage::Running && !m_states[i].Dropped)
      cancellable = m_commands[i]->Cancellable;
  }
  emit CancelAllowed(cancellable && !m_cancelRequested && !m_stopping);
}

// The command is marked Running and counted before Launch, because it may end inside Launch and
// ParallelEnded accepts only Running commands. Its log sink is swapped for HeldLine, and the
// original is kept in OwnSink.
void TCommandsManager::LaunchParallel(int index) {
  TCommandInterface* command = m_commands[index];
  TSlotState& state = m_states[index];
  state.Stage = TStage::Running;
  ++m_runningCount;
  state.OwnSink = command->LogSink();
  command->SetLogSink(
      [this, index](QObject* sender, const QString& text) { HeldLine(index, sender, text); });
  // The start message goes to the log only if the command's turn has come; otherwise it is held
  // with its other events.
  if (!command->StartMessage().isEmpty()) {
    if (state.Live)
      emit Log(command->StartMessage());
    else
      state.Held.append({THeldEvent::TKind::ManagerLog, nullptr, command->StartMessage(), {}});
  }
  const auto completion = [this, index](TCommandInterface*, TExecuteStatus&, TCommandParam* extra) {
    ParallelEnded(index, extra);
  };
  // The command at the turn starts with the real interface. Later ones start under a holding
  // interface, and their boxes are kept only while the command is not dropped.
  if (index == m_current) {
    command->Launch(m_memo, completion);
    return;
  }
  // Boxes shown while it starts ahead of its turn wait for its turn.
  THoldingUserInterface holding(UserInterface(), [this, index](const TDialogRequest& request) {
    if (index < m_states.size() && !m_states[index].Dropped)
      m_states[index].Held.append(
          {THeldEvent::TKind::Box, nullptr, {}, std::make_shared<TDialogRequest>(request)});
  });
  command->Launch(m_memo, completion);
}

// Late or repeated ends are ignored: after the run finished, for an index beyond the states, or
// for a command not Running. The handling itself waits for the next Pump round.
void TCommandsManager::ParallelEnded(int index, TCommandParam* extra) {
  if (!m_running || index >= m_states.size()) return;
  TSlotState& state = m_states[index];
  if (state.Stage != TStage::Running) return;
  state.Stage = TStage::Ended;
  state.Extra = extra;
  --m_runningCount;
  QueuePump();
}

// Lines of a dropped command are discarded. A live command's lines go to its own sink; the others
// wait in Held.
void TCommandsManager::HeldLine(int index, QObject* sender, const QString& text) {
  if (index >= m_states.size()) return;
  TSlotState& state = m_states[index];
  if (state.Dropped) return;
  if (state.Live) {
    if (state.OwnSink) state.OwnSink(sender, text);
    return;
  }
  state.Held.append({THeldEvent::TKind::CommandLog, sender, text, {}});
}

// Runs at most once per command: Live is set before replaying, so held events come out in the
// order they were kept and later ones go straight out. A held line whose sender has been deleted
// is passed on with a null sender.
void TCommandsManager::ReleaseHeld(int index) {
  TSlotState& state = m_states[index];
  if (state.Live) return;
  state.Live = true;
  // The held list is taken out and cleared first, so it is empty while its events are replayed.
  const QList<THeldEvent> held = std::move(state.Held);
  state.Held.clear();
  for (const THeldEvent& event : held) {
    switch (event.Kind) {
      case THeldEvent::TKind::ManagerLog: emit Log(event.Text); break;
      case THeldEvent::TKind::CommandLog:
        if (state.OwnSink) state.OwnSink(event.Sender.data(), event.Text);
        break;
      case THeldEvent::TKind::Box: UserInterface().ShowDialog(*event.Box); break;
    }
  }
}

// Multi-slot counterpart of CommandCompleted, called from Pump in queue order. A failure with
// m_stopOnFailure, a handler's false on a command that is not last, or a cancel stops all starts.
// It also drops every later command, cancelling those still running; otherwise only the next
// SkipFollowing commands are dropped.
void TCommandsManager::HandleEnded(int index) {
  emit CancelAllowed(false);
  TCommandInterface* sender = m_commands[index];
  TExecuteStatus& status = sender->Status();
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
  // continueRun starts false for the last command, and a false left on the last one does not count
  // as a stop.
  const bool last = index >= m_commands.size() - 1;
  bool continueRun = !(last || m_cancelRequested);
  if (sender->FinishedHandler())
    sender->FinishedHandler()(sender, status, continueRun, m_states[index].Extra);
  const int count = static_cast<int>(m_commands.size());
  if ((!status.IsSucceeded() && m_stopOnFailure) || (!continueRun && !last) || m_cancelRequested) {
    m_stopping = true;
    for (int i = index + 1; i < count; ++i) DropParallel(i);
    return;
  }
  for (int skip = 0; skip < sender->SkipFollowing && index + 1 + skip < count; ++skip)
    DropParallel(index + 1 + skip);
}

// Dropping twice does nothing. Held events are discarded and the command is marked Skipped, so
// FinishRun leaves it out of the reports. A running command is also asked to cancel if it allows
// it and has not finished.
void TCommandsManager::DropParallel(int index) {
  TSlotState& state = m_states[index];
  if (state.Dropped) return;
  state.Dropped = true;
  state.Held.clear();
  TCommandInterface* command = m_commands[index];
  command->Skipped = true;
  if (state.Stage == TStage::Running && command->Cancellable && !command->Cancelled &&
      !command->Status().Finished)
    command->Cancel();
}

// Commands not yet started are only marked Cancelled, which stops the launch loop when it reaches
// them, while started ones after the turn are dropped. The command at the turn is cancelled but
// not dropped, so its end is still handled and reported.
void TCommandsManager::CancelParallel() {
  const int count = static_cast<int>(m_commands.size());
  for (int i = m_current + 1; i < count; ++i) {
    if (m_states[i].Stage == TStage::Waiting)
      m_commands[i]->Cancelled = true;
    else
      DropParallel(i);
  }
  if (m_current < count && m_states[m_current].Stage == TStage::Running) {
    TCommandInterface* current = m_commands[m_current];
    if (!current->Status().Finished && current->Cancellable && !current->Cancelled)
      current->Cancel();
  }
  QueuePump();
}
