/*
 * Turns chapter requests into entry points on one MpegFile item. A single time goes through AddAt,
 * which checks it against the item's duration before asking the item to add it. A batch is first
 * planned as a list of milliseconds by PlanEvery or PlanEquidistant, with no item touched, and is
 * then run by AddPlan. DurationMs feeds both the beyond-end checks and the plans, and DeleteBeyond
 * removes entries once a duration becomes known.
 */
#include "chapters/ChapterCreation.h"

#include "chapters/ChapterTime.h"
#include "model/MpegFile.h"
#include "model/PbcSelection.h"

namespace ChapterCreation {

namespace {
// No chapter is made in the last seconds of a sequence.
constexpr qint64 EndMarginMs = 2000;
// Checked against the planned count before the end margin drops anything. For example, an interval
// of 1000 over 200000 ms plans 200 chapters and fails with TooMany.
constexpr int MaxChapters = 99;
}  // namespace

qint64 DurationMs(const TMpegFile& item) {
  bool ok = false;
  // toLongLong accepts only an integer, so a text such as "12.5" also gives -1.
  const qint64 ms = item.PlayingTimeMs().toLongLong(&ok);
  return ok ? ms : -1;
}

double SequenceFrameRate(const TMpegFile& item) {
  // A measured rate of 0 or less falls back to the nominal rate, which may itself be 0.
  if (item.MeasuredFrameRate() > 0) return item.MeasuredFrameRate();
  return item.FrameRateValue();
}

TAddResult AddAt(TMpegFile& item, qint64 ms) {
  TAddResult result;
  const qint64 duration = DurationMs(item);
  // Only a known positive duration is checked; with -1 or 0 any time is passed on to the item.
  if (duration > 0 && ms > duration) {
    result.Outcome = AddOutcome::BeyondDuration;
    result.Time = ChapterTime::MsToTimeText(ms);
    return result;
  }
  // A null selection means the item refused, and Outcome keeps its default Refused.
  result.Selection = item.AddEntryPoint(ChapterTime::MsToTimeText(ms), false);
  if (!result.Selection) return result;
  result.Outcome = AddOutcome::Added;
  const TEntryPointsList* entries = item.EntryPoints();
  // The entry is found by its selection pointer because the item may move the time; Time is where
  // it landed, not `ms`.
  for (int i = 0; i < entries->Count(); ++i)
    if (entries->Selection(i) == result.Selection) result.Time = entries->TimeText(i);
  result.DurationUnchecked = !item.Analysed() && duration <= 0;
  return result;
}

QString ProblemText(PlanProblem problem) {
  switch (problem) {
    case PlanProblem::BeyondDuration: return QStringLiteral("Value bigger than the Mpeg duration");
    case PlanProblem::TooMany: return QStringLiteral("Too many chapters will be created");
    case PlanProblem::None:
    case PlanProblem::Nothing: break;
  }
  return {};
}

TPlan PlanEvery(qint64 intervalMs, qint64 durationMs, int maxCount) {
  TPlan plan;
  // PlanEquidistant can reach here with an interval of 0, for example 99 chapters over 50 ms.
  if (intervalMs <= 0 || durationMs <= 0) {
    plan.Problem = PlanProblem::Nothing;
    return plan;
  }
  if (intervalMs > durationMs) {
    plan.Problem = PlanProblem::BeyondDuration;
    return plan;
  }
  // For example, an interval of 60000 over 181000 ms gives n = 3. The loop keeps 60000 and 120000,
  // then stops at 180000 because 182000 exceeds the duration.
  qint64 n = durationMs / intervalMs;
  // The cap applies before the end margin, so the final count may fall below maxCount.
  if (maxCount > 0 && maxCount < n) n = maxCount;
  if (n > MaxChapters) {
    plan.Problem = PlanProblem::TooMany;
    return plan;
  }
  for (qint64 i = 1; i <= n; ++i) {
    const qint64 t = i * intervalMs;
    if (t + EndMarginMs > durationMs) break;
    plan.TimesMs << t;
  }
  return plan;
}

TPlan PlanEquidistant(int count, qint64 durationMs) {
  if (durationMs < 1 || count < 1) return {{}, PlanProblem::Nothing};
  // Count 3 over 100000 ms gives an interval of 25000, so n = 4 is capped to 3: 25000, 50000 and
  // 75000.
  return PlanEvery(durationMs / (count + 1), durationMs, count);
}

TBatchResult AddPlan(TMpegFile& item, const TPlan& plan) {
  TBatchResult result;
  result.Problem = plan.Problem;
  // The bracket lives until return, so every AddAt below runs inside it.
  TPbcUpdateBracket bracket;
  for (qint64 t : plan.TimesMs) {
    const TAddResult added = AddAt(item, t);
    // Times past the end or refused by the item are skipped silently; only successes are counted.
    if (added.Outcome != AddOutcome::Added) continue;
    result.LastTime = added.Time;
    ++result.Added;
  }
  return result;
}

QString EntryPointsText(const TMpegFile& item) {
  QString text;
  const TEntryPointsList* entries = item.EntryPoints();
  // Every line, the last included, ends in CR LF.
  for (int i = 0; i < entries->Count(); ++i) text += entries->TimeText(i) + QStringLiteral("\r\n");
  return text;
}

int DeleteBeyond(TMpegFile& item, qint64 durationMs) {
  const TEntryPointsList* entries = item.EntryPoints();
  QStringList beyond;
  // The times are gathered before any deletion, so this index loop never runs over a list that
  // changes.
  for (int i = 0; i < entries->Count(); ++i)
    if (ChapterTime::TimeTextToMs(entries->TimeText(i)) > durationMs)
      beyond << entries->TimeText(i);
  TPbcUpdateBracket bracket;
  int deleted = 0;
  for (const QString& time : beyond) deleted += item.DeleteEntryPoint(time) ? 1 : 0;
  return deleted;
}

}  // namespace ChapterCreation
