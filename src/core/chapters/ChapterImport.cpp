/*
 * Parses chapter lists from other tools into time texts. SplitLines normalises line ends, and
 * three parsers then try ChapterXtractor lines, SmartRipper sections and plain time lists, each
 * rewriting foreign forms through ChapterTime. The file readers bound the read size and try the
 * parsers in a fixed order, where the first non-empty result wins. ApplyOffsets works on the
 * sorted list, each time taken once, that SortedValidTimes gives.
 */
#include "chapters/ChapterImport.h"

#include <QRegularExpression>
#include <algorithm>

#include "base/BoundedFile.h"
#include "chapters/ChapterTime.h"

namespace ChapterImport {

using ChapterTime::ForeignForm;

QString ProblemText(ParseProblem problem) {
  switch (problem) {
    case ParseProblem::InvalidLines:
      return QStringLiteral("One or more non valid chapter entry point found");
    case ParseProblem::TvSystemNotFound:
      return QStringLiteral("\"TV system\" not found in the SmartRipper IFO information");
    case ParseProblem::UnknownTvSystem:
      return QStringLiteral("Unknown \"TV system\" in the SmartRipper IFO information");
    case ParseProblem::None: break;
  }
  return {};
}

QStringList SplitLines(const QString& text) {
  // "\r\n" is tried first, so a CR LF pair gives one break instead of two breaks around an empty
  // line.
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(lineEnd);
  // A final line end does not open one more (empty) line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

TParse ParsePlainList(const QString& text) {
  TParse result;
  for (const QString& raw : SplitLines(text)) {
    QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    // A rewritten line has its colons at 1 and 4, so it matches none of the later shapes and is
    // rewritten at most once.
    for (ForeignForm form : {ForeignForm::ColonHundredths, ForeignForm::DotMilliseconds,
                             ForeignForm::ShortCommaHundredths, ForeignForm::CommaHundredths})
      line = ChapterTime::Rewrite(line, form);
    // One bad line sets InvalidLines, but the valid lines are still kept.
    if (ChapterTime::IsTimeText(line))
      result.Times << line;
    else
      result.Problem = ParseProblem::InvalidLines;
  }
  return result;
}

QStringList ParseChapterXtractor(const QStringList& lines) {
  QStringList times;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    // The " = " must have blanks on both sides; "Chapter02=..." is ignored.
    if (!line.startsWith(QLatin1String("Chapter"), Qt::CaseInsensitive) ||
        !line.contains(QLatin1String(" = ")))
      continue;
    // Everything up to the "=" and the blank after it goes.
    const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 2).trimmed();
    // "00:05:10:25" becomes "0:05:10.250"; a value in any other form is skipped without a problem.
    if (ChapterTime::DetectForm(value) == ForeignForm::ColonHundredths)
      times << ChapterTime::Rewrite(value, ForeignForm::ColonHundredths);
  }
  return times;
}

// The first pass reads the TV system and the mode over all lines, so their lines may come after
// the chapter section.
TParse ParseSmartRipper(const QStringList& lines, bool fromFile) {
  TParse result;
  bool tvSystemFound = false;
  double rate = 0;
  bool timeMode = false;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.contains(QLatin1String("TV system"), Qt::CaseInsensitive)) {
      tvSystemFound = true;
      // NTSC is tested first, so a line naming both gives the NTSC rate.
      if (line.contains(QLatin1String("NTSC"), Qt::CaseInsensitive))
        rate = ChapterTime::NtscRate;
      else if (line.contains(QLatin1String("PAL"), Qt::CaseInsensitive))
        rate = ChapterTime::PalRate;
    }
    if (line.contains(QLatin1String("Chap#=Time"), Qt::CaseInsensitive)) timeMode = true;
  }
  // The TV-system checks apply only to a frame list from the clipboard. From a file, a missing
  // rate stays 0, FramesToMs then gives 0, and the ms > 0 test below drops every frame.
  if (!timeMode && !fromFile) {
    if (!tvSystemFound) {
      result.Problem = ParseProblem::TvSystemNotFound;
      return result;
    }
    if (rate <= 0) {
      result.Problem = ParseProblem::UnknownTvSystem;
      return result;
    }
  }
  const QString header = timeMode ? QStringLiteral("Chap#=Time") : QStringLiteral("Chap#=Frame#");
  bool inSection = false;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    // The header must be the whole trimmed line, in any case.
    if (line.compare(header, Qt::CaseInsensitive) == 0) {
      inSection = true;
      continue;
    }
    if (!inSection) continue;
    // The first line that is no "Chapter...=" line closes the section; a later header opens it
    // again.
    if (!line.startsWith(QLatin1String("Chapter"), Qt::CaseInsensitive) ||
        !line.contains(QLatin1Char('='))) {
      inSection = false;
      continue;
    }
    // Here "=" has no blank after it, so the value starts right after it.
    const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (timeMode) {
      // "00:01:02.50" becomes "0:01:02.500".
      if (ChapterTime::DetectForm(value) == ForeignForm::DotHundredths)
        result.Times << ChapterTime::Rewrite(value, ForeignForm::DotHundredths);
    } else {
      const qint64 ms = ChapterTime::FramesToMs(value, rate);
      // Frame 0 gives 0 ms and is dropped. The IsTimeText check drops times of ten hours or more,
      // whose texts have 12 characters.
      if (ms > 0) {
        const QString time = ChapterTime::MsToTimeText(ms);
        if (ChapterTime::IsTimeText(time)) result.Times << time;
      }
    }
  }
  return result;
}

