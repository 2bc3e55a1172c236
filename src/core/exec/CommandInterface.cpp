/*
 * Supplies the base behaviour shared by all commands: output lines are filtered and logged, and
 * the end of a run becomes one of succeeded, failed or cancelled, reported once to the completion
 * handler.
 */
#include "exec/CommandInterface.h"

#include "base/UserInterface.h"

// Example: 3727042 ms gives 1 h, 62 % 60 = 2 min, 3727 % 60 = 7 s and 42 ms, which prints as "1h
// 02m 07s 042ms". Negative times print as zero.
QString FormatElapsed(qint64 ms) {
  if (ms < 0) ms = 0;
  const qint64 hours = ms / 3600000;
  const qint64 minutes = (ms / 60000) % 60;
  const qint64 seconds = (ms / 1000) % 60;
  const qint64 millis = ms % 1000;
  QString text = QStringLiteral("%1s %2ms")
                     .arg(seconds, 2, 10, QLatin1Char('0'))
                     .arg(millis, 3, 10, QLatin1Char('0'));
  if (minutes != 0 || hours != 0)
    text = QStringLiteral("%1m ").arg(minutes, 2, 10, QLatin1Char('0')) + text;
  if (hours != 0) text = QStringLiteral("%1h ").arg(hours) + text;
  return text;
}

TCommandInterface::TCommandInterface(QObject* owner, TCommandParamPtr parameter, TOptions options)
    : QObject(owner), m_parameter(std::move(parameter)), m_options(std::move(options)) {
  // A missing parameter is only reported; the command is still built.
  if (!m_parameter) {
    UserInterface().ShowMessage(
        TMsgKind::Error,
        QStringLiteral("DEBUG: data for ") + m_options.Name + QStringLiteral(" must not be nul"));
  }
}

TCommandInterface::~TCommandInterface() = default;

void TCommandInterface::Log(QObject* sender, const QString& text) {
  if (m_options.LogSink) m_options.LogSink(sender, text);
}

void TCommandInterface::HandleLine(QObject* sender, const QString& text) {
  if (Cancelled) return;
  QString line = text;
  // The filter may empty or rewrite the line; only what remains is transformed and logged.
  FilterLine(line);
  if (!line.trimmed().isEmpty()) Log(sender, TransformText(line));
}

void TCommandInterface::Launch(TCommandMemo* memo, TCompletionHandler completion) {
  // The "[Name]" header is logged before the memo and handler of this run are set.
  if (!m_options.Name.isEmpty())
    HandleLine(this, QLatin1Char('[') + m_options.Name + QLatin1Char(']'));
  m_memo = memo;
  m_completion = std::move(completion);
  Failed = false;
  m_startTime = QDateTime::currentDateTime();
}

void TCommandInterface::Finished(QObject*, quint32 exitCode) {
  if (exitCode != 0 && !Cancelled) Failed = true;
  // MissingResult is asked only when the run looks successful. Any reason it returns is added to
  // the errors and makes the run a failure.
  if (!Cancelled && !Failed) {
    // A tool's exit code is not its result: what it must have made is checked too.
    const QStringList missing = MissingResult();
    if (!missing.isEmpty()) {
      Failed = true;
      m_status.Errors << missing;
    }
  }
  // Every status line is transformed here, including lines added by the derived class.
  for (QStringList* list : {&m_status.Infos, &m_status.Warnings, &m_status.Errors}) {
    for (QString& line : *list) line = TransformText(line);
  }
  if (Cancelled)
    m_status.SetCancelled();
  else if (Failed)
    m_status.SetFailed();
  else
    m_status.SetSucceeded();
  // Exactly one hook runs; cancelled takes priority over failed.
  if (!Cancelled && !Failed)
    OnSucceeded();
  else if (Failed && !Cancelled)
    OnFailed();
  else if (Cancelled)
    OnCancelled();
  Complete();
}

void TCommandInterface::Complete() {
  // The handler is moved out before it is called, so a Complete reached again from inside it calls
  // nothing.
  TCompletionHandler completion = std::move(m_completion);
  m_completion = nullptr;
  if (completion) completion(this, m_status, m_parameter.get());
}
