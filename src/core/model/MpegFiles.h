#pragma once

#include <QObject>
#include <QStringList>
#include <vector>

#include "model/MpegFile.h"
#include "model/VcdTypesAndConsts.h"

// What the disc size estimate needs besides the items.
struct TDiscSizeInput {
  TEffectiveGaps Gaps{Vcd::DefaultLeadoutPregap, Vcd::DefaultTrackPregap,
                      Vcd::DefaultVcdTrackFrontMargin, Vcd::DefaultVcdTrackRearMargin};
  ::VideoCdType VideoCdType = ::VideoCdType::Vcd20;
  // Sectors of the ordinary files added to the disc's ISO 9660 part.
  qint64 IsoSectors = 0;
  bool ImageAs2336 = false;
  // Size of the stock video that a disc of stills and audio only carries (0: none).
  qint64 StockVideoBytes = 0;
};

struct TDiscSize {
  int Sectors = 0;
  int Minutes = 0;
  qint64 MegaBytes = 0;
  // A sum went beyond 32 bits; Sectors is then saturated, so the disc is too big anyway.
  bool Overflow = false;
  // The list takes new files only while the estimate is below the disc limit.
  bool AcceptsNewFiles() const { return Sectors < Vcd::MaxDiscSectors; }
};

// The project's MPEG items in disc order. The list owns its items, numbers them (item i is
// "000i+1"; sequences and segments share the numbering), counts sequences and segments,
// keeps the special PBC selections alive, derives the automatic PBC links and announces every
// change through its signals.
class TMpegFiles : public QObject {
  Q_OBJECT

 public:
  explicit TMpegFiles(QObject* parent = nullptr);
  ~TMpegFiles() override;

  int Count() const { return static_cast<int>(m_items.size()); }
  // None when out of range.
  TMpegFile* Item(int i) const;
  int IndexOf(const TMpegFile* item) const;

  int NbSequences() const { return m_nbSequences; }
  int NbSegments() const { return m_nbSegments; }
  // Kept for the list view (dropping files); the list itself does not consult it.
  bool AcceptFiles() const { return m_acceptFiles; }
  void SetAcceptFiles(bool accept) { m_acceptFiles = accept; }
  // Adding is refused once Count reaches it; negative values are stored as -1.
  int NbMaxFiles() const { return m_nbMaxFiles; }
  void SetNbMaxFiles(int max) { m_nbMaxFiles = max < 0 ? -1 : max; }
  // Set by Add, Delete and Move; cleared by NotifyUpdate.
  bool Changed() const { return m_changed; }

  // On success the list owns the item. Refused (false, nothing happens, the caller keeps the
  // item) when the list is full, the item is missing or already belongs to a list.
  bool Add(TMpegFile* item);
  // Removes and destroys item i; its selections leave every reference.
  void Delete(int i);
  // Item `from` takes position `to`; the items between shift by one.
  void Move(int from, int to);
  // Destroys every item.
  void Clear();
  // Asks the owner to analyse and add these files.
  void RequestAdd(const QStringList& fileNames);
  // Raises OnUpdateNotify when forced or when something changed.
  void NotifyUpdate(bool force = false);

  QStringList SequenceFileNames() const;
  QStringList SegmentFileNames() const;
  QStringList SequenceDatSizes(int front, int rear) const;
  QStringList SegmentDatSizes(int front, int rear) const;
  // Sector sums in 32 bits; on overflow `overflow` is set and the sum saturates.
  int SequenceSectorsOnCd(int pregap, int front, int rear, bool* overflow = nullptr) const;
  int SegmentSectorsForDat(int front, int rear, bool* overflow = nullptr) const;
  int SegmentSectorsOnCd(int front, int rear, bool* overflow = nullptr) const;

  TDiscSize EstimateDiscSize(const TDiscSizeInput& input) const;

  // Derives the automatic Previous, Next and Timeout links of every selection now.
  void DeriveLinks();
  // The project's default wait, and whether numeric keys select the chapters, as the disc
  // options set them: the new default for the selections made from now on, and the value of
  // every selection that follows the default (a wait not set by hand; keys not custom).
  void ApplyDefaultWait(int seconds);
  void ApplyDefaultNumericKeys(bool use);
  // Links and keys of every selection of the project that point to `target` lose it.
  void RemoveReferencesTo(const TPbcSelection* target);

 signals:
  void OnAddRequest(const QStringList& fileNames);
  void OnClearNotify();
  void OnNewNotify(TMpegFile* item);
  // The item has left the list and is about to be destroyed.
  void OnDeleteNotify(TMpegFile* item);
  // Declared for exchanges of two items; the list never raises it.
  void OnSwapNotify(TMpegFile* first, TMpegFile* second);
  void OnMoveNotify(int from, int to);
  void OnUpdateNotify();
  // Raised before the change, for item models that must bracket it.
  void AboutToAdd(int index);
  void AboutToDelete(int index);
  void AboutToMove(int from, int to);
  void AboutToClear();
  // The automatic links were derived again (the interactivity page shows them).
  void LinksRefreshed();

 private:
  void DestroyItems(std::vector<TMpegFile*>& items);

  std::vector<TMpegFile*> m_items;
  int m_nbSequences = 0;
  int m_nbSegments = 0;
  bool m_acceptFiles = true;
  int m_nbMaxFiles = Vcd::MaxFilesDefault;
  bool m_changed = false;
};

// The stock video that carries a disc of stills and audio only: "PhotoVCD2-PAL.mpg",
// "PhotoSVCD-NTSC.mpg"...; empty for VCD 1.1, which takes no stills.
QString StockVideoFileName(TvSystem tvSystem, VideoCdType type);
// Its full path in the program data folder "Extra"; empty when there is none for the type.
QString StockVideoPath(TvSystem tvSystem, VideoCdType type);

// Naming of a new project from its first item.
// The volume label, when it is empty, "VIDEOCD" or "SUPER_VIDEOCD": the first 20 characters of
// the file name without extension. Any other label is kept.
QString VolumeLabelFromFirstItem(const QString& currentLabel, const QString& fileName);
// The album name, when empty: the file name without extension reduced to 16 characters of
// A-Z, 0-9 and "_", ending with a letter. Any other album name is kept.
QString AlbumNameFromFirstItem(const QString& currentAlbum, const QString& fileName);
