#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include "exec/CommandsManager.h"

// Runs commands through the command manager without a window: a progress line on a terminal,
// the log on request, the result boxes through the terminal's user interface.
class TCliRunner : public QObject {
  Q_OBJECT

 public:
  bool ShowLog = false;   // every log line on standard error
  bool Verbose = false;   // debug lines too
  bool Progress = false;  // a progress line (only on a terminal)

  TCliRunner();

  // The sink commands log into.
  TLogSink LogSink();
  // Runs the commands (the manager owns them) and returns whether all succeeded; `slotCount`
  // as TRunOptions::Slots (independent commands side by side, handled in their order).
  bool Run(const QList<TCommandInterface*>& commands, const QString& runName,
           bool stopOnFailure = true, int slotCount = 1);
  TCommandsManager& Manager() { return m_manager; }
  // Ends a progress line left on the terminal by work outside Run (a project's analyses).
  void EndProgress();
  // After an interrupted run: lets the stopped tools end and their clean-up run (a
  // half-written image is deleted once its writer is gone).
  void WaitForStoppedTools();
  // SIGINT or SIGTERM during a run: the run is cancelled as the window's Cancel button
  // cancels it. A step that cannot be stopped safely (a write, a blank) goes on to its end;
  // the terminal is told so at once.
  void Interrupt();
  // After a run: when the signal came while only such a step was running and the run still
  // succeeded, the signal changed nothing and the outcome is the run's.
  void SettleInterrupt(bool allSucceeded);

 private:
  void Line(const QString& line);
  // The command whose tool is running, if any.
  TCommandInterface* RunningCommand() const;
  // Seconds left, judged from the progress so far; -1 when it cannot be told.
  int SecondsLeft() const;

  TCommandsManager m_manager;
  bool m_progressShown = false;
  bool m_interruptWaited = false;
  // The progress of the running step: when it began and from which percent.
  QElapsedTimer m_progressClock;
  int m_progressFirst = -1;
  int m_progressLast = -1;
};
