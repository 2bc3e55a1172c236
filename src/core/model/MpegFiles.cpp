/*
 * Keeps the project's MPEG items as an owned, numbered list and adds up their sectors to estimate
 * the size of the disc. Add, Delete, Move and Clear change the list, renumber the items and update
 * the sequence and segment counters. Each of them sends an AboutTo signal before the change and a
 * Notify signal after it, so item models can wrap the change. Each of them also asks TPbcSelection
 * for a link refresh, and DeriveLinks then rebuilds the automatic Previous, Next and Timeout links
 * in disc order. The free functions name a new project and find the stock video from the first
 * item.
 */
#include "model/MpegFiles.h"

#include <QFileInfo>
#include <functional>
#include <limits>

#include "platform/Folders.h"

namespace {

// Upper bound of every sector sum. Sums run in qint64 so that adding one more item cannot wrap
// before the check.
constexpr qint64 MaxSum = std::numeric_limits<int>::max();

// Sums of sectors are 32-bit values: a sum beyond that saturates and is reported.
int Saturate(qint64 sum, bool* overflow) {
  // Example: 2147483648 becomes 2147483647 and sets the flag. A null flag pointer only loses the
  // report.
  if (sum <= MaxSum) return static_cast<int>(sum);
  if (overflow) *overflow = true;
  return static_cast<int>(MaxSum);
}

}  // namespace

TMpegFiles::TMpegFiles(QObject* parent) : QObject(parent) {
  m_items.reserve(300);
  // Paired with UnregisterProject in the destructor, which runs only after every item is gone.
  TPbcSelection::RegisterProject(this);
}

TMpegFiles::~TMpegFiles() {
  // The items are moved out before they are destroyed, so m_items is already empty while they are
  // deleted.
  std::vector<TMpegFile*> items = std::move(m_items);
  m_items.clear();
  DestroyItems(items);
  TPbcSelection::UnregisterProject(this);
}

TMpegFile* TMpegFiles::Item(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return m_items[static_cast<size_t>(i)];
}

int TMpegFiles::IndexOf(const TMpegFile* item) const {
  for (int i = 0; i < Count(); ++i)
    if (m_items[static_cast<size_t>(i)] == item) return i;
  return -1;
}

bool TMpegFiles::Add(TMpegFile* item) {
  // A full list, a null item or an item owned by another list is refused before any signal is
  // sent. The caller then keeps the item.
  if (!item || item->m_owner || Count() >= m_nbMaxFiles) return false;
  // Sent before the push so a model can begin inserting the row at the index it is about to take.
  emit AboutToAdd(Count());
  m_items.push_back(item);
  item->m_owner = this;
  // The kind is recorded at insertion, and Delete later decrements the same counter, whatever
  // IsSequence says by then.
  item->m_countedAsSequence = item->IsSequence();
  if (item->m_countedAsSequence)
    ++m_nbSequences;
  else
    ++m_nbSegments;
  // A new item always goes last, so only its own number is set here.
  item->SetPosition(Count() - 1);
  TPbcSelection::RequestLinkRefresh();
  emit OnNewNotify(item);
  m_changed = true;
  return true;
}

void TMpegFiles::Delete(int i) {
  TMpegFile* item = Item(i);
  if (!item) return;
  emit AboutToDelete(i);
  // The counters follow the kind the item was counted with, so that they cannot drift when a
  // new analysis changes the kind.
  if (item->m_countedAsSequence)
    --m_nbSequences;
  else
    --m_nbSegments;
  m_items.erase(m_items.begin() + i);
  // Only items at or after i move up one place; the ones before keep their numbers.
  for (int j = i; j < Count(); ++j) m_items[static_cast<size_t>(j)]->SetPosition(j);
  TPbcSelection::RequestLinkRefresh();
  emit OnDeleteNotify(item);
  delete item;
  m_changed = true;
}

void TMpegFiles::Move(int from, int to) {
  // Both indices must be in range, and moving an item onto itself does nothing and sends no
  // signal.
  if (from == to || !Item(from) || !Item(to)) return;
  emit AboutToMove(from, to);
  TMpegFile* item = m_items[static_cast<size_t>(from)];
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + to, item);
  // Only the span between the two positions changes. Example: moving 1 to 4 shifts items 2..4 to
  // 1..3 and puts the item at 4, so positions 1..4 are renumbered.
  for (int j = qMin(from, to); j <= qMax(from, to); ++j)
    m_items[static_cast<size_t>(j)]->SetPosition(j);
  TPbcSelection::RequestLinkRefresh();
  emit OnMoveNotify(from, to);
  m_changed = true;
}

