#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM as events of the event loop: the handler only writes the signal's number
// into a pipe (the one thing a signal handler may safely do); a socket notifier reads it on the
// main thread and reports it. The first signal is kept: the program cancels its run and ends
// with 128 + that number, as a shell expects of a program ended by a signal.
class TCliSignals : public QObject {
  Q_OBJECT

 public:
  TCliSignals();
  ~TCliSignals() override;
  TCliSignals(const TCliSignals&) = delete;
  TCliSignals& operator=(const TCliSignals&) = delete;

  // The first signal received, 0 when none.
  int Received() const { return m_received; }
  // The exit code of a program ended by the received signal (130 for SIGINT, 143 for SIGTERM).
  int ExitCode() const { return 128 + m_received; }

  // Forgets the signal: it was answered without changing the run's outcome (a write that
  // cannot be stopped safely went on to its end).
  void Forgive() { m_received = 0; }

  // The process-wide instance, or nullptr before one exists.
  static TCliSignals* Instance();

 signals:
  void Interrupted(int signalNumber);

 private:
  void ReadPipe();

  QSocketNotifier* m_notifier = nullptr;
  int m_received = 0;
};
