/*
 * Reads and writes the one-line tag protocol of tool output: log messages with a level attribute,
 * and self-closing progress lines. IsTag and IsEndTag decide what a line is, and TagText and
 * TagAttribute pull its parts out. ClassifyLogLine combines these into an entry for the log page,
 * and it reads back the lines the progress builders write. Tag names are compared with case, while
 * attribute names and the end tag removed in TagText ignore case.
 */
#include "exec/LogLines.h"

#include "base/Translate.h"

namespace {

bool ToInt64(QStringView text, qint64& value) {
  bool ok = false;
  value = text.trimmed().toLongLong(&ok);
  return ok;
}

// Whether line starts with `opening` followed by name and then `after` or `orAfter` (when not
// null), without building the texts compared.
bool StartsWithTag(const QString& line, QLatin1StringView opening, const QString& name, QChar after,
                   QChar orAfter) {
  // A character must follow the name, hence the strict size test. Example: "<log level=..." with
  // name "log" gives length 4, and position 4 holds a blank, so it matches. "<logger>" fails
  // because its character at position 4 is 'g'.
  const qsizetype length = opening.size() + name.size();
  if (line.size() <= length) return false;
  const QStringView view(line);
  if (!view.startsWith(opening) || view.mid(opening.size(), name.size()) != name) return false;
  const QChar next = view[length];
  return next == after || (!orAfter.isNull() && next == orAfter);
}

void RemoveFirst(QString& text, const QString& what) {
  const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
  if (at >= 0) text.remove(at, what.size());
}

}  // namespace

QString MakeLogTag(const QString& remove, const QString& level, const QString& text) {
  QString t = text;
  if (!remove.isEmpty()) {
    const qsizetype at = t.indexOf(remove, 0, Qt::CaseInsensitive);
    if (at >= 0) t.remove(at, remove.size());
  }
  t = t.trimmed();
  if (t.isEmpty()) return {};
  return QStringLiteral("<log level=\"") + level + QStringLiteral("\">") + t +
         QStringLiteral("</log>");
}

// Called for every line a tool writes: they compare in place.
bool IsTag(const QString& line, const QString& name) {
  return StartsWithTag(line, QLatin1StringView("<"), name, QLatin1Char('>'), QLatin1Char(' '));
}

bool IsEndTag(const QString& line, const QString& name) {
  return StartsWithTag(line, QLatin1StringView("</"), name, QLatin1Char('>'), QChar());
}

QString TagText(const QString& line, const QString& name) {
  QString text = line;
  // Example: <log level="warning">Disk full</log> loses "<log" and "</log>" and is trimmed.
  // Everything up to the first '>' (the attributes) is then cut, leaving "Disk full".
  RemoveFirst(text, QLatin1Char('<') + name);
  RemoveFirst(text, QStringLiteral("</") + name + QLatin1Char('>'));
  text = text.trimmed();
  const qsizetype gt = text.indexOf(QLatin1Char('>'));
  if (gt >= 0) text.remove(0, gt + 1);
  return text;
}

QString TagAttribute(const QString& line, const QString& name) {
  // The leading blank keeps the name from matching the tail of a longer attribute name. Without a
  // closing quote, the value runs to the end of the line.
  const QString key = QLatin1Char(' ') + name + QStringLiteral("=\"");
  const qsizetype at = line.indexOf(key, 0, Qt::CaseInsensitive);
  if (at < 0) return {};
  const qsizetype start = at + key.size();
  const qsizetype end = line.indexOf(QLatin1Char('"'), start);
  return (end < 0 ? line.mid(start) : line.mid(start, end - start)).trimmed();
}

QString MakeProgressLine(const QString& message, int percent) {
  return ProgressLinePrefix(message) + QString::number(percent) + QStringLiteral("\" />");
}

QString ProgressLinePrefix(const QString& message) {
  const QLatin1StringView opening("<corvidaprogress message=\"");
  const QLatin1StringView middle("\" position=\"");
  QString text;
  // The eight spare characters cover up to three percent digits and the closing text.
  text.reserve(opening.size() + message.size() + middle.size() + 8);
  text.append(opening).append(message).append(middle);
  return text;
}