void TMpegFiles::Clear() {
  emit AboutToClear();
  m_nbSequences = 0;
  m_nbSegments = 0;
  std::vector<TMpegFile*> items = std::move(m_items);
  m_items.clear();
  DestroyItems(items);
  // Reserves at most 100 slots and none when the limit is not positive. Unlike the other edits,
  // Clear leaves m_changed as it is.
  if (m_nbMaxFiles > 0) m_items.reserve(static_cast<size_t>(qMin(m_nbMaxFiles, 100)));
  TPbcSelection::RequestLinkRefresh();
  emit OnClearNotify();
}

void TMpegFiles::DestroyItems(std::vector<TMpegFile*>& items) {
  // Detached items clean up only among themselves; the list is already empty.
  for (TMpegFile* item : items) item->m_owner = nullptr;
  // Every owner is cleared before the first delete, so no item is destroyed while a sibling still
  // points to this list.
  for (TMpegFile* item : items) delete item;
  items.clear();
}

void TMpegFiles::RequestAdd(const QStringList& fileNames) { emit OnAddRequest(fileNames); }

void TMpegFiles::NotifyUpdate(bool force) {
  // The flag is cleared before the signal, so a slot that reads Changed sees false.
  if (!force && !m_changed) return;
  m_changed = false;
  emit OnUpdateNotify();
}

// These lists use each item's current IsSequence, not the kind it was counted with, so their
// lengths can differ from NbSequences and NbSegments.
QStringList TMpegFiles::SequenceFileNames() const {
  QStringList names;
  for (const TMpegFile* item : m_items)
    if (item->IsSequence()) names << item->FullPath();
  return names;
}

QStringList TMpegFiles::SegmentFileNames() const {
  QStringList names;
  for (const TMpegFile* item : m_items)
    if (!item->IsSequence()) names << item->FullPath();
  return names;
}

QStringList TMpegFiles::SequenceDatSizes(int front, int rear) const {
  QStringList sizes;
  for (const TMpegFile* item : m_items)
    if (item->IsSequence()) sizes << QString::number(item->GetSizeAsDat(front, rear));
  return sizes;
}

QStringList TMpegFiles::SegmentDatSizes(int front, int rear) const {
  QStringList sizes;
  for (const TMpegFile* item : m_items)
    if (!item->IsSequence()) sizes << QString::number(item->GetSizeAsDat(front, rear));
  return sizes;
}

// Each sequence adds its sectors plus one pregap. Example: two sequences of 500 sectors with
// pregap 150 give 1300.
int TMpegFiles::SequenceSectorsOnCd(int pregap, int front, int rear, bool* overflow) const {
  qint64 sum = 0;
  for (const TMpegFile* item : m_items) {
    if (!item->IsSequence()) continue;
    sum += item->GetNbSectorOnCd(front, rear) + pregap;
    // Stops as soon as the sum passes the limit. Saturate then reports the overflow, and the later
    // items cannot change the result.
    if (sum > MaxSum) break;
  }
  return Saturate(sum, overflow);
}

int TMpegFiles::SegmentSectorsForDat(int front, int rear, bool* overflow) const {
  qint64 sum = 0;
  for (const TMpegFile* item : m_items) {
    if (item->IsSequence()) continue;
    sum += item->GetNbSectorForDat(front, rear);
    if (sum > MaxSum) break;
  }
  return Saturate(sum, overflow);
}

int TMpegFiles::SegmentSectorsOnCd(int front, int rear, bool* overflow) const {
  qint64 sum = 0;
  for (const TMpegFile* item : m_items) {
    if (item->IsSequence()) continue;
    sum += item->GetNbSectorOnCd(front, rear);
    if (sum > MaxSum) break;
  }
  return Saturate(sum, overflow);
}

