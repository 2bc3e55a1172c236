#pragma once

#include <memory>

#include "recording/BurnSequence.h"
#include "recording/CdrDaoSettings.h"
#include "settings/SettingsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

// The drive pages of the settings dialog: "CD Writer", "CD Reader" and "Devices". The drive
// lists hold entry 0 ("CD Image File Recorder" for the writer, "No CD reader" for the reader)
// until the start-up scan fills them; the driver of a newly selected drive is the one the
// user chose before for it, else the one the driver tables give.
class TPageSettingsCdDrive : public TSettingsPage {
  Q_OBJECT

 public:
  TPageSettingsCdDrive(bool writer, QWidget* parent = nullptr);

  // The scan's drive lines ("/dev/sr0: VENDOR, MODEL , REV"); selects the remembered drive.
  void SetDevices(const QStringList& lines);
  bool DriveSelected() const;
  // The selected drive's node ("/dev/sr0"), empty for entry 0.
  QString DeviceNode() const;
  QString DeviceLine() const;
  // The driver argument for cdrdao (empty: cdrdao chooses).
  QString DriverArgument() const;

  QComboBox* Drives() const { return m_drives; }
  QComboBox* Drivers() const { return m_drivers; }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  // The drivers cdrdao offers for the role (" default" first: cdrdao chooses).
  static QStringList DriverNames(bool writer);

 signals:
  void DriveChanged();

 protected:
  void OnDriveSelected(int index);
  virtual void DriverSelected();
  // The English text of entry 0 (no drive of this role).
  QString EntryZero() const;

  bool m_writer;
  QComboBox* m_drives;
  QComboBox* m_drivers;
  QString m_lastLine;
  QString m_selectedKey;
  // The scan listed drives: the list shows the user's choice from then on.
  bool m_devicesListed = false;
};

class TPageSettingsCdWriter : public TPageSettingsCdDrive {
  Q_OBJECT

 public:
  explicit TPageSettingsCdWriter(QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("CD Writer"); }
  QString NodeCaption() const override { return QStringLiteral("CD Writer"); }
  QString ParentPageName() const override { return QStringLiteral("PageSettingsCdrdaoDevices"); }
  bool PresentInTree(const TSettingsTreeFlags& flags) const override { return flags.DevicesFound; }

  // The speed number of an entry ("MAX" 0, "  8x" 8), -1 for none.
  static int SpeedNumber(const QString& entry);
  // The writer's options for cdrdao, all empty while no writer is selected.
  std::shared_ptr<TCdrDaoSettings> CdrDaoSettings(TSettings* store) const;
  // The writer page's part of a burn: eject, reload, overburn, force, the blank question.
  TBurnOptions BurnChoices() const;

  void ReadSettings() override;
  void Translate() override;

  QComboBox* Speeds() const { return m_speed; }
  QComboBox* Buffers() const { return m_buffers; }
  QCheckBox* BurnProof() const { return m_burnProof; }

 private:
  void DriverSelected() override;
  // The BURN-Proof switch applies: a writer is chosen with a generic MMC driver.
  bool BurnProofApplies() const;

  QComboBox* m_speed;
  QComboBox* m_buffers;
  QCheckBox* m_overburn;
  QCheckBox* m_burnProof;
  QCheckBox* m_eject;
  QCheckBox* m_force;
  QCheckBox* m_noReload;
};

class TPageSettingsCdReader : public TPageSettingsCdDrive {
  Q_OBJECT

 public:
  explicit TPageSettingsCdReader(QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("CD Reader"); }
  QString NodeCaption() const override { return QStringLiteral("CD Reader"); }
  QString ParentPageName() const override { return QStringLiteral("PageSettingsCdrdaoDevices"); }
  bool PresentInTree(const TSettingsTreeFlags& flags) const override { return flags.DevicesFound; }
};

// "Devices": what the scan found, the cdrdao in use, and whether burning is used at all.
class TPageSettingsDevices : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsDevices(QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("CD Writer/Reader"); }
  QString NodeCaption() const override { return QStringLiteral("CD Writer/Reader"); }
  // Without a drive the drive nodes are left out (the scan's problem is in the log); the page
  // stays while cdrdao is known, so burning switched off can be switched on again.
  bool PresentInTree(const TSettingsTreeFlags& flags) const override;

  void SetScanResult(const QStringList& lines, const QString& problem);
  QListWidget* List() const { return m_list; }
  QCheckBox* UseCdrdao() const { return m_useCdrdao; }

 private:
  void UseCdrdaoClicked(bool on);

  QListWidget* m_list;
  QLabel* m_cdrdao;
  QLabel* m_problem;
  QCheckBox* m_useCdrdao;
};
