/*
 * Implements the PBC selection and the process-wide state all selections share, held in one lazily
 * built global: the update-bracket counter, the defaults for new selections, the registered
 * project lists and the three special selections. Each link is stored with an automatic flag:
 * explicit setters clear the flag, and automatic setters write only while it is set. Registering
 * the first project list creates the special selections, and unregistering the last one destroys
 * them. A link refresh calls DeriveLinks on every registered list unless an update bracket is
 * open.
 */
#include "model/PbcSelection.h"

#include <QList>
#include <memory>

#include "base/Translate.h"
#include "model/DiscOptions.h"
#include "model/EntryPointsList.h"
#include "model/MpegFile.h"
#include "model/MpegFiles.h"

namespace {

// The state shared by every selection; one instance exists, built on the first call to Globals().
struct TPbcGlobals {
  int UpdateCount = 0;
  // Until the disc's options are applied, those of a new project.
  int DefaultWait = TDiscOptions().PbcDefaultWait;
  bool DefaultUseNumericKeys = TDiscOptions().PbcUseNumericKeys;
  // Registered project lists in registration order, with no duplicates because RegisterProject
  // checks for them.
  QList<TMpegFiles*> Projects;
  // The special selections, owned here; they are null while no project list is registered.
  std::unique_ptr<TPbcSelection> Disabled;
  std::unique_ptr<TPbcSelection> End;
  std::unique_ptr<TPbcSelection> Itself;
};

TPbcGlobals& Globals() {
  static TPbcGlobals globals;
  return globals;
}

// Builds a special selection with no item and no entry list, so its key table stays empty.
std::unique_ptr<TPbcSelection> MakeSpecial(const QString& playItemId, const QString& name) {
  auto selection = std::make_unique<TPbcSelection>();
  selection->SetPlayItemId(playItemId);
  selection->SetDisplayName(name);
  return selection;
}

}  // namespace

// Each of these three returns null while no project list is registered.
TPbcSelection* SelectionDisabled() { return Globals().Disabled.get(); }
TPbcSelection* SelectionEnd() { return Globals().End.get(); }
TPbcSelection* SelectionItself() { return Globals().Itself.get(); }

// The timeout starts at the end selection, which is null if no project list is registered yet.
TPbcSelection::TPbcSelection(TMpegFile* item, TEntryPointsList* autoKeys)
    : m_item(item), m_autoKeys(autoKeys), m_timeout(SelectionEnd()) {}

TPbcSelection::~TPbcSelection() {
  ClearKeys();
  // No action and no key may keep pointing to a selection that is gone.
  for (TMpegFiles* project : Globals().Projects) project->RemoveReferencesTo(this);
  // If the item has no owner, this selection is also removed from the item's own entry list.
  if (m_item && !m_item->Owner()) m_item->EntryPoints()->RemoveReferencesTo(this);
}

// The kind is stored first, then both loop setters run again so the Segment rules apply. For
// example, a loop count of 3 becomes 1 when the kind changes to Segment, and it stays 1 after a
// later change back.
void TPbcSelection::SetKind(::SelectionKind kind) {
  m_kind = kind;
  SetLoopImmediate(m_loopImmediate);
  SetLoopCount(m_loopCount);
}

void TPbcSelection::SetPrev(TPbcSelection* target) {
  m_prev = target;
  m_prevIsAuto = false;
}
// Once SetPrev has made the link explicit, this call does nothing until SetPrevIsAuto(true) or
// ResetToDefaults sets the flag again.
void TPbcSelection::SetPrevAuto(TPbcSelection* target) {
  if (m_prevIsAuto) m_prev = target;
}

void TPbcSelection::SetNext(TPbcSelection* target) {
  m_next = target;
  m_nextIsAuto = false;
}
void TPbcSelection::SetNextAuto(TPbcSelection* target) {
  if (m_nextIsAuto) m_next = target;
}

void TPbcSelection::SetReturn(TPbcSelection* target) {
  m_return = target;
  m_returnIsAuto = false;
}
void TPbcSelection::SetReturnAuto(TPbcSelection* target) {
  if (m_returnIsAuto) m_return = target;
}

void TPbcSelection::SetDefault(TPbcSelection* target) {
  m_default = target;
  m_defaultIsAuto = false;
}
void TPbcSelection::SetDefaultAuto(TPbcSelection* target) {
  if (m_defaultIsAuto) m_default = target;
}

// A null target is replaced by the end selection. RemoveReferencesTo can still leave the timeout
// null.
void TPbcSelection::SetTimeout(TPbcSelection* target) {
  m_timeout = target ? target : SelectionEnd();
  m_timeoutIsAuto = false;
}
void TPbcSelection::SetTimeoutAuto(TPbcSelection* target) {
  if (m_timeoutIsAuto) m_timeout = target ? target : SelectionEnd();
}

// For example, -5 is stored as -1 (wait for ever), and 0 stays 0.
void TPbcSelection::SetWait(int seconds) {
  m_wait = seconds < 0 ? -1 : seconds;
  m_waitIsAuto = false;
}
void TPbcSelection::SetWaitAuto(int seconds) {
  if (m_waitIsAuto) m_wait = seconds < 0 ? -1 : seconds;
}

void TPbcSelection::SetLoopImmediate(bool immediate) {
  m_loopImmediate = m_kind == ::SelectionKind::Segment ? true : immediate;
}

