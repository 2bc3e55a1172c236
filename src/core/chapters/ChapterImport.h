#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Chapter lists from other tools (clipboard text or a dropped text file) turned into chapter
// time texts, and the start/end offsets of the import dialog. No window is opened here: the
// caller shows the problem a parse reports.
namespace ChapterImport {

enum class ParseProblem {
  None,
  // Some lines of a plain list were no time: "One or more non valid chapter entry point found"
  InvalidLines,
  // A SmartRipper frame list without its "TV system" line
  TvSystemNotFound,
  // A SmartRipper frame list whose "TV system" is neither PAL nor NTSC
  UnknownTvSystem,
};

// The message text of a problem (English; the caller translates); empty for None.
QString ProblemText(ParseProblem problem);

struct TParse {
  QStringList Times;
  ParseProblem Problem = ParseProblem::None;
};

// Lines of a text, whatever its line ends (CR LF, LF or CR).
QStringList SplitLines(const QString& text);

// One time per line in the time text or a foreign form (HH:MM:SS:hh, HH:MM:SS.mmm, MM:SS,hh,
// HH:MM:SS,hh); empty lines are skipped, any other line is dropped and reported.
TParse ParsePlainList(const QString& text);
// "Chapter 02 = 00:05:10:25" lines; everything else is ignored.
QStringList ParseChapterXtractor(const QStringList& lines);
// SmartRipper's IFO information: "Chap#=Time" sections of HH:MM:SS.hh times, or
// "Chap#=Frame#" sections of frame numbers at the rate of its "TV system" line (NTSC wins).
// From the clipboard a frame list without a usable TV system gives nothing and a problem; from
// a file it is parsed at rate 0 (giving nothing), silently.
TParse ParseSmartRipper(const QStringList& lines, bool fromFile);
// The largest chapter file read; a longer file is refused.
inline constexpr qint64 MaxDroppedFileBytes = 4 * 1024 * 1024;
// A dropped text file: ChapterXtractor first, SmartRipper otherwise. Nothing for a missing,
// unreadable, special or too large file.
QStringList ParseDroppedFile(const QString& path);
// A dropped or imported chapter file as the page and corvida-cli take it: ChapterXtractor,
// SmartRipper, or else a plain list of times. Refusal says why nothing is taken.
enum class FileRefusal {
  None,
  // The file cannot be read (Reason says why: missing, not a regular file, too large...).
  Unreadable,
  // The file holds no chapter time in any of the three forms.
  NoTimes,
};
struct TChapterFile {
  QStringList Times;
  // Some lines of a plain list were no time.
  ParseProblem Problem = ParseProblem::None;
  FileRefusal Refusal = FileRefusal::None;
  QString Reason;
};
TChapterFile ReadChapterFile(const QString& path);

// The import dialog's ">>": every valid time B with start <= B <= end becomes B - start. An end
// before the start is dropped (EndDropped) and 9:59:59.999 used instead.
struct TOffsetResult {
  QStringList Times;
  bool EndDropped = false;
};
inline constexpr qint64 LastTimeMs = 9 * 3600000LL + 59 * 60000LL + 59999LL;
TOffsetResult ApplyOffsets(const QStringList& before, qint64 startMs, std::optional<qint64> endMs);
// The dialog's "Before" list: the valid time texts of the input, sorted, each once.
QStringList SortedValidTimes(const QStringList& times);

}  // namespace ChapterImport
