#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "model/PbcSelection.h"

class TMpegFile;

// Entry times: exactly 11 characters "H:MM:SS.mmm" (one hour digit), as in "0:00:00.000".
namespace TimeText {

inline constexpr int Length = 11;
// The start of every item.
QString Zero();
bool IsValid(const QString& text);
// Milliseconds of a valid text; -1 for an invalid one.
qint64 ToMilliseconds(const QString& text);
// Hours without leading zeros, then ":MM:SS.mmm"; negative values count as 0. Ten hours and
// more give a 12-character text, which is not a valid entry time.
QString FromMilliseconds(qint64 ms);
// Whole seconds, "." and the milliseconds ("1:02:03.450" gives "3723.450"), as descriptions
// write entry times; empty for an invalid text.
QString ToSecondsText(const QString& text);

}  // namespace TimeText

// Disc identifiers of an item, from its 1-based number.
namespace VcdIds {
// "0001"
QString ItemNumberText(int itemNumber);
// "Sequence-0001-01"
QString SequenceId(int itemNumber);
// "Chapter-0001-02" (entry 1 of item 1), without the indentation the model adds.
QString ChapterId(int itemNumber, int entryIndex);
// "Segment-0001"
QString SegmentId(int itemNumber);
}  // namespace VcdIds

// The entry points of one MPEG item: its start and, for a sequence, its chapters, sorted by
// time, each with its own PBC selection. The list names entries and selections from the item's
// number and computes the automatic numeric keys (key k plays chapter k).
class TEntryPointsList {
 public:
  // Chapter ids carry this indentation in the model (they are listed under their sequence);
  // writers trim it.
  static inline const QString ChapterIndent = QStringLiteral("   ");

  TEntryPointsList(TMpegFile* owner, bool isSequence, int firstChapterKey, const QString& fileName,
                   int itemNumber);
  ~TEntryPointsList();
  TEntryPointsList(const TEntryPointsList&) = delete;
  TEntryPointsList& operator=(const TEntryPointsList&) = delete;

  TMpegFile* Owner() const { return m_owner; }
  int Count() const { return static_cast<int>(m_entries.size()); }
  int ItemNumber() const { return m_itemNumber; }
  bool IsSequence() const { return m_isSequence; }
  const QString& FileName() const { return m_fileName; }
  int FirstChapterKey() const { return m_firstChapterKey; }

  // Position of the entry with exactly this time text; -1 when absent.
  int IndexOf(const QString& time) const;
  // Time text of entry i; empty when out of range.
  QString TimeText(int i) const;
  // Selection of entry i; none when out of range.
  TPbcSelection* Selection(int i) const;

  // Adds an entry with a new selection carrying the project defaults, or returns the position
  // of the entry that already has this time text (changing nothing).
  int Add(const QString& time, bool isSequence);
  // Removes entry i and destroys its selection.
  void Delete(int i);
  // Destroys every selection and empties the list.
  void Clear();
  void Resort();
  // Reassigns every identifier, kind and display name (the item moved or was re-analysed).
  void Renumber(int itemNumber, bool isSequence);
  // Values outside 1..99 become 1.
  void SetFirstChapterKey(int key);
  // Fills the key table of `selection`: keys below FirstChapterKey have no target, key k
  // plays entry k - FirstChapterKey.
  void AutoKeys(TPbcSelection* selection) const;
  // Recomputes the key table of every selection of the list.
  void RefreshAutoKeys();

  // Links and keys of this list's selections that point to `target` lose it.
  void RemoveReferencesTo(const TPbcSelection* target);

 private:
  struct TEntry {
    QString Time;
    std::unique_ptr<TPbcSelection> Selection;
  };
  void Sort();

  TMpegFile* m_owner;
  std::vector<TEntry> m_entries;
  int m_itemNumber;
  bool m_isSequence;
  QString m_fileName;
  int m_firstChapterKey = 1;
};
