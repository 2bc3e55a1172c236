#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "exec/CommandInterface.h"

// Runs queued commands one after another: stops at the first failure (unless told to try
// every command), lets the user cancel, logs elapsed times, and ends a run with one result
// dialog and a sound, both through the user interface.
class TCommandsManager : public QObject {
  Q_OBJECT

 public:
  using TAllDone = std::function<void(TCommandsManager* sender, bool allSucceeded)>;
  using TRunStarting = std::function<void(TCommandsManager* sender)>;

  explicit TCommandsManager(QObject* parent = nullptr);
  ~TCommandsManager() override;

  // Appends a command (the manager owns it from now on), unless a run is in progress.
  void Add(TCommandInterface* command);
  void Run(const QString& runName, bool stopOnFailure, bool runEvenIfEmpty, bool callAfterRun,
           int failureSound, int successSound, TAllDone onAllDone = {},
           TRunStarting onRunStarting = {}, TCommandMemo* memo = nullptr);
  // A single command as its own run ("RunSimpleCommand." + its name).
  void RunSimpleCommand(TCommandInterface* command, int failureSound, int successSound,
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
  int m_failureSound = 0;
  int m_successSound = 0;
  TAllDone m_onAllDone;
  TRunStarting m_onRunStarting;
};
