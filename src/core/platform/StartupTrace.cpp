/*
 * Keeps the trace switch, the file name and whether this process has written yet in one
 * function-local state; EnableStartupTrace sets them, and each Trace call opens the file,
 * truncating on the first write and appending after.
 */
#include "platform/StartupTrace.h"

#include <QDateTime>
#include <QFile>

#include "platform/Folders.h"

namespace {
struct TTraceState {
  bool Enabled = false;
  bool Started = false;
  QString FileName;
};

TTraceState& State() {
  static TTraceState state;
  return state;
}
}  // namespace

void EnableStartupTrace(bool enabled, const QString& fileName) {
  TTraceState& state = State();
  state.Enabled = enabled;
  if (!enabled) return;
  const QString name = fileName.isEmpty() ? Folders::TraceFilePath() : fileName;
  // A new file name starts over with truncation, while switching off and on again with the same
  // name keeps appending to the lines already written.
  if (name != state.FileName) state.Started = false;
  state.FileName = name;
}

bool StartupTraceEnabled() { return State().Enabled; }

QString StartupTraceFile() { return State().FileName; }

void Trace(const QString& text) {
  TTraceState& state = State();
  if (!state.Enabled) return;
  QFile file(state.FileName);
  const QIODevice::OpenMode mode =
      QIODevice::WriteOnly | (state.Started ? QIODevice::Append : QIODevice::Truncate);
  // A failed open drops the line and leaves Started unchanged, so the next write that does open
  // still truncates.
  if (!file.open(mode)) return;
  state.Started = true;
  QString line;
  if (!text.isEmpty()) {
    const QDateTime now = QDateTime::currentDateTime();
    line = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" - ") + text;
  }
  file.write((line + QLatin1Char('\n')).toUtf8());
}