QStringList ParseDroppedFile(const QString& path) {
  const BoundedFile::TRead read = BoundedFile::Read(path, MaxDroppedFileBytes);
  if (!read.Ok()) return {};
  // The bytes are read as UTF-8.
  const QStringList lines = SplitLines(QString::fromUtf8(read.Bytes));
  QStringList times = ParseChapterXtractor(lines);
  // A SmartRipper problem is not reported here.
  if (times.isEmpty()) times = ParseSmartRipper(lines, true).Times;
  return times;
}

TChapterFile ReadChapterFile(const QString& path) {
  TChapterFile file;
  const BoundedFile::TRead read = BoundedFile::Read(path, MaxDroppedFileBytes);
  if (!read.Ok()) {
    file.Refusal = FileRefusal::Unreadable;
    file.Reason = read.Reason;
    return file;
  }
  const QString text = QString::fromUtf8(read.Bytes);
  const QStringList lines = SplitLines(text);
  // The plain list is tried last, and only its problem is kept, so lines of the other two forms
  // never raise InvalidLines.
  file.Times = ParseChapterXtractor(lines);
  if (file.Times.isEmpty()) file.Times = ParseSmartRipper(lines, true).Times;
  if (file.Times.isEmpty()) {
    const TParse plain = ParsePlainList(text);
    file.Times = plain.Times;
    file.Problem = plain.Problem;
  }
  // A file whose lines are all invalid ends with both InvalidLines and NoTimes.
  if (file.Times.isEmpty()) file.Refusal = FileRefusal::NoTimes;
  return file;
}

QStringList SortedValidTimes(const QStringList& times) {
  QStringList valid;
  for (const QString& t : times) {
    const QString time = t.trimmed();
    if (ChapterTime::IsTimeText(time)) valid << time;
  }
  // All entries are time texts of the same width and layout, so text order equals time order.
  std::sort(valid.begin(), valid.end());
  // unique needs the sort above to bring equal texts together.
  valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
  return valid;
}

TOffsetResult ApplyOffsets(const QStringList& before, qint64 startMs, std::optional<qint64> endMs) {
  TOffsetResult result;
  qint64 end = endMs.value_or(LastTimeMs);
  // With start 60000 and end 30000, EndDropped is set and the end becomes LastTimeMs. Without an
  // end, this holds only for a start past LastTimeMs, and then EndDropped stays false.
  if (end < startMs) {
    result.EndDropped = endMs.has_value();
    end = LastTimeMs;
  }
  for (const QString& time : SortedValidTimes(before)) {
    const qint64 ms = ChapterTime::TimeTextToMs(time);
    // With a start of 60000, "0:00:30.000" is dropped and "0:02:00.000" becomes "0:01:00.000".
    if (ms >= startMs && ms <= end) result.Times << ChapterTime::MsToTimeText(ms - startMs);
  }
  return result;
}

}  // namespace ChapterImport