TDiscSize TMpegFiles::EstimateDiscSize(const TDiscSizeInput& in) const {
  // The fixed parts stand for the ISO 9660 track: its 150-sector start, the VideoCD files
  // (42 sectors, which also covers the LOT and PSD of a VCD), the segment area counted in the
  // same track, and the lead-out.
  const bool svcd = in.VideoCdType == VideoCdType::Svcd10;
  const TEffectiveGaps& g = in.Gaps;
  bool overflow = false;
  // Both sums share one flag, so an overflow in either one saturates the final Sectors.
  const qint64 seq =
      SequenceSectorsOnCd(g.TrackPregap, g.TrackFrontMargin, g.TrackRearMargin, &overflow);
  const qint64 seg = SegmentSectorsOnCd(g.TrackFrontMargin, g.TrackRearMargin, &overflow);

  qint64 t = 150;
  // Example: a VCD with 200 segment sectors adds 158 here; an SVCD adds 126.
  if (seg > 0) t += seg - 42 - (svcd ? 32 : 0);
  if (in.IsoSectors > 42) t += in.IsoSectors - 42;
  if (!svcd) t += 42;
  // With no sequences, a disc holding only segments still counts one track for the stock video,
  // with its pregap and margins.
  if (seq > 0)
    t += seq;
  else if (seg > 0 && in.StockVideoBytes > 0)
    t += g.TrackPregap + g.TrackFrontMargin + Vcd::MpegSectors(in.StockVideoBytes) +
         g.TrackRearMargin;
  // Worked VCD case with no segments, no extra ISO sectors and 1000 sequence sectors: 150 + 42 +
  // 1000 + 150 + LeadoutPregap.
  t += 150 + g.LeadoutPregap;

  TDiscSize size;
  size.Sectors = Saturate(t, &overflow);
  // An overflow in a sub-sum forces the maximum even when t itself fitted, so AcceptsNewFiles
  // turns false.
  if (overflow) size.Sectors = static_cast<int>(MaxSum);
  size.Overflow = overflow;
  size.Minutes = Vcd::DiscMinutes(size.Sectors);
  const qint64 sectorBytes = in.ImageAs2336 ? Vcd::RawSectorSizeNoSync : Vcd::RawSectorSize;
  // Always adds one megabyte, even when the division is exact.
  size.MegaBytes = qint64(size.Sectors) * sectorBytes / 1048576 + 1;
  return size;
}

namespace {

void ForEachSelection(const std::vector<TMpegFile*>& items,
                      const std::function<void(TPbcSelection*)>& apply) {
  // The bracket object lives for the whole walk, so every apply call runs inside one bracket.
  TPbcUpdateBracket bracket;
  for (TMpegFile* item : items)
    if (const TEntryPointsList* entries = item->EntryPoints())
      for (int e = 0; e < entries->Count(); ++e)
        if (TPbcSelection* selection = entries->Selection(e)) apply(selection);
}

}  // namespace

// Sets the default for later selections, then pushes the wait through SetWaitAuto on each existing
// selection.
void TMpegFiles::ApplyDefaultWait(int seconds) {
  TPbcSelection::SetDefaultWait(seconds);
  ForEachSelection(m_items, [seconds](TPbcSelection* s) { s->SetWaitAuto(seconds); });
}

// Selections whose keys are custom keep their mode; every other selection follows the new default.
void TMpegFiles::ApplyDefaultNumericKeys(bool use) {
  TPbcSelection::SetDefaultUseNumericKeys(use);
  ForEachSelection(m_items, [use](TPbcSelection* s) {
    if (!s->IsKeysCustom())
      s->SetNumericKeysMode(use ? NumericKeysMode::Auto : NumericKeysMode::None);
  });
}

