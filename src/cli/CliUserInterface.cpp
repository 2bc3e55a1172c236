#include "CliUserInterface.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

QString TCliUserInterface::PlainText(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = t.split(QLatin1Char('\n'));
  static const QRegularExpression trailing(QStringLiteral("\\s+$"));
  for (QString& line : lines) line.remove(trailing);
  while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  // The boxes indent their first line; a terminal does not need it.
  if (!lines.isEmpty()) lines.first() = lines.first().trimmed();
  QStringList kept;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty() && !kept.isEmpty() && kept.last().trimmed().isEmpty()) continue;
    kept << line;
  }
  return kept.join(QLatin1Char('\n'));
}

TDialogResult TCliUserInterface::ShowDialog(const TDialogRequest& request) {
  QTextStream err(stderr);
  const char* prefix = "";
  switch (request.Kind) {
    case TMsgKind::Error: prefix = "error: "; break;
    case TMsgKind::Warning: prefix = "warning: "; break;
    case TMsgKind::Information:
    case TMsgKind::Confirmation: break;
  }
  err << prefix << PlainText(request.Text) << "\n";
  TDialogResult result;
  result.Button = request.DefaultButton;
  const bool question =
      request.Buttons.testFlag(TMsgButton::Yes) ||
      (request.Buttons.testFlag(TMsgButton::Ok) && request.Buttons.testFlag(TMsgButton::Cancel));
  if (!question) return result;
  const TMsgButton yes =
      request.Buttons.testFlag(TMsgButton::Yes) ? TMsgButton::Yes : TMsgButton::Ok;
  const TMsgButton no =
      request.Buttons.testFlag(TMsgButton::No) ? TMsgButton::No : TMsgButton::Cancel;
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
  if (std::fgets(buffer, sizeof buffer, stdin)) {
    const char c = buffer[0];
    result.Button = (c == 'y' || c == 'Y') ? yes : no;
  } else {
    result.Button = no;
  }
  return result;
}
