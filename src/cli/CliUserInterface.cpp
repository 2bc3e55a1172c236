/*
 * Shows the core's dialog requests on a terminal. ShowDialog rewrites the text with
 * ConsoleWording, tidies it with PlainText, and prints it on standard error with an error or
 * warning prefix. It then answers a question from the interruption state, AssumeYes, Interactive,
 * or a line read from standard input. A request that is not a question gets its default button.
 */
#include "CliUserInterface.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "CliSignals.h"

QString TCliUserInterface::PlainText(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = t.split(QLatin1Char('\n'));
  static const QRegularExpression trailing(QStringLiteral("\\s+$"));
  // Any whitespace at a line's end, including tabs, is removed.
  for (QString& line : lines) line.remove(trailing);
  while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  // The boxes indent their first line; a terminal does not need it.
  if (!lines.isEmpty()) lines.first() = lines.first().trimmed();
  QStringList kept;
  for (const QString& line : lines) {
    // Runs of blank lines shrink to one. For example, "a", "", "", "b" is kept as "a", "", "b".
    if (line.trimmed().isEmpty() && !kept.isEmpty() && kept.last().trimmed().isEmpty()) continue;
    kept << line;
  }
  return kept.join(QLatin1Char('\n'));
}

QString TCliUserInterface::ConsoleWording(const QString& text) {
  struct TWording {
    const char* Window;
    const char* Console;
  };
  static const TWording kWordings[] = {
      {"Click on the \"Help\" link below to have an example on how to cut MPEG files",
       "Cut it into smaller files with an MPEG cut tool"},
      {"Use Cdxa2mpeg in the tools page to try to convert it to a \"true\" Mpeg file",
       "Try to convert it to a \"true\" MPEG file with cdxa2mpeg (GNU VCDImager)"},
      {"You must select the option \"Use 2336 bytes sectors for CD Image (instead of 2352)\" in "
       "the settings page \" Type of CD Image \" when you want to burn on a 99 min CD-R(W)",
       "You must use the option --sector-2336 (2336-byte sectors) when you want to burn on a 99 "
       "min CD-R(W)"},
      {"You need to activate Interactivity (Playback Control) in order to play the pictures or "
       "audio only MPEG files",
       "You need to activate Interactivity (Playback Control, \"corvida-cli new --pbc\") in "
       "order to play the pictures or audio only MPEG files"},
      {"Please, insert the next CD and then click ok",
       "Please, insert the next CD and then answer \"y\""},
  };
  QString t = text;
  for (const TWording& w : kWordings)
    t.replace(QString::fromUtf8(w.Window), QString::fromUtf8(w.Console));
  // The builder's word for a file that is not there.
  static const QRegularExpression notThere(
      QStringLiteral("could not stat\\(\\) file `([^\\n]*?)': No such file or directory"));
  // For example, "could not stat() file `/x/a.mpg': No such file or directory" becomes "the file
  // /x/a.mpg does not exist". The lazy group does not cross a line break.
  t.replace(notThere, QStringLiteral("the file \\1 does not exist"));
  return t;
}

TDialogResult TCliUserInterface::ShowDialog(const TDialogRequest& request) {
  // This ends a progress line so the box starts on a line of its own.
  if (BeforeOutput) BeforeOutput();
  QTextStream err(stderr);
  const char* prefix = "";
  switch (request.Kind) {
    case TMsgKind::Error:
      prefix = "error: ";
      // Every error box is counted, whether or not it asks a question.
      ++ErrorsShown;
      break;
    case TMsgKind::Warning: prefix = "warning: "; break;
    case TMsgKind::Information:
    case TMsgKind::Confirmation: break;
  }
  err << prefix << PlainText(ConsoleWording(request.Text)) << "\n";
  TDialogResult result;
  result.Button = request.DefaultButton;
  // A request is a question when it offers Yes, or both Ok and Cancel. Ok alone is a plain box and
  // keeps its default button.
  const bool question =
      request.Buttons.testFlag(TMsgButton::Yes) ||
      (request.Buttons.testFlag(TMsgButton::Ok) && request.Buttons.testFlag(TMsgButton::Cancel));
  if (!question) return result;
  // Yes is used when offered, otherwise Ok. The negative answer below is No when offered,
  // otherwise Cancel.
  const TMsgButton yes =
      request.Buttons.testFlag(TMsgButton::Yes) ? TMsgButton::Yes : TMsgButton::Ok;
  const TMsgButton no =
      request.Buttons.testFlag(TMsgButton::No) ? TMsgButton::No : TMsgButton::Cancel;
  // The checks run in a fixed order: an interruption overrides --yes, and --yes overrides the lack
  // of a terminal.
  if (const TCliSignals* interruption = TCliSignals::Instance();
      interruption && interruption->Received() != 0) {
    // Interrupted: the run is being cancelled, nothing more is started.
    err << "(answered no: interrupted)\n";
    result.Button = no;
    return result;
  }
  if (AssumeYes) {
    err << "(answered yes)\n";
    result.Button = yes;
    return result;
  }
  if (!Interactive) {
    // A batch run must not accept what nobody saw: the window's default answer is often
    // "yes" (add this non-compliant file anyway, switch the TV system).
    err << "(answered no: no terminal to ask; use --yes to accept)\n";
    result.Button = no;
    return result;
  }
  err << "[y/n] " << Qt::flush;
  char buffer[64];
  // Only the first character decides. An empty line, end of input or a read error all count as no.
  if (std::fgets(buffer, sizeof buffer, stdin)) {
    const char c = buffer[0];
    result.Button = (c == 'y' || c == 'Y') ? yes : no;
  } else {
    result.Button = no;
  }
  return result;
}
