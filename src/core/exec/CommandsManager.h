#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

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
  TRunStarting OnRunStarting;
  // Receives the command lines of the tools (the log page's "Command Lines").
  TCommandMemo* CommandLines = nullptr;
};

// Runs queued commands one after another: stops at the first failure (unless told to try
// every command), lets the user cancel, logs elapsed times, and ends a run with one result
// dialog and a sound, both through the user interface.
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
  void Clear();

  // Shows the result dialog of one command.
  static void ShowResult(const TExecuteStatus& status, const QString& name, bool brief);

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
  TRunStarting m_onRunStarting;
};
