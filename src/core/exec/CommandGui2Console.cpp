/*
 * Runs one outside console tool for a command and turns its end into the command's status. Launch
 * resets the console and its handlers, lets the derived class Prepare, writes the command line to
 * the memo, then starts the tool and an optional watchdog. Each output line goes through
 * HandleLine, and so through FilterLine, which blanks known runtime notices and adds clash advice
 * to the errors. The run ends through Finished, reached from the console's done callback, from
 * Hung, Cancel or Terminate. Finished stops the watchdog, detaches the handlers so no line arrives
 * afterwards, and hands over to the base class.
 */
#include "exec/CommandGui2Console.h"

#include <QDir>
#include <QFileInfo>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "exec/LogLines.h"

namespace {

// Lower-cased: each line is lower-cased once and searched case-sensitively, which is several
// times faster than a case-insensitive search per text on tools that print thousands of lines.
// Kept as UTF-16 texts: a Latin-1 needle would be converted again at every search.
const QString kRuntimeAdviceLines[] = {QStringLiteral("you have multiple copies of cygwin"),
                                       QStringLiteral("search for cygwin1.dll using the windows"),
                                       QStringLiteral("and delete all but the most recent version"),
                                       QStringLiteral("reside in x:\\cygwin\\bin"),
                                       QStringLiteral("installed the cygwin distribution")};
// A line containing this text adds the clash advice to the errors every time it appears. The line
// itself still reaches the log.
const QString kRuntimeMismatch = QStringLiteral("shared version mismatch detected");

QString WithTrailingSlash(const QString& folder) {
  // An empty folder stays empty rather than becoming "/".
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

}  // namespace

TCommandGui2Console::TCommandGui2Console(QObject* owner, TCommandParamPtr parameter,
                                         TOptions options)
    : TCommandInterface(owner, std::move(parameter), std::move(options)),
      m_console(new TGUI2Console(this)) {}

TCommandGui2Console::~TCommandGui2Console() { Release(); }

QString TCommandGui2Console::RuntimeClashAdvice() {
  const QString product = QStringLiteral("Corvida");
  const QString cr = QStringLiteral("\r");
  QString text =
      Tr(QStringLiteral("You have multiple copies of cygwin1.dll on your system, and two "
                        "different versions of this dll can not be used at the same time.")) +
      QLatin1Char(' ') +
      FormatS(Tr(QStringLiteral("%s uses cygwin1.dll and another application, currently "
                                "running on your system, uses another version of it.")),
              product) +
      cr + cr +
      FormatS(Tr(QStringLiteral("To solve this problem, search for cygwin1.dll on your computer "
                                "and delete them all (including the ones that come with %s) "
                                "except the most recent version. Then, you should put the most "
                                "recent version:")),
              product) +
      cr + cr;
  // The two places for the runtime are indented and separated by blank lines ("\r\r").
  text +=
      QStringLiteral("  ") +
      Tr(QStringLiteral("in the \"bin\" directory of your cygwin distribution if you have one")) +
      cr + cr;
  text += QStringLiteral("  ") +
          Tr(QStringLiteral("or in a directory mentioned in the PATH environment variable")) +
          QLatin1Char('.') + cr;
  return text;
}

void TCommandGui2Console::FilterLine(QString& line) {
  line = line.trimmed();
  // The trimmed line is lower-cased once, and its copy is shared by all the rules.
  FilterRuntimeLines(line, line.toLower());
}

void TCommandGui2Console::FilterRuntimeLines(QString& line, const QString& lower) {
  if (lower.contains(kRuntimeMismatch)) m_status.Errors.append(RuntimeClashAdvice());
  for (const QString& advice : kRuntimeAdviceLines) {
    if (lower.contains(advice)) {
      // A blanked line is dropped by HandleLine, which logs only lines that are not empty.
      line.clear();
      return;
    }
  }
}

void TCommandGui2Console::DetachConsole() {
  if (m_console) m_console->DetachHandlers();
}

void TCommandGui2Console::ConsoleError(const QString& message) {
  // Errors reported after a cancel are ignored, so a stopped tool does not turn into a failure.
  if (Cancelled) return;
  Failed = true;
  HandleLine(
      this,
      QStringLiteral("ERROR: ") +
          FormatS(Tr(QStringLiteral("Error while trying to execute \"%s\". Execution aborted...")),
                  Name()));
  if (!message.trimmed().isEmpty()) {
    HandleLine(this, QStringLiteral("ERROR: ") + message);
    // The reason (the tool's name and the system's words) is shown, not only logged.
    if (!m_status.Errors.contains(message.trimmed())) m_status.Errors << message.trimmed();
  }
  m_status.SetFailed();
}

void TCommandGui2Console::Launch(TCommandMemo* memo, TCompletionHandler completion) {
  if (Cancelled) return;
  TCommandInterface::Launch(memo, std::move(completion));
  // Terminate deletes the console, so a later launch needs a new one.
  if (!m_console) m_console = new TGUI2Console(this);
  // Detaching and stopping first keeps a previous run's callbacks from reaching this run.
  DetachConsole();
  m_console->Stop();
  m_console->AutoTerminate = false;
  m_console->TimeOutDelay = 100;
  m_console->Application = GetExecutable();
  m_console->OnDone = [this](TGUI2Console* sender, quint32 code) { Finished(sender, code); };
  m_console->OnError = [this](TGUI2Console*, const QString& message) { ConsoleError(message); };
  // The watchdog is created once, and only when a limit is set. Its interval is set again at each
  // launch, so a changed HangSeconds takes effect.
  if (HangSeconds > 0 && !m_watchdog) {
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, [this] { Hung(); });
  }
  if (m_watchdog) m_watchdog->setInterval(HangSeconds * 1000);
  // A sign of life is noted, not a restart of the watchdog for each of thousands of lines: when
  // the watchdog fires it waits again for what is left since the last one.
  m_console->OnLine = [this](TGUI2Console* sender, const QString& line) {
    if (m_watchdog) m_lastSignOfLife.start();
    HandleLine(sender, line);
  };

