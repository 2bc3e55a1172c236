#pragma once

#include <QString>
#include <QStringList>

class TMpegFile;
class TPbcSelection;

// The ways of creating chapters of one sequence (at a time, every N milliseconds, at a frame,
// every N frames, N equidistant chapters), on the item's own chapter-adding operation, which
// moves each time to the nearest possible entry point and re-derives the PBC links.
namespace ChapterCreation {

// The item's duration in whole milliseconds; -1 when it is unknown ("?" or unreadable).
qint64 DurationMs(const TMpegFile& item);
// Frame rate of the item's motion video (the measured rate when one was measured); 0 unknown.
double SequenceFrameRate(const TMpegFile& item);

enum class AddOutcome {
  // The entry point exists now (added, or already there): Time is where it landed.
  Added,
  // The time lies after the end of the sequence; nothing was added.
  BeyondDuration,
  // The item refused it (not a sequence, 99 entry points, time out of range).
  Refused,
};

struct TAddResult {
  AddOutcome Outcome = AddOutcome::Refused;
  TPbcSelection* Selection = nullptr;
  // The entry's time text (after the move to the nearest possible entry point).
  QString Time;
  // Added while the duration is unknown: the caller warns that the time may lie past the end.
  bool DurationUnchecked = false;
};

// One chapter at `ms`.
TAddResult AddAt(TMpegFile& item, qint64 ms);

enum class PlanProblem {
  None,
  // The interval or the duration is 0: nothing to do, silently.
  Nothing,
  // "Value bigger than the Mpeg duration"
  BeyondDuration,
  // "Too many chapters will be created"
  TooMany,
};
QString ProblemText(PlanProblem problem);

struct TPlan {
  QList<qint64> TimesMs;
  PlanProblem Problem = PlanProblem::None;
};
// Every `intervalMs` up to `durationMs`, at most `maxCount` (0 or less: no limit), never in the
// last 2 seconds. More than 99 is refused as a whole.
TPlan PlanEvery(qint64 intervalMs, qint64 durationMs, int maxCount = -1);
// `count` chapters evenly spread over the duration.
TPlan PlanEquidistant(int count, qint64 durationMs);

struct TBatchResult {
  PlanProblem Problem = PlanProblem::None;
  // The time of the last entry point added; empty when none was.
  QString LastTime;
  int Added = 0;
};
// Runs a plan inside one update bracket (the links are derived once at the end).
TBatchResult AddPlan(TMpegFile& item, const TPlan& plan);

// Text of the chapter list as "Copy All" puts it on the clipboard: one time per line, CR LF.
QString EntryPointsText(const TMpegFile& item);

// Chapters past a newly known duration go: returns how many were deleted.
int DeleteBeyond(TMpegFile& item, qint64 durationMs);

}  // namespace ChapterCreation
