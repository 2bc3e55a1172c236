#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "exec/ExecuteStatus.h"
#include "exec/LogLines.h"

class TCommandInterface;

// Base of the parameter objects commands are created with.
struct TCommandParam {
  virtual ~TCommandParam() = default;
};
using TCommandParamPtr = std::shared_ptr<TCommandParam>;

// The "Command Lines" memo of the log page: what the user sees of every command line.
class TCommandMemo {
 public:
  virtual ~TCommandMemo() = default;
  virtual int LineCount() const = 0;
  virtual void Clear() = 0;
  virtual void AddLine(const QString& line) = 0;
  virtual void ScrollToEnd() = 0;
};

using TLogSink = std::function<void(QObject* sender, const QString& text)>;
using TCompletionHandler =
    std::function<void(TCommandInterface* sender, TExecuteStatus& status, TCommandParam* param)>;
using TCommandFinishedHandler = std::function<void(
    TCommandInterface* sender, TExecuteStatus& status, bool& continueRun, TCommandParam* param)>;

// Elapsed time as "07s 042ms", "03m 07s 042ms" or "1h 03m 07s 042ms".
QString FormatElapsed(qint64 milliseconds);

// Base of every command: knows how to filter its output into the log and its status, and
// turns its end into succeeded, failed or cancelled. Commands never raise: they report
// through their status. Launched only by the command manager.
class TCommandInterface : public QObject {
  Q_OBJECT

 public:
  struct TOptions {
    bool ResetStatusAfter = false;
    bool ReportResult = true;
    TCommandFinishedHandler FinishedHandler;
    QString StartMessage;
    QString Name;
    TLogSink LogSink;
  };

  TCommandInterface(QObject* owner, TCommandParamPtr parameter, TOptions options);
  ~TCommandInterface() override;

  // Virtual operations, in their order.
  virtual void Finished(QObject* sender, quint32 exitCode);
  virtual void OnSucceeded() {}
  // Checked when the tool ended as if it succeeded: the reasons why its result is not there
  // (an image that was not written, an analysis that cannot be read). Any reason turns the
  // run into a failure.
  virtual QStringList MissingResult() { return {}; }
  virtual void OnFailed() {}
  virtual void OnCancelled() {}
  virtual void FilterLine(QString& line) = 0;
  virtual QString TransformText(const QString& text) { return text.trimmed(); }
  virtual void Launch(TCommandMemo* memo, TCompletionHandler completion);
  virtual void Cancel() = 0;
  virtual void Terminate() = 0;
  virtual void AfterRun() {}
  virtual void Release() = 0;

  void Log(QObject* sender, const QString& text);
  // Filters one output line and logs what is left; ignored once cancelled.
  void HandleLine(QObject* sender, const QString& text);

  TExecuteStatus& Status() { return m_status; }
  const TExecuteStatus& Status() const { return m_status; }
  TCommandParam* Parameter() const { return m_parameter.get(); }
  const QString& Name() const { return m_options.Name; }
  const QString& StartMessage() const { return m_options.StartMessage; }
  bool ResetStatusAfter() const { return m_options.ResetStatusAfter; }
  bool ReportResult() const { return m_options.ReportResult; }
  const TCommandFinishedHandler& FinishedHandler() const { return m_options.FinishedHandler; }
  const QDateTime& StartTime() const { return m_startTime; }
  void SetLogSink(TLogSink sink) { m_options.LogSink = std::move(sink); }
  const TLogSink& LogSink() const { return m_options.LogSink; }

  bool Failed = false;
  int SkipFollowing = 0;
  bool Skipped = false;
  bool Cancelled = false;
  bool Cancellable = true;
  // 0 unless a derived class sets it: 1 rip and CD-XA conversion, 3 image build, 4 description.
  int CommandKind = 0;

 protected:
  // Calls the completion handler once, then forgets it.
  void Complete();

  TCommandParamPtr m_parameter;
  TCommandMemo* m_memo = nullptr;
  TCompletionHandler m_completion;
  QDateTime m_startTime;
  TExecuteStatus m_status;
  TOptions m_options;
};