QString MakeProgressLineFrom(const QString& prefix, int percent) {
  QString text;
  text.reserve(prefix.size() + 8);
  text.append(prefix).append(QString::number(percent)).append(QLatin1StringView("\" />"));
  return text;
}

int ProgressPercent(const QString& position, const QString& size, qint64 base) {
  return ProgressPercent(QStringView(position), QStringView(size), base);
}

int ProgressPercent(QStringView position, QStringView size, qint64 base) {
  qint64 pos = 0;
  qint64 total = 0;
  if (!ToInt64(position, pos) || !ToInt64(size, total)) return 0;
  // A tool's numbers may be anything: computed in floating point, so that no product or
  // difference overflows.
  const long double span = static_cast<long double>(total) - static_cast<long double>(base);
  // Example: position 150, size 300 and base 100 give a span of 200, and (50 * 100) / 200 = 25. A
  // position below base gives a negative value and so 0. Fractions are cut, so 99.9 gives 99.
  if (span == 0) return 100;
  const long double percent =
      (static_cast<long double>(pos) - static_cast<long double>(base)) * 100 / span;
  if (!(percent > 0)) return 0;
  if (percent >= 100) return 100;
  return static_cast<int>(percent);
}

TLogEntry ClassifyLogLine(const QString& line, bool showWarnings, bool verbose) {
  using Kind = TLogEntry::Kind;
  TLogEntry entry;
  if (IsTag(line, QStringLiteral("log"))) {
    const QString level = TagAttribute(line, QStringLiteral("level")).toLower();
    entry.Text = TagText(line, QStringLiteral("log"));
    if (level == LogLevel::Information) {
      entry.EntryKind = Kind::Information;
    } else if (level == LogLevel::Warning) {
      entry.EntryKind = showWarnings ? Kind::Warning : Kind::None;
    } else if (level == LogLevel::Debug) {
      entry.EntryKind = verbose ? Kind::Debug : Kind::None;
    } else if (level == LogLevel::Error) {
      entry.EntryKind = Kind::Error;
    } else if (level == LogLevel::Unknown) {
      entry.EntryKind = Kind::Unknown;
    } else if (level == LogLevel::Assertion) {
      entry.EntryKind = Kind::Assertion;
    } else {
      // A log tag with an unrecognised level is still shown, as information, with the whole raw
      // line as its text.
      entry.EntryKind = Kind::Information;
      entry.Text = line;
    }
    return entry;
  }
  if (IsTag(line, QStringLiteral("corvidaprogress"))) {
    entry.EntryKind = Kind::Progress;
    entry.Text = TagAttribute(line, QStringLiteral("message"));
    bool ok = false;
    const int position = TagAttribute(line, QStringLiteral("position")).toInt(&ok);
    // A position that is missing or not a whole number shows as 0.
    entry.Position = ok ? qBound(0, position, 100) : 0;
    return entry;
  }
  entry.Text = line;
  // Plain text is classified by its content, and the order of the tests settles ties: a line
  // containing "successfully" is information even when it starts with ERROR.
  if (line.contains(QLatin1String("successfully"), Qt::CaseInsensitive)) {
    entry.EntryKind = Kind::Information;
  } else if (line.contains(QLatin1String("syntax error"), Qt::CaseInsensitive)) {
    entry.EntryKind = Kind::Error;
  } else if (line.startsWith(QLatin1String("WARNING"), Qt::CaseInsensitive)) {
    entry.EntryKind = Kind::Warning;
    // The prefix is matched without case, replaced by its translation, and the rest of the line is
    // kept. So "warning: low space" becomes the translated WARNING followed by ": low space".
    entry.Text = Tr(QStringLiteral("WARNING")) + line.mid(7);
  } else if (line.startsWith(QLatin1String("ERROR"), Qt::CaseInsensitive)) {
    entry.EntryKind = Kind::Error;
    entry.Text = Tr(QStringLiteral("ERROR")) + line.mid(5);
  } else {
    entry.EntryKind = Kind::Information;
  }
  return entry;
}
