/*
 * Runs a list of commands with at most m_limit active at once and reports them in input order. Run
 * takes the commands over and StartMore launches them while under the limit. Each completion is
 * deferred through the event loop to Ended, which records the result, emits CommandEnded for the
 * finished run at the front of the list, starts more, and calls Conclude once nothing runs and
 * nothing is left to start. Cancel stops the launched, unfinished commands; Conclude marks the
 * never-started ones cancelled and emits BatchEnded with the counts.
 */
#include "stills/StillBatch.h"

#include <QTimer>

TStillBatch::TStillBatch(QObject* parent) : QObject(parent) {}

// The batch owns the commands it was given, so each is released and then deleted here.
TStillBatch::~TStillBatch() {
  for (TCommandInterface* command : m_commands) {
    command->Release();
    delete command;
  }
}

void TStillBatch::Run(const QList<TCommandInterface*>& commands, TCommandMemo* memo) {
  // Commands of an earlier run are deleted through the event loop, so a call now under way in one
  // of them can finish first.
  for (TCommandInterface* command : m_commands) command->deleteLater();
  m_commands = commands;
  for (TCommandInterface* command : m_commands) command->setParent(this);
  m_results = QList<TExecuteStatus>(commands.size());
  m_done = QList<bool>(commands.size(), false);
  m_memo = memo;
  m_next = m_reported = m_active = m_peak = 0;
  m_cancelled = false;
  m_running = true;
  // An empty list still ends asynchronously, like any other batch, with counts 0, 0, 0.
  if (m_commands.isEmpty()) {
    QTimer::singleShot(0, this, [this] {
      m_running = false;
      emit BatchEnded(0, 0, 0);
    });
    return;
  }
  StartMore();
}

void TStillBatch::StartMore() {
  // With a limit of 3 and 10 commands the first call launches 0, 1 and 2; each later Ended starts
  // one more.
  while (!m_cancelled && m_active < m_limit && m_next < m_commands.size()) {
    const int index = m_next++;
    ++m_active;
    m_peak = std::max(m_peak, m_active);
    TCommandInterface* command = m_commands[index];
    command->Launch(m_memo,
                    [this, index](TCommandInterface*, TExecuteStatus& status, TCommandParam*) {
                      // Completion may come from inside Launch: the bookkeeping waits for the event
                      // loop.
                      const TExecuteStatus copy = status;
                      QTimer::singleShot(0, this, [this, index, copy] { Ended(index, copy); });
                    });
  }
}

void TStillBatch::Ended(int index, const TExecuteStatus& status) {
  // A second completion for the same index is ignored; otherwise m_active would drop twice.
  if (m_done[index]) return;
  m_done[index] = true;
  m_results[index] = status;
  --m_active;
  // If 0 and 2 are done but 1 is not, only 0 is reported now; when 1 ends, 1 and 2 follow
  // together.
  while (m_reported < m_commands.size() && m_done[m_reported]) {
    emit CommandEnded(m_reported, m_results[m_reported]);
    ++m_reported;
  }
  StartMore();
  // The batch ends only when nothing runs and either a cancel stopped new starts or every command
  // was started.
  if (m_active > 0 || (!m_cancelled && m_next < m_commands.size())) return;
  Conclude();
}

void TStillBatch::Conclude() {
  // Commands never started after a cancel count as cancelled.
  for (int i = m_reported; i < m_commands.size(); ++i) {
    if (!m_done[i]) {
      m_done[i] = true;
      m_results[i].SetCancelled();
    }
    emit CommandEnded(i, m_results[i]);
  }
  m_reported = static_cast<int>(m_commands.size());
  int succeeded = 0, failed = 0, cancelled = 0;
  for (const TExecuteStatus& s : m_results) {
    if (s.IsSucceeded())
      ++succeeded;
    else if (s.IsCancelled())
      ++cancelled;
    else
      ++failed;
  }
  m_running = false;
  emit BatchEnded(succeeded, failed, cancelled);
}

// Only launched, unfinished commands (index below m_next) get Cancel; StartMore launches no other
// once m_cancelled is set.
void TStillBatch::Cancel() {
  if (!m_running || m_cancelled) return;
  m_cancelled = true;
  for (int i = 0; i < m_commands.size(); ++i) {
    if (i < m_next && !m_done[i]) m_commands[i]->Cancel();
  }
  // With nothing active no Ended will come to conclude the batch, so it concludes here; otherwise
  // the last Ended does.
  if (m_active == 0) Conclude();
}
