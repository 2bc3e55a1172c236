/*
 * SIGINT and SIGTERM become a Qt signal: OnSignal writes the signal number as one byte into a
 * non-blocking pipe, and a QSocketNotifier on the read end calls ReadPipe on the event loop. The
 * pipe and g_instance are file-level globals shared by all instances.
 */
#include "CliSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

int g_pipe[2] = {-1, -1};
TCliSignals* g_instance = nullptr;

void OnSignal(int number) {
  // errno is saved and restored because write may change it under the code the signal interrupted.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TCliSignals::TCliSignals() {
  // If the pipe cannot be made, no handler is installed and Instance stays nullptr.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_instance = this;
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] { ReadPipe(); });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

TCliSignals::~TCliSignals() {
  if (g_instance != this) return;
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  g_instance = nullptr;
  delete m_notifier;
  m_notifier = nullptr;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

TCliSignals* TCliSignals::Instance() { return g_instance; }

void TCliSignals::ReadPipe() {
  unsigned char byte = 0;
  // All pending bytes are drained. Only the first number is kept and emitted until Forgive resets
  // it.
  while (::read(g_pipe[0], &byte, 1) == 1) {
    if (m_received != 0) continue;
    m_received = byte;
    emit Interrupted(m_received);
  }
}
