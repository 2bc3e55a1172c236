#pragma once

#include <functional>
#include <memory>

#include "pages/PageTools.h"
#include "recording/BurnSequence.h"
#include "recording/CdrDaoSettings.h"

class QRadioButton;

// "CD Tools": burn an existing CUE or TOC image, blank a CD-RW, show what disc is in the
// writer or the reader, read a disc from the writer or the reader into a BIN/TOC image,
// unlock the writer. Nothing starts while no drive was found or a run is active; a drive
// choice is enabled only while that drive is chosen in the settings.
class TPageCdTools : public TPageToolsBase {
  Q_OBJECT

 public:
  // The writer's and the reader's options (a device is empty while that drive is not
  // chosen) and the writer page's burn choices, as the settings pages hold them.
  struct TDrives {
    std::function<std::shared_ptr<TCdrDaoSettings>()> Drives;
    std::function<TBurnOptions()> BurnChoices;
  };

  TPageCdTools(TToolsHost host, TDrives drives, QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("CD Tools"); }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  // The start-up scan found drives (or not); with drives the stored drive choices apply.
  void SetDevicesFound(bool found);
  // The writer or the reader chosen in the settings changed.
  void DrivesChanged() { RefreshEnabled(); }
  // "from CD Writer" of the disc information can be chosen (the toolbar's "Disc Info").
  bool DiscInfoFromWriterEnabled() const;

  void BurnImage();
  void Blank();
  void ShowDiscInfo();
  void CreateImage();
  void Unlock();

  QLineEdit* ImageFile() const { return m_image; }
  QLineEdit* BinFile() const { return m_bin; }
  QLabel* DiscState() const { return m_discState; }
  QRadioButton* InfoFromWriter() const { return m_infoFromWriter; }
  QRadioButton* InfoFromReader() const { return m_infoFromReader; }
  QRadioButton* CreateFromWriter() const { return m_createFromWriter; }
  QRadioButton* CreateFromReader() const { return m_createFromReader; }

 private:
  QLabel* Note(const char* name, const QString& caption);
  void RefreshEnabled() override;
  std::shared_ptr<TCdrDaoSettings> DrivesOrNothing() const;
  std::shared_ptr<TCdrDaoSettings> WriterOrRefuse();
  // A read from the writer or the reader as a pair of buttons chooses; no settings when
  // neither button is enabled.
  struct TChosenDrive {
    std::shared_ptr<TCdrDaoSettings> Settings;
    bool FromWriter = false;
  };
  TChosenDrive ChosenDrive(const QRadioButton* fromWriter, const QRadioButton* fromReader) const;
  // Runs the commands; without sounds for the runs that only look (disc information, unlock).
  void Queue(const QList<TCommandInterface*>& commands, const QString& runName,
             std::function<void(bool)> done = {}, bool sounds = true);
  // Reads and shows what disc is in the drive.
  void ReadDiscFacts(std::shared_ptr<TCdrDaoSettings> drives, bool fromWriter);
  // The same once the current run is over (after a blank or a burn changed the disc).
  void ReadDiscFactsLater(bool fromWriter);

  TDrives m_drives;
  bool m_devicesFound = false;
  QLineEdit* m_image;
  QCheckBox* m_simulate;
  QPushButton* m_burn;
  QCheckBox* m_quick;
  QPushButton* m_blank;
  QPushButton* m_info;
  QLabel* m_discState;
  QRadioButton* m_infoFromWriter;
  QRadioButton* m_infoFromReader;
  QRadioButton* m_createFromWriter;
  QRadioButton* m_createFromReader;
  QLineEdit* m_bin;
  QCheckBox* m_raw2336;
  QPushButton* m_create;
  QPushButton* m_unlock;
  QLabel* m_unlockNote;
  QLabel* m_createNote;
};
