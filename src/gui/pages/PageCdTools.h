#pragma once

#include <functional>
#include <memory>

#include "pages/PageTools.h"
#include "recording/BurnSequence.h"
#include "recording/CdrDaoSettings.h"

// "CD Tools": burn an existing CUE or TOC image, blank a CD-RW, show what disc is in the
// drive, read a disc into a BIN/TOC image, unlock the drive. Nothing starts while no drive
// was found or a run is active.
class TPageCdTools : public TPageToolsBase {
  Q_OBJECT

 public:
  // The writer's options and the writer page's burn choices, as the settings pages hold them.
  struct TDrives {
    std::function<std::shared_ptr<TCdrDaoSettings>()> Writer;
    std::function<TBurnOptions()> BurnChoices;
  };

  TPageCdTools(TToolsHost host, TDrives drives, QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("CD Tools"); }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  // The start-up scan found drives (or not).
  void SetDevicesFound(bool found);

  void BurnImage();
  void Blank();
  void ShowDiscInfo();
  void CreateImage();
  void Unlock();

  QLineEdit* ImageFile() const { return m_image; }
  QLineEdit* BinFile() const { return m_bin; }
  QLabel* DiscState() const { return m_discState; }

 private:
  void RefreshEnabled() override;
  std::shared_ptr<TCdrDaoSettings> WriterOrRefuse();
  void Queue(const QList<TCommandInterface*>& commands, const QString& runName,
             std::function<void(bool)> done = {});

  TDrives m_drives;
  bool m_devicesFound = false;
  QLineEdit* m_image;
  QCheckBox* m_simulate;
  QPushButton* m_burn;
  QCheckBox* m_quick;
  QPushButton* m_blank;
  QPushButton* m_info;
  QLabel* m_discState;
  QLineEdit* m_bin;
  QCheckBox* m_raw2336;
  QPushButton* m_create;
  QPushButton* m_unlock;
};
