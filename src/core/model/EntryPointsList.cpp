/*
 * Keeps the entry points of one MPEG item as time texts in ascending order, each owning a PlayBack
 * Control selection, and gives each selection its kind, identifiers, display name and number keys.
 * Time texts have the fixed form H:MM:SS.mmm and TimeText converts them to and from milliseconds;
 * VcdIds builds the identifiers from the item number. Each change to the list (add, delete,
 * resort) sorts where needed, renumbers the selections, asks for a link refresh and recomputes the
 * keys of the first selections, in that order.
 */
#include "model/EntryPointsList.h"

#include <algorithm>

namespace TimeText {

QString Zero() { return QStringLiteral("0:00:00.000"); }

// Accepts only texts of Length characters with ":" at positions 1 and 4, "." at 7 and digits
// elsewhere, so the hours have one digit.
bool IsValid(const QString& text) {
  if (text.size() != Length) return false;
  for (int i = 0; i < Length; ++i) {
    const QChar c = text[i];
    if (i == 1 || i == 4) {
      if (c != QLatin1Char(':')) return false;
    } else if (i == 7) {
      if (c != QLatin1Char('.')) return false;
    } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return false;
    }
  }
  return true;
}

qint64 ToMilliseconds(const QString& text) {
  if (!IsValid(text)) return -1;
  const auto digits = [&](int from, int count) {
    qint64 value = 0;
    for (int i = from; i < from + count; ++i) value = value * 10 + (text[i].unicode() - '0');
    return value;
  };
  // Example: "1:02:03.456" gives ((1*60+2)*60+3)*1000+456 = 3723456.
  return ((digits(0, 1) * 60 + digits(2, 2)) * 60 + digits(5, 2)) * 1000 + digits(8, 3);
}

QString FromMilliseconds(qint64 ms) {
  if (ms < 0) ms = 0;
  // Negative input becomes 0, and hours are not wrapped: 36000000 ms gives "10:00:00.000", one
  // character longer than Zero().
  const qint64 hours = ms / 3600000;
  const qint64 minutes = ms / 60000 % 60;
  const qint64 seconds = ms / 1000 % 60;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString ToSecondsText(const QString& text) {
  const qint64 ms = ToMilliseconds(text);
  if (ms < 0) return {};
  // Invalid text gives an empty string; "0:01:05.040" gives "65.040".
  return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

}  // namespace TimeText

namespace VcdIds {

QString ItemNumberText(int itemNumber) {
  // Padded to four digits: 7 gives "0007"; larger numbers keep all their digits.
  return QStringLiteral("%1").arg(itemNumber, 4, 10, QLatin1Char('0'));
}

QString SequenceId(int itemNumber) {
  return QStringLiteral("Sequence-") + ItemNumberText(itemNumber) + QStringLiteral("-01");
}

QString ChapterId(int itemNumber, int entryIndex) {
  // The chapter number is one-based: entryIndex 0 of item 7 gives "Chapter-0007-01".
  return QStringLiteral("Chapter-") + ItemNumberText(itemNumber) + QLatin1Char('-') +
         QStringLiteral("%1").arg(entryIndex + 1, 2, 10, QLatin1Char('0'));
}

QString SegmentId(int itemNumber) {
  return QStringLiteral("Segment-") + ItemNumberText(itemNumber);
}

}  // namespace VcdIds

TEntryPointsList::TEntryPointsList(TMpegFile* owner, bool isSequence, int firstChapterKey,
                                   const QString& fileName, int itemNumber)
    : m_owner(owner), m_itemNumber(itemNumber), m_isSequence(isSequence), m_fileName(fileName) {
  // With no entries yet, both calls only set the fields.
  SetFirstChapterKey(firstChapterKey);
  Renumber(itemNumber, isSequence);
}

// Clear destroys the selections while the list's other members still exist.
TEntryPointsList::~TEntryPointsList() { Clear(); }

int TEntryPointsList::IndexOf(const QString& time) const {
  for (int i = 0; i < Count(); ++i)
    if (m_entries[static_cast<size_t>(i)].Time == time) return i;
  return -1;
}

QString TEntryPointsList::TimeText(int i) const {
  if (i < 0 || i >= Count()) return {};
  return m_entries[static_cast<size_t>(i)].Time;
}

TPbcSelection* TEntryPointsList::Selection(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return m_entries[static_cast<size_t>(i)].Selection.get();
}

int TEntryPointsList::Add(const QString& time, bool isSequence) {
  const int existing = IndexOf(time);
  // A time already present is not added again: its index comes back and its selection is left as
  // it is.
  if (existing >= 0) return existing;

  auto owned = std::make_unique<TPbcSelection>(m_owner, this);
  TPbcSelection* selection = owned.get();
  m_entries.push_back({time, std::move(owned)});
  // Sorting places the new entry by time; the renumbering then gives it and every later entry
  // their kind and identifiers, so entry 0 is the sequence start whenever the list is a sequence.
  Sort();
  Renumber(m_itemNumber, isSequence);
  TPbcSelection::RequestLinkRefresh();

  // The defaults go through the pointer kept before the move, because the sort may have moved the
  // entry to another index.
  selection->SetDefault(nullptr);
  selection->SetReturn(SelectionEnd());
  selection->SetWaitAuto(TPbcSelection::DefaultWait());
  selection->SetLoopImmediate(true);
  selection->SetLoopCount(1);
  selection->SetNumericKeysMode(TPbcSelection::DefaultUseNumericKeys() ? NumericKeysMode::Auto
                                                                       : NumericKeysMode::None);
  RefreshAutoKeys();
  // Looked up again because the sort can place the entry anywhere.
  return IndexOf(time);
}

void TEntryPointsList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  // The selection is taken out of its entry and destroyed only after the erase and the
  // renumbering, so it dies while the list no longer holds it.
  std::unique_ptr<TPbcSelection> selection = std::move(m_entries[static_cast<size_t>(i)].Selection);
  m_entries.erase(m_entries.begin() + i);
  Renumber(m_itemNumber, m_isSequence);
  selection.reset();
  TPbcSelection::RequestLinkRefresh();
  RefreshAutoKeys();
}

