/*
 * Sets and clears the flags of a command result and turns its collected lines into CR-separated,
 * indented text for the status display. FormatErrors and FormatInfos go through FormatBrief, which
 * gives either the padded heading alone or the whole list through FormatList. FormatList first
 * re-splits the entries with Normalised, so an entry that holds several lines shows as several.
 */
#include "exec/ExecuteStatus.h"

#include <QRegularExpression>

#include "base/Translate.h"

namespace {

// A list re-split into lines, as its text would be: CR, LF and CR LF end a line, and a final
// line break adds no empty line.
QStringList Normalised(const QStringList& list) {
  // Example: the entries "a CR LF b" and "c LF" join into one text that splits into a, b, c and a
  // trailing empty line. Only that one final empty line is removed.
  QString text = list.join(QLatin1Char('\n'));
  if (text.isEmpty()) return {};
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString FormatBrief(const QStringList& list, const QString& format, const QString& name,
                    bool brief) {
  const QString heading = FormatS(Tr(format), Tr(name));
  // An empty list gives empty text even in brief form, because FormatList returns nothing for it.
  // The heading alone shows only when there are lines behind it.
  if (!list.isEmpty() && brief) return QStringLiteral("   ") + heading + QStringLiteral("      ");
  return TExecuteStatus::FormatList(heading, list);
}

}  // namespace

void TExecuteStatus::Reset() {
  Executed = Finished = Succeeded = Cancelled = false;
  Infos.clear();
  Outcome.clear();
  Warnings.clear();
  Errors.clear();
}

void TExecuteStatus::SetSucceeded() { Executed = Finished = Succeeded = true; }

void TExecuteStatus::SetFailed() {
  Executed = Finished = true;
  Succeeded = false;
}

// Executed is left as it was, so a cancelled run still tells whether it got started.
void TExecuteStatus::SetCancelled() {
  Finished = Succeeded = false;
  Cancelled = true;
}

QString TExecuteStatus::FormatList(const QString& heading, const QStringList& list) {
  const QStringList lines = Normalised(list);
  if (lines.isEmpty()) return {};
  QString result;
  if (!heading.isEmpty()) result = heading + QLatin1Char('\r');
  for (QString line : lines) {
    line = line.trimmed();
    // Example: "  : done " becomes "done".
    if (line.startsWith(QLatin1Char(':'))) line = line.mid(1).trimmed();
    result += QStringLiteral("      ") + line + QStringLiteral("  \r");
  }
  return result;
}

QString TExecuteStatus::FormatErrors(const QString& format, const QString& name, bool brief) const {
  return FormatBrief(Errors, format, name, brief);
}

QString TExecuteStatus::FormatInfos(const QString& format, const QString& name, bool brief) const {
  QString text = FormatBrief(Infos, format, name, brief);
  // The outcome is added only to a non-empty brief text, that is when Infos has lines; the full
  // form leaves it out.
  if (brief && !text.isEmpty() && !Outcome.isEmpty()) text += QLatin1Char('\r') + Outcome;
  return text;
}

QString TExecuteStatus::FormatWarnings() const { return FormatList(QString(), Warnings); }
