#pragma once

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

 private:
  void Line(const QString& line);

  TCommandsManager m_manager;
  bool m_progressShown = false;
};