void TEntryPointsList::Clear() {
  // Detached first, so that each dying selection sees a consistent list.
  std::vector<TEntry> entries = std::move(m_entries);
  m_entries.clear();
  for (TEntry& entry : entries) entry.Selection.reset();
}

void TEntryPointsList::Resort() {
  Sort();
  Renumber(m_itemNumber, m_isSequence);
  TPbcSelection::RequestLinkRefresh();
  RefreshAutoKeys();
}

void TEntryPointsList::Sort() {
  // Compares the time texts as strings, which with their fixed width is time order; stable, so
  // equal texts keep their order.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.Time < b.Time; });
}

void TEntryPointsList::Renumber(int itemNumber, bool isSequence) {
  m_itemNumber = itemNumber;
  m_isSequence = isSequence;
  for (int i = 0; i < Count(); ++i) {
    const TEntry& entry = m_entries[static_cast<size_t>(i)];
    TPbcSelection* s = entry.Selection.get();
    // Every entry of a segment gets the same identifier, built from the item number alone.
    if (!isSequence) {
      const QString id = VcdIds::SegmentId(itemNumber);
      s->SetKind(SelectionKind::Segment);
      s->SetPlayItemId(id);
      s->SetDefaultEntryId(id);
      s->SetDisplayName(id + QStringLiteral(" - ") + m_fileName);
      continue;
    }
    if (i == 0) {
      s->SetKind(SelectionKind::SequenceStart);
      s->SetPlayItemId(VcdIds::SequenceId(itemNumber));
      // Only the first entry gets a default entry id: the first chapter, prefixed with
      // ChapterIndent like the chapter ids.
      s->SetDefaultEntryId(ChapterIndent + VcdIds::ChapterId(itemNumber, 0));
    } else {
      s->SetKind(SelectionKind::Chapter);
      s->SetPlayItemId(ChapterIndent + VcdIds::ChapterId(itemNumber, i));
    }
    s->SetDisplayName(s->PlayItemId() + QStringLiteral(" - ") + entry.Time + QStringLiteral(" - ") +
                      m_fileName);
  }
}

void TEntryPointsList::SetFirstChapterKey(int key) {
  // Keys outside FirstKey..LastKey fall back to 1.
  m_firstChapterKey = key < TPbcSelection::FirstKey || key > TPbcSelection::LastKey ? 1 : key;
  RefreshAutoKeys();
}

void TEntryPointsList::AutoKeys(TPbcSelection* selection) const {
  if (!selection) return;
  const int first =
      m_firstChapterKey < TPbcSelection::FirstKey || m_firstChapterKey > TPbcSelection::LastKey
          ? 1
          : m_firstChapterKey;
  // Key k leads to entry k - first: with first 2, key 2 leads to entry 0, key 3 to entry 1, any
  // lower key to none; keys past the last entry get none from Selection.
  for (int k = TPbcSelection::FirstKey; k <= TPbcSelection::LastKey; ++k)
    selection->SetKey(k, k < first ? nullptr : Selection(k - first));
}

void TEntryPointsList::RefreshAutoKeys() {
  // Only the first LastKey entries have their keys recomputed.
  const int count = std::min(Count(), static_cast<int>(TPbcSelection::LastKey));
  for (int i = 0; i < count; ++i) m_entries[static_cast<size_t>(i)].Selection->RecomputeKeys();
}

void TEntryPointsList::RemoveReferencesTo(const TPbcSelection* target) {
  // The target itself is skipped and keeps its own references, as is any entry without a
  // selection.
  for (const TEntry& entry : m_entries)
    if (entry.Selection && entry.Selection.get() != target)
      entry.Selection->RemoveReferencesTo(target);
}
