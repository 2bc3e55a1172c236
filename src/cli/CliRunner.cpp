#include "CliRunner.h"

#include <QEventLoop>
#include <QTextStream>
#include <cstdio>

#include "exec/LogLines.h"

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
                     bool stopOnFailure) {
  for (TCommandInterface* c : commands) {
    c->SetLogSink(LogSink());
    m_manager.Add(c);
  }
  QEventLoop loop;
  bool all = false;
  bool finished = false;
  m_manager.Run(runName, stopOnFailure, true, false, 0, 0,
                [&](TCommandsManager*, bool allSucceeded) {
                  EndProgress();
                  all = allSucceeded;
                  finished = true;
                  loop.quit();
                });
  if (!finished) loop.exec();
  return all;
}
