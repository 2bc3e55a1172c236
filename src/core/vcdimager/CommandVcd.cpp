/*
 * Filters a VCDImager tool's console output line by line and collects its errors in
 * m_status.Errors. Each trimmed line first passes the runtime filter. A libxml2 error and its two
 * following lines are then kept as errors, known noise is dropped, console prefixes become log
 * elements at a level, and progress elements become progress lines with a percentage. Prepare must
 * clear the per-run state (last id, progress base, pending libxml2 lines) before a run, since
 * FilterVcdLine and ProgressLine carry it from line to line. Two free functions judge padding and
 * bad-packet messages by the numbers they quote.
 */
#include "vcdimager/CommandVcd.h"

#include <QFileInfo>

#include "base/Translate.h"

namespace {

// Lower-cased, searched in the lower-cased line (one conversion per line instead of a
// case-insensitive search per text).
// UTF-16 texts made once: a Latin-1 needle would be converted again at every search.
const QString kNoise[] = {QStringLiteral("this is the unstable development branch"),
                          QStringLiteral("initializing libvcd"),
                          QStringLiteral("use only if you know what you are doing"),
                          QStringLiteral("for more information"),
                          QStringLiteral("ignoring this aps"),
                          QStringLiteral("this vcd type should not contain mpeg1 streams"),
                          QStringLiteral("this vcd type should not contain mpeg2 streams"),
                          QStringLiteral("are we creating a x(s)vcd"),
                          QStringLiteral("will get overwritten!")};
// These markers are searched case-sensitively in the line as it came, not in the lower-cased copy.
const QString kParserError = QStringLiteral("parser error :");
const QString kValidityError = QStringLiteral("validity error :");

// The prefixes are tried in table order and only the first that starts the line is applied.
struct Prefix {
  const char* text;
  const char* level;  // nullptr: a progress element, left as it is
};

const Prefix kPrefixes[] = {{"PROGRES:", nullptr},    {"**ERROR:", "error"},
                            {"--DEBUG:", "debug"},    {"++ WARN:", "warning"},
                            {"INFO:", "information"}, {"!ASSERT:", "assertion"}};

// The trimmed text between two markers, found ignoring case; empty when either is missing.
QString Between(const QString& text, const QString& from, const QString& to) {
  const qsizetype a = text.indexOf(from, 0, Qt::CaseInsensitive);
  if (a < 0) return {};
  const qsizetype start = a + from.size();
  // The end marker is searched only after the start marker, so an earlier occurrence of it is
  // ignored; e.g. Between("to A from 12 to", "from", "to") gives "12".
  const qsizetype b = text.indexOf(to, start, Qt::CaseInsensitive);
  if (b < 0) return {};
  return text.mid(start, b - start).trimmed();
}

bool ToInt64(const QString& text, qint64& value) {
  bool ok = false;
  // The text is trimmed before parsing; empty or non-numeric text gives false and a value of 0.
  value = text.trimmed().toLongLong(&ok);
  return ok;
}

QString FileNamePart(const QString& path) {
  QString p = path;
  // Backslashes become slashes first, so a path such as "C:\v\a.mpg" yields "a.mpg" on any
  // platform.
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(p).fileName();
}

void RemoveFirst(QString& text, const QString& what) {
  // Only the first occurrence is removed, found ignoring case; text without it is unchanged.
  const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
  if (at >= 0) text.remove(at, what.size());
}

}  // namespace

bool IsHarmlessPadding(const QString& message) {
  const QString x = Between(message, QStringLiteral("autopadding requires to insert additional"),
                            QStringLiteral("zero bytes into mpeg stream (due to "));
  const QString y = Between(message, QStringLiteral("zero bytes into mpeg stream (due to "),
                            QStringLiteral("unaligned packets of"));
  const QString z =
      Between(message, QStringLiteral("unaligned packets of"), QStringLiteral("total)"));
  qint64 bytes = 0;
  qint64 unaligned = 0;
  qint64 total = 0;
  // A missing or non-numeric part makes the message count as not harmless.
  if (!ToInt64(x, bytes) || !ToInt64(y, unaligned) || !ToInt64(z, total)) return false;
  // Harmless means all packets but one are unaligned and each costs 20 bytes: 400 bytes for 20
  // unaligned of 21 total passes, while 400 bytes for 19 of 21 fails.
  return unaligned + 1 == total && bytes == 20 * unaligned;
}

bool IsHarmlessBadPacket(const QString& message) {
  const QString x =
      Between(message, QStringLiteral("stream byte offset"), QStringLiteral(") -- remaining"));
  const QString y = Between(message, QStringLiteral(") -- remaining"),
                            QStringLiteral("bytes of stream will be ignored"));
  qint64 offset = 0;
  qint64 remaining = 0;
  if (!ToInt64(x, offset) || !ToInt64(y, remaining)) return false;
  // The ignored tail must be at most a fifth of the offset and at most 100000 bytes: offset
  // 1000000 with 50000 remaining passes, offset 100000 with 50000 remaining fails (250000 >
  // 100000).
  return 5 * remaining <= offset && remaining <= 100000;
}