void TMpegFiles::DeriveLinks() {
  // Nothing is derived when the list is empty or when its first item has no entry points.
  if (m_items.empty() || m_items.front()->EntryPoints()->Count() == 0) return;
  TPbcSelection* end = SelectionEnd();

  // Every selection in disc order: items in list order, entries in time order.
  std::vector<TPbcSelection*> all;
  // starts[i] is the first selection of item i, or `end` if that item has none, and the last slot
  // is `end`, so starts[i + 1] is always valid.
  std::vector<TPbcSelection*> starts;  // entry 0 of each item, then the end
  starts.reserve(m_items.size() + 1);
  for (const TMpegFile* item : m_items) {
    const TEntryPointsList* entries = item->EntryPoints();
    starts.push_back(entries->Count() > 0 ? entries->Selection(0) : end);
    for (int e = 0; e < entries->Count(); ++e) all.push_back(entries->Selection(e));
  }
  starts.push_back(end);

  // Example: items A (a0, a1) and B (b0). Next runs a0→a1→b0→end. Prev gives a0→end, a1→a0 and
  // b0→a1, and the loop below changes b0 to a0. Timeouts send a0 and a1 to b0, and b0 to end.
  for (size_t k = 0; k < all.size(); ++k) {
    all[k]->SetNextAuto(k + 1 < all.size() ? all[k + 1] : end);
    all[k]->SetPrevAuto(k > 0 ? all[k - 1] : end);
  }
  // Timeouts go to the start of the next item; Previous at the start of an item goes to the
  // start of the previous item.
  for (size_t i = 0; i < m_items.size(); ++i) {
    const TEntryPointsList* entries = m_items[i]->EntryPoints();
    for (int e = 0; e < entries->Count(); ++e) entries->Selection(e)->SetTimeoutAuto(starts[i + 1]);
    if (i > 0 && entries->Count() > 0) entries->Selection(0)->SetPrevAuto(starts[i - 1]);
  }
  emit LinksRefreshed();
}

void TMpegFiles::RemoveReferencesTo(const TPbcSelection* target) {
  if (!target) return;
  // Each item's entry list removes its own references; a null target is ignored above.
  for (const TMpegFile* item : m_items) item->EntryPoints()->RemoveReferencesTo(target);
}

// ---------------------------------------------------------------------------------------------
QString StockVideoFileName(TvSystem tvSystem, VideoCdType type) {
  // Vcd11 and any other value not handled by the switch give an empty name.
  const bool pal = tvSystem == TvSystem::Pal;
  switch (type) {
    case VideoCdType::Vcd20:
      return pal ? QStringLiteral("PhotoVCD2-PAL.mpg") : QStringLiteral("PhotoVCD2-NTSC.mpg");
    case VideoCdType::Svcd10:
      return pal ? QStringLiteral("PhotoSVCD-PAL.mpg") : QStringLiteral("PhotoSVCD-NTSC.mpg");
    case VideoCdType::Vcd11: break;
  }
  return {};
}

QString StockVideoPath(TvSystem tvSystem, VideoCdType type) {
  const QString name = StockVideoFileName(tvSystem, type);
  if (name.isEmpty()) return {};
  return Folders::DataSubFolder(QStringLiteral("Extra")) + name;
}

QString VolumeLabelFromFirstItem(const QString& currentLabel, const QString& fileName) {
  if (!currentLabel.isEmpty() && currentLabel != QLatin1String("VIDEOCD") &&
      currentLabel != QLatin1String("SUPER_VIDEOCD"))
    return currentLabel;
  // Example: "holiday.part1.mpg" gives "holiday.part1", since only the last extension is dropped.
  return QFileInfo(fileName).completeBaseName().left(20);
}

QString AlbumNameFromFirstItem(const QString& currentAlbum, const QString& fileName) {
  if (!currentAlbum.isEmpty()) return currentAlbum;
  const QString upper = QFileInfo(fileName).completeBaseName().left(16).toUpper();
  QString album;
  album.reserve(upper.size());
  // Some code points listed below are turned into plain vowels; any other character outside 0-9,
  // A-Z and "_" becomes "_".
  for (const QChar c : upper) {
    switch (c.unicode()) {
      case 0xC8:
      case 0xC9:
      case 0xCA:
      case 0xCB: album += QLatin1Char('E'); continue;
      case 0xC0:
      case 0xC2:
      case 0xC3:
      case 0xC4: album += QLatin1Char('A'); continue;
      case 0xCE:
      case 0xCF: album += QLatin1Char('I'); continue;
      case 0xD4:
      case 0xD5:
      case 0xD6: album += QLatin1Char('O'); continue;
      case 0xD9:
      case 0xDB:
      case 0xDC: album += QLatin1Char('U'); continue;
      default: break;
    }
    const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
    album += allowed ? c : QLatin1Char('_');
  }
  // Trailing non-letters become spaces up to the last letter, and trimmed removes them. Example:
  // "MY_FILE_01" gives "MY_FILE". A name with no letter becomes empty.
  for (qsizetype i = album.size() - 1; i >= 0; --i) {
    if (album[i] >= QLatin1Char('A') && album[i] <= QLatin1Char('Z')) break;
    album[i] = QLatin1Char(' ');
  }
  return album.trimmed().left(16);
}
