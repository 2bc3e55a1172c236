/*
 * Helpers for the PBC selection pages. They collect selections across items, keep a set of marks
 * over a fixed row list, and copy one field from a source selection to chosen targets. TMarks
 * holds m_marked parallel to m_rows, fixed in size at construction, so rows added later are not
 * covered. Chosen gives the target list that ApplyTo and ResetToDefaults take.
 */
#include "chapters/SelectionHelpers.h"

#include "model/MpegFiles.h"
#include "model/PbcSelection.h"

namespace SelectionHelpers {

QList<TPbcSelection*> AllSelections(const TMpegFiles& files) {
  QList<TPbcSelection*> all;
  for (int i = 0; i < files.Count(); ++i) {
    const TEntryPointsList* entries = files.Item(i)->EntryPoints();
    // Rows come in item, then entry, order, the same order as the nodes of BuildNavigationMap.
    for (int e = 0; e < entries->Count(); ++e) all << entries->Selection(e);
  }
  return all;
}

QList<TPbcSelection*> SequencesWithChapters(const TMpegFiles& files) {
  QList<TPbcSelection*> starts;
  for (int i = 0; i < files.Count(); ++i) {
    const TMpegFile* item = files.Item(i);
    // More than one entry means chapters beyond the start, and entry 0 is the sequence start.
    if (item->IsSequence() && item->EntryPoints()->Count() > 1)
      starts << item->EntryPoints()->Selection(0);
  }
  return starts;
}

TMarks::TMarks(QList<TPbcSelection*> rows)
    : m_rows(std::move(rows)), m_marked(static_cast<size_t>(m_rows.size()), false) {}

bool TMarks::IsMarked(int row) const {
  // A row out of range reads as unmarked; SetMarked ignores it.
  return row >= 0 && row < m_rows.size() && m_marked[static_cast<size_t>(row)];
}

void TMarks::SetMarked(int row, bool marked) {
  if (row >= 0 && row < m_rows.size()) m_marked[static_cast<size_t>(row)] = marked;
}

int TMarks::MarkedCount() const {
  int n = 0;
  for (bool m : m_marked) n += m ? 1 : 0;
  return n;
}

void TMarks::SelectAll() { m_marked.assign(m_marked.size(), true); }
void TMarks::DeselectAll() { m_marked.assign(m_marked.size(), false); }
// flip inverts every mark at once; it exists only on std::vector<bool>.
void TMarks::Inverse() { m_marked.flip(); }

// These two only add marks and never clear one.
void TMarks::SelectAllSequences() {
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_rows[i]->Kind() != SelectionKind::Segment) m_marked[static_cast<size_t>(i)] = true;
}

void TMarks::SelectAllSegments() {
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_rows[i]->Kind() == SelectionKind::Segment) m_marked[static_cast<size_t>(i)] = true;
}

void TMarks::SelectSequenceAndChapters(const TPbcSelection* sequenceStart) {
  if (!sequenceStart || !sequenceStart->Item()) return;
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_rows[i]->Item() == sequenceStart->Item()) m_marked[static_cast<size_t>(i)] = true;
}

// With includeSegments false, marked segment rows are left out.
QList<TPbcSelection*> TMarks::Chosen(bool includeSegments) const {
  QList<TPbcSelection*> chosen;
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_marked[static_cast<size_t>(i)] &&
        (includeSegments || m_rows[i]->Kind() != SelectionKind::Segment))
      chosen << m_rows[i];
  return chosen;
}

bool ExcludesSegments(ApplyField field) {
  return field == ApplyField::Play || field == ApplyField::Reactivity;
}

int ApplyTo(const TPbcSelection& source, const QList<TPbcSelection*>& targets, ApplyField field) {
  int applied = 0;
  for (TPbcSelection* target : targets) {
    // The source is skipped and not counted.
    if (!target || target == &source) continue;
    if (ExcludesSegments(field) && target->Kind() == SelectionKind::Segment) continue;
    switch (field) {
      case ApplyField::Play: target->SetLoopCount(source.LoopCount()); break;
      case ApplyField::Wait: target->SetWait(source.Wait()); break;
      case ApplyField::Timeout: target->SetTimeout(source.Timeout()); break;
      case ApplyField::Reactivity: target->SetLoopImmediate(source.LoopImmediate()); break;
      case ApplyField::Previous: target->SetPrev(source.Prev()); break;
      case ApplyField::Next: target->SetNext(source.Next()); break;
      case ApplyField::Return: target->SetReturn(source.Return()); break;
      case ApplyField::Default: target->SetDefault(source.Default()); break;
      case ApplyField::NumericKeys:
        target->SetNumericKeysMode(source.NumericKeysMode());
        // The mode is always copied; the key table only when the source's keys are custom,
        // otherwise the target keeps its own.
        if (source.IsKeysCustom())
          for (int k = TPbcSelection::FirstKey; k <= TPbcSelection::LastKey; ++k)
            target->SetKey(k, source.Key(k));
        break;
    }
    // Targets that already held the same value count too.
    ++applied;
  }
  return applied;
}

void ResetToDefaults(const QList<TPbcSelection*>& targets) {
  // One bracket spans all the resets.
  TPbcUpdateBracket bracket;
  for (TPbcSelection* target : targets)
    if (target) target->ResetToDefaults();
}

}  // namespace SelectionHelpers
