#include "CliRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "CliSignals.h"
#include "exec/ConsoleIO.h"
#include "exec/LogLines.h"

namespace {

// A stopped tool gets a few seconds to end before its group is killed; its clean-up (the
// deletion of a half-written image) runs once it is gone.
constexpr int kStoppedToolWaitMs = 6000;

}  // namespace

TCliRunner::TCliRunner() {
  QObject::connect(&m_manager, &TCommandsManager::Log, this, [this](const QString& t) { Line(t); });
}

TLogSink TCliRunner::LogSink() {
  return [this](QObject*, const QString& text) { Line(text); };
}

void TCliRunner::EndProgress() {
  if (!m_progressShown) return;
  QTextStream(stderr) << "\n";
  m_progressShown = false;
}

void TCliRunner::Line(const QString& line) {
  // A build writes thousands of lines: those nobody will see are not looked at.
  if (!ShowLog && !(Progress && line.startsWith(QLatin1String("<corvidaprogress ")))) return;
  const TLogEntry entry = ClassifyLogLine(line, true, Verbose);
  QTextStream err(stderr);
  if (entry.EntryKind == TLogEntry::Kind::Progress) {
    if (!Progress) return;
    QString message = entry.Text.left(60);
    err << "\r" << message.leftJustified(60) << QStringLiteral(" %1%").arg(entry.Position, 3)
        << Qt::flush;
    m_progressShown = true;
    return;
  }
  if (!ShowLog || entry.EntryKind == TLogEntry::Kind::None) return;
  EndProgress();
  const char* tag = "";
  switch (entry.EntryKind) {
    case TLogEntry::Kind::Warning: tag = "warning: "; break;
    case TLogEntry::Kind::Error: tag = "error: "; break;
    case TLogEntry::Kind::Debug: tag = "debug: "; break;
    case TLogEntry::Kind::Assertion: tag = "attention: "; break;
    default: break;
  }
  err << tag << entry.Text << "\n";
}

bool TCliRunner::Run(const QList<TCommandInterface*>& commands, const QString& runName,
                     bool stopOnFailure, int slotCount) {
  TCliSignals* interruption = TCliSignals::Instance();
  if (interruption && interruption->Received() != 0) {
    // Interrupted before the run could start: nothing more is started.
    qDeleteAll(commands);
    return false;
  }
  for (TCommandInterface* c : commands) {
    c->SetLogSink(LogSink());
    m_manager.Add(c);
  }
  QEventLoop loop;
  bool all = false;
  bool finished = false;
  // SIGINT and SIGTERM cancel the run as the window's Cancel button does.
  QMetaObject::Connection interrupt;
  if (interruption)
    interrupt = QObject::connect(interruption, &TCliSignals::Interrupted, this, [this] {
      EndProgress();
      m_manager.Cancel();
    });
  TRunOptions options;
  options.RunName = runName;
  options.StopOnFailure = stopOnFailure;
  options.RunEvenIfEmpty = true;
  options.Slots = slotCount;
  options.OnAllDone = [&](TCommandsManager*, bool allSucceeded) {
    EndProgress();
    all = allSucceeded;
    finished = true;
    loop.quit();
  };
  m_manager.Run(std::move(options));
  if (!finished) loop.exec();
  QObject::disconnect(interrupt);
  if (interruption && interruption->Received() != 0) WaitForStoppedTools();
  return all;
}

void TCliRunner::WaitForStoppedTools() {
  QElapsedTimer clock;
  clock.start();
  while (TGUI2Console::LiveRuns() > 0 && clock.elapsed() < kStoppedToolWaitMs) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop wait;
    QTimer::singleShot(20, &wait, &QEventLoop::quit);
    wait.exec();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
