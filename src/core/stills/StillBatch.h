#pragma once

#include <QList>
#include <QObject>

#include "exec/CommandInterface.h"

// Runs independent commands (one still each) up to a limit at a time and reports their
// results in input order, whatever order they end in. A failure does not stop the others;
// a cancel stops every running command and starts no other.
class TStillBatch : public QObject {
  Q_OBJECT

 public:
  explicit TStillBatch(QObject* parent = nullptr);
  ~TStillBatch() override;

  // How many commands run at once (at least 1).
  void SetLimit(int limit) { m_limit = std::max(1, limit); }
  int Limit() const { return m_limit; }
  // Takes the commands over and starts them.
  void Run(const QList<TCommandInterface*>& commands, TCommandMemo* memo = nullptr);
  void Cancel();
  bool IsRunning() const { return m_running; }
  const QList<TExecuteStatus>& Results() const { return m_results; }
  // How many ran at the same time at most (for the benchmarks and tests).
  int PeakRunning() const { return m_peak; }

 signals:
  // Index in the input list; emitted in input order.
  void CommandEnded(int index, const TExecuteStatus& status);
  void BatchEnded(int succeeded, int failed, int cancelled);

 private:
  void StartMore();
  void Ended(int index, const TExecuteStatus& status);
  void Conclude();

  QList<TCommandInterface*> m_commands;
  QList<TExecuteStatus> m_results;
  QList<bool> m_done;
  TCommandMemo* m_memo = nullptr;
  int m_limit = 1;
  int m_next = 0;
  int m_reported = 0;
  int m_active = 0;
  int m_peak = 0;
  bool m_running = false;
  bool m_cancelled = false;
};
