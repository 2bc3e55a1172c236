/*
 * Converts chapter times between time texts, milliseconds, frame numbers and the foreign forms of
 * other tools. Reading goes by fixed character positions through Field and Shaped rather than by
 * splitting, so a malformed text still yields a number. Formatting goes through TimeText.
 * DetectForm and Rewrite work as a pair: Rewrite detects the form again before slicing, so its
 * fixed offsets always fall on a text of the right shape.
 */
#include "chapters/ChapterTime.h"

#include <cmath>
#include <limits>

#include "model/EntryPointsList.h"

namespace ChapterTime {
namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The field of `length` characters at 0-based `from`; 0 when missing, empty or not all digits.
qint64 Field(const QString& text, qsizetype from, qsizetype length) {
  // mid gives an empty view when `from` lies past the end, so a short text counts 0 here.
  const QStringView field = QStringView(text).mid(from, length);
  if (field.isEmpty()) return 0;
  qint64 value = 0;
  for (QChar c : field) {
    if (!IsDigit(c)) return 0;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

// `text` has `length` characters, `separators` at the given 0-based positions and digits
// everywhere else.
bool Shaped(const QString& text, qsizetype length,
            std::initializer_list<std::pair<int, char>> separators) {
  if (text.size() != length) return false;
  for (qsizetype i = 0; i < length; ++i) {
    char wanted = 0;
    // A position that is not in the list wants 0, which means a digit.
    for (const auto& [pos, sep] : separators)
      if (pos == i) wanted = sep;
    if (wanted ? text[i] != QLatin1Char(wanted) : !IsDigit(text[i])) return false;
  }
  return true;
}

}  // namespace

bool IsTimeText(const QString& text) { return TimeText::IsValid(text); }

qint64 TimeTextToMs(const QString& text) {
  // "0:05:10.250" gives 0, 5, 10 and 250, which is 310250 ms.
  const qint64 hours = Field(text, 0, 1);
  const qint64 minutes = Field(text, 2, 2);
  const qint64 seconds = Field(text, 5, 2);
  const qint64 millis = Field(text, 8, 3);
  return (hours * 3600 + minutes * 60 + seconds) * 1000 + millis;
}

QString MsToTimeText(qint64 ms) { return TimeText::FromMilliseconds(ms < 0 ? 0 : ms); }

QString SecondsTextToTimeText(const QString& text) {
  const QString trimmed = text.trimmed();
  const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
  bool ok = false;
  // ".5" leaves an empty whole part, which toLongLong rejects, so the seconds count 0.
  qint64 seconds = trimmed.left(point < 0 ? trimmed.size() : point).toLongLong(&ok);
  if (!ok || seconds < 0) seconds = 0;
  qint64 millis = 0;
  if (point >= 0) {
    // "05" is padded to "050", which is 50 ms, and "1234" is cut to 123. A non-digit such as "5a"
    // leaves 0 ms.
    QString fraction = trimmed.mid(point + 1).left(3);
    bool allDigits = !fraction.isEmpty();
    for (QChar c : fraction) allDigits = allDigits && IsDigit(c);
    if (allDigits) millis = fraction.leftJustified(3, QLatin1Char('0')).toLongLong();
  }
  // Bounded so that the product below cannot overflow.
  constexpr qint64 maxSeconds = std::numeric_limits<qint64>::max() / 1000 - 1;
  if (seconds > maxSeconds) seconds = maxSeconds;
  return MsToTimeText(seconds * 1000 + millis);
}

qint64 FramesToMs(const QString& frames, double framesPerSecond) {
  const QString trimmed = frames.trimmed();
  // !(rate > 0) also rejects NaN.
  if (trimmed.isEmpty() || !(framesPerSecond > 0) || !std::isfinite(framesPerSecond)) return 0;
  bool ok = false;
  const qint64 count = trimmed.toLongLong(&ok);
  if (!ok) return 0;
  // Frame 100 at NtscRate is 3336.67 ms and gives 3337.
  const double ms = std::nearbyint(static_cast<double>(count) * 1000.0 / framesPerSecond);
  // The clamp comes before the cast, because casting a double outside the qint64 range is
  // undefined.
  constexpr double limit = 9.0e18;
  if (!(ms < limit)) return static_cast<qint64>(limit);
  if (!(ms > -limit)) return -static_cast<qint64>(limit);
  return static_cast<qint64>(ms);
}

qint64 MsToFrames(qint64 ms, double framesPerSecond) {
  if (!(framesPerSecond > 0) || !std::isfinite(framesPerSecond)) return 0;
  return static_cast<qint64>(std::nearbyint(static_cast<double>(ms) * framesPerSecond / 1000.0));
}

ForeignForm DetectForm(const QString& text) {
  ForeignForm form = ForeignForm::None;
  // The 11-character shapes differ only in the separator at 8, so at most one of them matches. The
  // short form returns at once, skipping the hour test, because its first digit is a minute digit.
  if (Shaped(text, 11, {{2, ':'}, {5, ':'}, {8, ':'}}))
    form = ForeignForm::ColonHundredths;
  else if (Shaped(text, 12, {{2, ':'}, {5, ':'}, {8, '.'}}))
    form = ForeignForm::DotMilliseconds;
  else if (Shaped(text, 11, {{2, ':'}, {5, ':'}, {8, '.'}}))
    form = ForeignForm::DotHundredths;
  else if (Shaped(text, 8, {{2, ':'}, {5, ','}}))
    return ForeignForm::ShortCommaHundredths;
  else if (Shaped(text, 11, {{2, ':'}, {5, ':'}, {8, ','}}))
    form = ForeignForm::CommaHundredths;
  // The first hour digit is dropped by the rewriting: only a 0 may be dropped.
  if (form != ForeignForm::None && text[0] != QLatin1Char('0')) return ForeignForm::None;
  return form;
}

QString Rewrite(const QString& text, ForeignForm form) {
  // The second detection makes sure the slices below fall on a text of the right shape.
  if (form == ForeignForm::None || DetectForm(text) != form) return text;
  const QString zero = QStringLiteral("0");
  const QString point = QStringLiteral(".");
  switch (form) {
    case ForeignForm::ColonHundredths:
    // "00:05:10,25" becomes "0:05:10.250"; the separator at 8 is replaced.
    case ForeignForm::CommaHundredths: return text.mid(1, 7) + point + text.mid(9, 2) + zero;
    // "00:01:02.345" becomes "0:01:02.345".
    case ForeignForm::DotMilliseconds: return text.mid(1, 11);
    case ForeignForm::DotHundredths: return text.mid(1, 10) + zero;
    case ForeignForm::ShortCommaHundredths:
      // "05:10,25" gets a 0 hour and becomes "0:05:10.250".
      return QStringLiteral("0:") + text.left(5) + point + text.mid(6, 2) + zero;
    case ForeignForm::None: break;
  }
  return text;
}

QString NormalizePastedTime(const QString& text) { return Rewrite(text, DetectForm(text)); }

TTensRepair RepairTens(const QString& text) {
  TTensRepair repair{text, -1};
  // In a time text, positions 2 and 5 are the tens of the minutes and of the seconds.
  // "0:75:90.000" becomes "0:05:00.000", with LastRepaired 5.
  for (int pos : {2, 5}) {
    if (pos < repair.Text.size() && repair.Text[pos] >= QLatin1Char('6') &&
        repair.Text[pos] <= QLatin1Char('9')) {
      repair.Text[pos] = QLatin1Char('0');
      repair.LastRepaired = pos;
    }
  }
  return repair;
}

}  // namespace ChapterTime
