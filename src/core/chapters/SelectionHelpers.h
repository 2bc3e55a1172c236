#pragma once

#include <QList>
#include <vector>

class TMpegFile;
class TMpegFiles;
class TPbcSelection;

// Operations over many PBC selections at once: the marking of the selection helpers dialog and
// the "Also apply to" / "Reset actions to defaults for" commands of the interactivity page.
namespace SelectionHelpers {

// Every selection of the project: items in project order, entries in time order.
QList<TPbcSelection*> AllSelections(const TMpegFiles& files);
// The first selection of every sequence that has more than one entry point.
QList<TPbcSelection*> SequencesWithChapters(const TMpegFiles& files);

// Which rows of the dialog are chosen, one flag per selection of `rows`.
class TMarks {
 public:
  explicit TMarks(QList<TPbcSelection*> rows);
  const QList<TPbcSelection*>& Rows() const { return m_rows; }
  bool IsMarked(int row) const;
  void SetMarked(int row, bool marked);
  int MarkedCount() const;

  void SelectAll();
  void DeselectAll();
  void Inverse();
  // Sequence starts and chapters; the other rows keep their state.
  void SelectAllSequences();
  // Stills and audio items; the other rows keep their state.
  void SelectAllSegments();
  // Every row of the item `sequenceStart` belongs to; the other rows keep their state.
  void SelectSequenceAndChapters(const TPbcSelection* sequenceStart);

  // The marked selections in row order, without segments when `includeSegments` is false.
  QList<TPbcSelection*> Chosen(bool includeSegments = true) const;

 private:
  QList<TPbcSelection*> m_rows;
  std::vector<bool> m_marked;
};

// What "Also apply to" copies from the chosen selection.
enum class ApplyField {
  Play,
  Wait,
  Timeout,
  Reactivity,
  Previous,
  Next,
  Return,
  Default,
  NumericKeys
};

// Whether the dialog leaves segments out for this field (a segment always plays once, at once).
bool ExcludesSegments(ApplyField field);
// Copies `field` of `source` to every target by the explicit setters; returns how many changed
// hands (segments are skipped for Play and Reactivity). Custom numeric keys are copied key by key.
int ApplyTo(const TPbcSelection& source, const QList<TPbcSelection*>& targets, ApplyField field);
// Resets every target to the defaults; the links are derived once at the end.
void ResetToDefaults(const QList<TPbcSelection*>& targets);

}  // namespace SelectionHelpers
