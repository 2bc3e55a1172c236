#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "exec/CommandInterface.h"
#include "exec/ConsoleIO.h"

// A command that runs one outside console tool through TGUI2Console.
class TCommandGui2Console : public TCommandInterface {
  Q_OBJECT

 public:
  TCommandGui2Console(QObject* owner, TCommandParamPtr parameter, TOptions options);
  ~TCommandGui2Console() override;

  void Finished(QObject* sender, quint32 exitCode) override;
  void FilterLine(QString& line) override;
  void Launch(TCommandMemo* memo, TCompletionHandler completion) override;
  void Cancel() override;
  void Terminate() override;
  void AfterRun() override {}
  void Release() override;

  // Last checks before the tool starts; clearing ok completes the command at once with
  // whatever status this put in place.
  virtual void Prepare(bool& ok) = 0;
  virtual QString GetExecutable() = 0;
  virtual QStringList GetParameters() = 0;
  virtual QString GetWorkingDirectory() = 0;

  TGUI2Console* Console() const { return m_console; }

  // The watchdog: a tool that writes no line (output or progress) for this many seconds is
  // taken as hung, its process group ended and the run failed naming the tool. 0: none.
  int HangSeconds = 0;

  // Asked when the watchdog finds the tool silent: a tool that prints nothing while it works
  // may show life otherwise (its output growing). True restarts the watchdog.
  virtual bool Progressing() { return false; }

  // Clean-up to run once a cancelled tool's process is really gone; it must not refer to the
  // command, which may be freed by then.
  virtual std::function<void()> CleanupAfterStop() { return {}; }

  // The advice shown when two copies of the tools' runtime clash.
  static QString RuntimeClashAdvice();

 protected:
  // The rules every tool's lines go through, on the trimmed line and its lower-cased copy
  // (derived filters lower-case each line once and share the copy).
  void FilterRuntimeLines(QString& line, const QString& lower);
  void DetachConsole();
  void ConsoleError(const QString& message);

  QPointer<TGUI2Console> m_console;

 private:
  void Hung();
  QTimer* m_watchdog = nullptr;
  // Restarted by every line of the tool.
  QElapsedTimer m_lastSignOfLife;
};