TCommandVcd::TCommandVcd(QObject* owner, std::shared_ptr<TVcdImagerParam> parameter,
                         TOptions options)
    : TCommandGui2Console(owner, parameter, std::move(options)),
      m_flavour(parameter ? parameter->Flavour : 0) {}

// Clears only the state that FilterVcdLine and ProgressLine carry between lines; ok is left as the
// caller set it.
void TCommandVcd::Prepare(bool& ok) {
  m_lastId.clear();
  m_progressBase = 0;
  m_xmlErrorFollowers = 0;
  (void)ok;
}

void TCommandVcd::FilterLine(QString& line) {
  line = line.trimmed();
  // The line is not changed before the noise rules below, so one lower-cased copy serves all.
  FilterVcdLine(line, line.toLower());
}

void TCommandVcd::FilterVcdLine(QString& line, const QString& lower) {
  FilterRuntimeLines(line, lower);
  // The runtime filter may have emptied the line; an empty line gets no further rule.
  if (line.isEmpty()) return;

  // libxml2 reports a broken description in three raw lines: the message, the source line
  // and a caret. Without them the build fails with no reason given.
  if (line.contains(kParserError) || line.contains(kValidityError)) {
    m_status.Errors.append(line);
    line = MakeLogTag({}, LogLevel::Error, line);
    // The next two lines are the libxml2 source line and caret, handled by the block below.
    m_xmlErrorFollowers = 2;
    return;
  }
  if (m_xmlErrorFollowers > 0) {
    --m_xmlErrorFollowers;
    if (!IsTag(line, QStringLiteral("log")) && !IsTag(line, QStringLiteral("progress"))) {
      // Only the first follower (the source line, counter now 1) is collected, indented; a bare
      // caret line is emptied. A log or progress element ends the wait early and is filtered as
      // usual.
      if (m_xmlErrorFollowers == 1) m_status.Errors.append(QStringLiteral("  ") + line);
      line = line == QLatin1String("^") ? QString() : MakeLogTag({}, LogLevel::Error, line);
      return;
    }
    m_xmlErrorFollowers = 0;
  }

  for (const QString& noise : kNoise) {
    if (lower.contains(noise)) {
      line.clear();
      return;
    }
  }
  // A progress prefix leaves the bare element, so the progress test below still sees it.
  for (const Prefix& prefix : kPrefixes) {
    if (line.startsWith(QLatin1String(prefix.text), Qt::CaseInsensitive)) {
      QString rest = line;
      RemoveFirst(rest, QLatin1String(prefix.text));
      rest = rest.trimmed();
      line = prefix.level ? MakeLogTag({}, QLatin1String(prefix.level), rest) : rest;
      break;
    }
  }
  if (IsTag(line, QStringLiteral("progress"))) {
    ProgressLine(line);
  } else if (IsTag(line, QStringLiteral("log"))) {
    const QString text = TagText(line, QStringLiteral("log")).trimmed();
    if (text.isEmpty()) {
      line.clear();
      return;
    }
    const QString level = TagAttribute(line, QStringLiteral("level"));
    // Error-level texts are collected; debug messages about EEL sysid are dropped from the log.
    if (level == LogLevel::Error) {
      m_status.Errors.append(text);
    } else if (level == LogLevel::Debug &&
               line.contains(QLatin1String("EEL sysid"), Qt::CaseInsensitive)) {
      line.clear();
    }
  } else if (line == QLatin1String("</log>")) {
    // the end of a message the tool split over two lines
    line.clear();
  } else if (line.startsWith(QLatin1String("error"), Qt::CaseInsensitive)) {
    // A bare line starting with "error" has its first five characters cut before it is collected.
    m_status.Errors.append(line.mid(5));
  }
}

void TCommandVcd::ProgressLine(QString& line) {
  const QString operation = TagAttribute(line, QStringLiteral("operation")).toLower();
  const QString position = TagAttribute(line, QStringLiteral("position"));
  QString message;
  // An unknown operation leaves the message empty but still yields a percentage.
  if (operation == QLatin1String("scan")) {
    message = FormatS(Tr(QStringLiteral("Scanning %s")),
                      FileNamePart(TagAttribute(line, QStringLiteral("id")))) +
              QStringLiteral("...");
  } else if (operation == QLatin1String("write")) {
    message = Tr(QStringLiteral("Writing CD image file")) + QStringLiteral("...");
  } else if (operation == QLatin1String("extract")) {
    const QString id = TagAttribute(line, QStringLiteral("id"));
    // The base is the position of the first report for each id: an id first seen at position 5000
    // keeps base 5000 for its later reports, and an unparseable position gives 0.
    if (id != m_lastId) {
      m_lastId = id;
      if (!ToInt64(position, m_progressBase)) m_progressBase = 0;
    }
    message = FormatS(Tr(QStringLiteral("Ripping %s")), FileNamePart(id)) + QStringLiteral("...");
  }
  line = MakeProgressLine(
      message,
      ProgressPercent(position, TagAttribute(line, QStringLiteral("size")), m_progressBase));
}
