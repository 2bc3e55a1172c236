#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "exec/CommandInterface.h"

// The sound events that end a run (their codes are those of the sound events' list).
enum class TRunSound {
  None = 0,
  SeveralStillsEnded = 1,
  AddMpegEnded = 2,
  AuthoringSuccess = 3,
  AuthoringFailure = 4,
  Success = 5,
  Failure = 6,
  RipSuccess = 15,
  RipFailure = 16,
};

class TCommandsManager;
struct TDialogRequest;

// How one run goes.
struct TRunOptions {
  using TAllDone = std::function<void(TCommandsManager* sender, bool allSucceeded)>;
  using TRunStarting = std::function<void(TCommandsManager* sender)>;

  QString RunName;
  bool StopOnFailure = true;
  // Start (and announce) the run even when no command is queued.
  bool RunEvenIfEmpty = false;
  // Let every command clean up after the run (the image files once they are burned).
  bool CallAfterRun = false;
  TRunSound FailureSound = TRunSound::None;
  TRunSound SuccessSound = TRunSound::None;
  TAllDone OnAllDone;
  // Once the last command has ended, before the result boxes: the run adds to its commands'
  // statuses what the boxes should say besides the tools' own words.
  TAllDone BeforeResults;
  TRunStarting OnRunStarting;
  // Receives the command lines of the tools (the log page's "Command Lines").
  TCommandMemo* CommandLines = nullptr;

  // As many slots as the machine has cores (QThread::idealThreadCount()).
  static constexpr int OneSlotPerCore = 0;
  // How many commands run at once. 1, the default: one after another, each started once the
  // previous one has been handled. More (or OneSlotPerCore): the commands are independent (the
  // analyses of a batch) and their tools run side by side, while everything the user sees of
  // them still comes in the commands' order: a command's log lines, the boxes it shows when it
  // starts, its finished handler (results, acceptance, questions) and its result. A command
  // that ends before an earlier one waits until that one has been handled. A stop (a failure
  // with StopOnFailure, a "No" of the finished handler, Cancel) ends the commands already
  // started after it and drops their results, as if they had never run.
  int Slots = 1;
};

// Runs queued commands, one after another or side by side (TRunOptions::Slots): stops at the
// first failure (unless told to try every command), lets the user cancel, logs elapsed times,
// and ends a run with one result dialog and a sound, both through the user interface.
class TCommandsManager : public QObject {
  Q_OBJECT

 public:
  using TAllDone = TRunOptions::TAllDone;
  using TRunStarting = TRunOptions::TRunStarting;

  explicit TCommandsManager(QObject* parent = nullptr);
  ~TCommandsManager() override;

  // Appends a command (the manager owns it from now on), unless a run is in progress.
  void Add(TCommandInterface* command);
  void Run(TRunOptions options);
  // A single command as its own run ("RunSimpleCommand." + its name).
  void RunSimpleCommand(TCommandInterface* command, TRunSound failureSound, TRunSound successSound,
                        TAllDone onAllDone = {}, TCommandMemo* memo = nullptr);
  void Cancel();

  bool IsRunning() const { return m_running; }
  bool IsEmpty() const { return m_commands.isEmpty(); }
  int Count() const { return static_cast<int>(m_commands.size()); }
  TCommandInterface* Get(int index) const;
  // The command whose turn it is while a run is active, else none.
  TCommandInterface* Current() const { return m_running ? Get(m_current) : nullptr; }
  void Clear();

  // Shows the result dialog of one command.
  static void ShowResult(const TExecuteStatus& status, const QString& name, bool brief);
  // The number of slots a run's Slots stands for (OneSlotPerCore: the cores), at least 1.
  static int SlotCount(int asked);

 signals:
  void Log(const QString& text);
  void CancelAllowed(bool allowed);
  void RunStart(const QString& runName);
  void AfterCommand(bool resetStatusAfter);
  void RunFinished();
  void AfterRunFinished();

 private:
  void LaunchFrom(int index);
  void CommandCompleted(TCommandInterface* sender, TExecuteStatus& status, TCommandParam* extra);
  void FinishRun();

  // Runs with several slots.
  enum class TStage { Waiting, Running, Ended, Handled };
  // What a command running ahead of its turn said, kept until its turn.
  struct THeldEvent {
    enum class TKind { ManagerLog, CommandLog, Box } Kind = TKind::CommandLog;
    QPointer<QObject> Sender;
    QString Text;
    std::shared_ptr<TDialogRequest> Box;
  };
  struct TSlotState {
    TStage Stage = TStage::Waiting;
    // Its turn has come: its lines go straight to the log.
    bool Live = false;
    // Ended by a stop or a skip: its end is not handled and it is not reported.
    bool Dropped = false;
    TCommandParam* Extra = nullptr;
    TLogSink OwnSink;
    QList<THeldEvent> Held;
  };
  void Pump();
  void LaunchParallel(int index);
  void ParallelEnded(int index, TCommandParam* extra);
  void HandleEnded(int index);
  void ReleaseHeld(int index);
  void HeldLine(int index, QObject* sender, const QString& text);
  void DropParallel(int index);
  void CancelParallel();
  void QueuePump();
  bool Parallel() const { return m_slots > 1; }

  QList<TCommandInterface*> m_commands;
  int m_current = -1;
  bool m_running = false;
  bool m_cancelRequested = false;
  bool m_stopOnFailure = true;
  bool m_callAfterRun = false;
  QElapsedTimer m_runTimer;
  TCommandMemo* m_memo = nullptr;
  TRunSound m_failureSound = TRunSound::None;
  TRunSound m_successSound = TRunSound::None;
  TAllDone m_onAllDone;
  TAllDone m_beforeResults;
  TRunStarting m_onRunStarting;

  int m_slots = 1;
  QList<TSlotState> m_states;
  int m_nextLaunch = 0;
  int m_runningCount = 0;
  bool m_pumping = false;
  bool m_pumpAgain = false;
  bool m_pumpQueued = false;
  bool m_stopping = false;
  bool m_finishQueued = false;
};