// A Segment always plays once. Otherwise, for example, -2 is stored as 0.
void TPbcSelection::SetLoopCount(int count) {
  if (m_kind == ::SelectionKind::Segment) count = 1;
  m_loopCount = count < 0 ? 0 : count;
}

// Setting the mode it already has returns early and does not recompute, so to refill an Auto table
// call RecomputeKeys directly.
void TPbcSelection::SetNumericKeysMode(::NumericKeysMode mode) {
  if (mode == m_keysMode) return;
  m_keysMode = mode;
  RecomputeKeys();
}

// The array is indexed by the key number itself, so slot 0 is never read.
TPbcSelection* TPbcSelection::Key(int k) const {
  if (k < FirstKey || k > LastKey) return nullptr;
  return m_keys[static_cast<size_t>(k)];
}

void TPbcSelection::SetKey(int k, TPbcSelection* target) {
  if (k < FirstKey || k > LastKey) return;
  m_keys[static_cast<size_t>(k)] = target;
}

void TPbcSelection::ClearKeys() { m_keys.fill(nullptr); }

// In modes None and Auto, the entry list fills the table when there is one; without an entry list
// the table is emptied.
void TPbcSelection::RecomputeKeys() {
  if (m_keysMode == ::NumericKeysMode::Custom) return;
  if (m_autoKeys)
    m_autoKeys->AutoKeys(this);
  else
    ClearKeys();
}

// A null target is ignored. A cleared timeout becomes null here, not the end selection.
void TPbcSelection::RemoveReferencesTo(const TPbcSelection* target) {
  if (!target) return;
  if (m_next == target) m_next = nullptr;
  if (m_prev == target) m_prev = nullptr;
  if (m_timeout == target) m_timeout = nullptr;
  if (m_default == target) m_default = nullptr;
  if (m_return == target) m_return = nullptr;
  for (TPbcSelection*& key : m_keys)
    if (key == target) key = nullptr;
}

// When this returns, Default (none) and Return (the end) are explicit links, because their setters
// clear the flags just set. Prev, Next, Timeout and Wait stay automatic, and the wait comes from
// the project default. The final RecomputeKeys refills the table even when SetNumericKeysMode
// returned early because the mode was unchanged.
void TPbcSelection::ResetToDefaults() {
  SetNumericKeysMode(DefaultUseNumericKeys() ? ::NumericKeysMode::Auto : ::NumericKeysMode::None);
  m_prevIsAuto = m_nextIsAuto = m_returnIsAuto = true;
  m_defaultIsAuto = m_timeoutIsAuto = m_waitIsAuto = true;
  SetDefault(nullptr);
  SetReturn(SelectionEnd());
  SetWaitAuto(DefaultWait());
  SetLoopImmediate(true);
  SetLoopCount(1);
  RequestLinkRefresh();
  RecomputeKeys();
}

int TPbcSelection::DefaultWait() { return Globals().DefaultWait; }
void TPbcSelection::SetDefaultWait(int seconds) { Globals().DefaultWait = seconds; }
bool TPbcSelection::DefaultUseNumericKeys() { return Globals().DefaultUseNumericKeys; }
void TPbcSelection::SetDefaultUseNumericKeys(bool use) { Globals().DefaultUseNumericKeys = use; }

void TPbcSelection::BeginUpdate() { ++Globals().UpdateCount; }

// An EndUpdate with no bracket open is ignored. Closing the outermost bracket triggers one
// refresh.
void TPbcSelection::EndUpdate() {
  TPbcGlobals& g = Globals();
  if (g.UpdateCount <= 0) return;
  if (--g.UpdateCount == 0) RequestLinkRefresh();
}

int TPbcSelection::UpdateCount() { return Globals().UpdateCount; }

// Passing `force` refreshes even while a bracket is open.
void TPbcSelection::RequestLinkRefresh(bool force) {
  TPbcGlobals& g = Globals();
  if (!force && g.UpdateCount > 0) return;
  // A copy: a handler of the refresh notification may create or destroy a list.
  const QList<TMpegFiles*> projects = g.Projects;
  // A list unregistered by an earlier handler in this loop is skipped.
  for (TMpegFiles* project : projects)
    if (g.Projects.contains(project)) project->DeriveLinks();
}

// Registering a list twice changes nothing. The end selection alone has a fixed, untranslated
// play-item ID and selection ID.
void TPbcSelection::RegisterProject(TMpegFiles* list) {
  TPbcGlobals& g = Globals();
  if (g.Projects.contains(list)) return;
  if (g.Projects.isEmpty()) {
    g.Disabled =
        MakeSpecial(Tr(QStringLiteral("Event Disabled")), Tr(QStringLiteral("Event Disabled")));
    g.End = MakeSpecial(QStringLiteral("Selection-end"), Tr(QStringLiteral("VideoCD END")));
    g.End->SetSelectionId(QStringLiteral("Selection-end"));
    g.Itself = MakeSpecial(Tr(QStringLiteral("Itself")), Tr(QStringLiteral("Itself")));
  }
  g.Projects.append(list);
}

void TPbcSelection::UnregisterProject(TMpegFiles* list) {
  TPbcGlobals& g = Globals();
  // Unregistering a list that is not registered does nothing. The specials are destroyed only when
  // the last list leaves; the list is already empty then, so their destructors scrub no project.
  if (!g.Projects.removeOne(list) || !g.Projects.isEmpty()) return;
  g.Itself.reset();
  g.End.reset();
  g.Disabled.reset();
}