  bool ok = true;
  Prepare(ok);
  // When Prepare fails the tool never starts. The completion handler gets whatever status Prepare
  // left, and Finished is not called.
  if (!ok) {
    Complete();
    return;
  }
  // The folder and the arguments name what Prepare settled (a staging folder, a checked name).
  const QString folder = WithTrailingSlash(GetWorkingDirectory());
  m_console->HomeDirectory = folder;
  m_console->Arguments = GetParameters();
  if (m_memo) {
    // The memo is emptied once it passes 200 lines, so it never grows without bound.
    if (m_memo->LineCount() > 200) m_memo->Clear();
    m_memo->AddLine(QStringLiteral("cd ") + ShellQuote(folder));
    m_memo->AddLine(m_console->Command());
    m_memo->AddLine(QString());
    m_memo->ScrollToEnd();
  }
  // A cancel that arrived during Prepare keeps the tool from starting.
  if (!Cancelled) {
    m_status.Executed = true;
    m_console->Start();
    if (m_watchdog) {
      m_lastSignOfLife.start();
      m_watchdog->start(HangSeconds * 1000);
    }
  }
}

void TCommandGui2Console::Hung() {
  if (!m_console || Cancelled || !m_console->IsRunning()) return;
  const qint64 limit = qint64(HangSeconds) * 1000;
  const qint64 quiet = m_lastSignOfLife.isValid() ? m_lastSignOfLife.elapsed() : limit;
  if (quiet < limit) {
    m_watchdog->start(static_cast<int>(limit - quiet));
    return;
  }
  const QString tool = QFileInfo(m_console->Application).fileName();
  Failed = true;
  const QString message =
      FormatS(Tr(QStringLiteral("%s gave no sign of life (no output, no progress) for %s "
                                "seconds: it was taken as hung and stopped.")),
              {Quoted(tool), QString::number(HangSeconds)});
  Log(this, MakeLogTag({}, LogLevel::Error, message));
  m_status.Errors << message;
  DetachConsole();
  // The stop runs the derived class's clean-up. Finished(…, 1) then reports the run as failed.
  m_console->Stop(CleanupAfterStop());
  Finished(this, 1);
}

void TCommandGui2Console::Finished(QObject* sender, quint32 exitCode) {
  if (m_watchdog) m_watchdog->stop();
  // Detaching first means no line is filtered or logged after the run has ended.
  DetachConsole();
  // A tool that crashed says so, with the signal's name.
  if (!Cancelled && m_console && m_console->CrashSignal() != 0) {
    m_status.Errors << FormatS(Tr(QStringLiteral("%s was ended by the signal %s.")),
                               {Quoted(QFileInfo(m_console->Application).fileName()),
                                TGUI2Console::SignalText(m_console->CrashSignal())});
  }
  // The image builder reports a finished image with exit code 2.
  if (exitCode == 2 && !m_status.Infos.isEmpty() && m_status.Errors.isEmpty()) {
    for (const QString& info : m_status.Infos) {
      if (info.contains(QLatin1String("sectors ["), Qt::CaseInsensitive) &&
          info.contains(QLatin1String("VideoCD, "), Qt::CaseInsensitive)) {
        exitCode = 0;
        break;
      }
    }
  }
  TCommandInterface::Finished(sender, exitCode);
}

void TCommandGui2Console::Cancel() {
  if (!m_console || Cancelled) return;
  Cancelled = true;
  DetachConsole();
  // Cancel keeps the stopped console for a later launch. Setting Cancelled first makes HandleLine
  // and ConsoleError ignore late output.
  m_console->Stop(CleanupAfterStop());
  m_status.SetCancelled();
  Finished(this, 1);
}

void TCommandGui2Console::Terminate() {
  if (!m_console || Cancelled) return;
  Cancelled = true;
  DetachConsole();
  // Terminate kills the process and drops the console. Deletion is left to the event loop, and
  // Launch creates a new console.
  m_console->Kill(CleanupAfterStop());
  m_console->deleteLater();
  m_console = nullptr;
  m_status.SetCancelled();
  Finished(this, 1);
}

void TCommandGui2Console::Release() {
  if (m_watchdog) m_watchdog->stop();
  // Dropping the completion handler means nothing is reported after a release, such as from the
  // destructor.
  m_completion = nullptr;
  if (!m_console) return;
  DetachConsole();
  m_console->Stop();
  m_console->deleteLater();
  m_console = nullptr;
}
