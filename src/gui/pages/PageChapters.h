#pragma once

#include <QPointer>

#include "pages/CorvidaFormTabbed.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QMenu;
class QMimeData;
class TImportChaptersDialog;
class TMediaPlayer;
class TMpegFile;
class TMpegFiles;
class TPlayerView;
class TTimeEdit;

// The Chapters page: the entry points (chapters) of one sequence of the project, made five
// ways (at a time, every N milliseconds, at a frame, every N frames, N equidistant), pasted or
// dropped from other tools' chapter lists, and found with a frame-exact player. Every change
// goes through the item's chapter operations, which move a time to the nearest possible entry
// point and derive the PlayBack Control links again.
class TPageChapters : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  explicit TPageChapters(TMpegFiles& files, QWidget* parent = nullptr);
  ~TPageChapters() override;
  QString TabCaption() const override { return QStringLiteral("Chapters"); }

  void Translate() override;
  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void PageShow() override;
  void PageHide() override;
  void ResetPage() override;

  // The sequences again (after the list or the analysis changed).
  void RefillSequences();
  TMpegFile* CurrentItem() const;
  bool ChooseItem(const TMpegFile* item);

  // The five ways, as their buttons do them.
  void ChapterAt();
  void ChapterEvery();
  void ChapterEquidistant();
  void ChapterAtFrame();
  void ChapterEveryFrames();
  // Chapter lists from the clipboard and from a dropped file.
  void PastePlain();
  void PasteChapterXtractor();
  void PasteSmartRipper();
  // A dropped chapter file; a file refused is named with the reason.
  void DropFile(const QString& path);
  // The chapter file the page takes from a drag, or empty: the drop cursor refuses the rest.
  QString DroppableFile(const QMimeData* data) const;
  void CopyAll();
  void DeleteSelected();
  void ClearAll();

  // The player (made on first use) and its picture area.
  TMediaPlayer* Player();
  TPlayerView* View() const { return m_view; }
  void LoadPlayer();
  // A chapter at the player's position.
  void ChapterAtPlayer();
  // Saves the player's current picture (PNG or JPEG by the extension); false when it failed.
  bool SavePicture(const QString& fileName);
  // One picture per chapter into `folder`: "file.mpg_Ch03_125.040s.jpg"; returns how many.
  int GeneratePictures(const QString& folder);

  // The controls, for the tests.
  QComboBox* SequenceCombo() const { return m_sequences; }
  QListWidget* EntryList() const { return m_entries; }
  TTimeEdit* TimeAt() const { return m_timeAt; }
  TTimeEdit* TimeEvery() const { return m_timeEvery; }
  QSpinBox* EquidistantSpin() const { return m_equidistant; }
  QLineEdit* FrameAt() const { return m_frameAt; }
  QLineEdit* FramesEvery() const { return m_framesEvery; }
  QSpinBox* FirstKeySpin() const { return m_firstKey; }
  QLabel* InfoLabel() const { return m_info; }
  TImportChaptersDialog* ImportDialog() const { return m_import; }

 signals:
  void ProjectChanged();
  // A text for the window's status ("*" first: an error); empty clears it.
  void StatusText(const QString& text);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void SequenceChosen();
  void ShowItem();
  void ReloadEntries(const QString& select = {});
  void UpdateEnabling();
  void AddOne(qint64 ms, bool quiet, bool* addedUnchecked = nullptr);
  void AddEvery(qint64 intervalMs, int maxCount);
  void AddImported(const QStringList& times, bool viaDialog);
  double FrameRate() const;
  void PlayerOpened();
  void PlayerPositionChanged(double seconds);
  void UpdatePlayerControls();
  void StepPoint(bool forward);
  // Where a chapter's time 0 stands on the player's clock.
  double EntryOrigin() const;
  QPushButton* AddPlayerButton(const QString& name, const QString& text, const QString& hint);

  TMpegFiles& m_files;
  QComboBox* m_sequences;
  QLabel* m_type;
  QLabel* m_video;
  QLabel* m_aps;
  QLabel* m_duration;
  QLabel* m_info;
  TTimeEdit* m_timeAt;
  TTimeEdit* m_timeEvery;
  QSpinBox* m_equidistant;
  QLineEdit* m_frameAt;
  QLineEdit* m_framesEvery;
  QList<QWidget*> m_durationControls;
  QList<QWidget*> m_frameControls;
  QList<QWidget*> m_sequenceControls;
  QListWidget* m_entries;
  QLabel* m_firstKeyLabel;
  QSpinBox* m_firstKey;
  QWidget* m_playerArea;
  TPlayerView* m_view = nullptr;
  TMediaPlayer* m_player = nullptr;
  TTimeEdit* m_playerTime;
  QLabel* m_frameLabel;
  QSlider* m_position;
  QSlider* m_volume;
  QList<QPushButton*> m_playerButtons;
  QPushButton* m_load;
  bool m_positionGuard = false;
  bool m_updating = false;
  bool m_statusShown = false;
  QString m_pictureFolder;
  TImportChaptersDialog* m_import;
};
