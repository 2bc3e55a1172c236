#pragma once

#include <QLineEdit>

#include "model/DiscOptions.h"
#include "pages/CorvidaFormTabbed.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The album name box: only A-Z, 0-9 and "_"; typed letters are upper-cased and lose their
// accents, a blank becomes "_", other typed keys are dropped; any other change (a paste) is
// normalised as a whole.
class TDCharacterEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TDCharacterEdit(QWidget* parent = nullptr);
  static QString Normalised(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The gaps panel: lead-out pregap, track pregap and the track margins, all in sectors, bound
// to the disc options' gap settings.
class TPageOptionsGaps : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  explicit TPageOptionsGaps(TDiscOptions& options, QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("Gaps"); }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void Translate() override;

  // The controls from the options value (after a project was opened).
  void ShowOptions();
  // Margins of the type; enabling of the boxes by "Customize Gaps and Margins" and Toast.
  void ShowMarginsFor(VideoCdType type);
  void UpdateGapsEnabling();
  // The TOAST image type forces a track pregap of 152; the user's own value is kept.
  void SetToastMode(bool on);
  // The alternative builder (2) only knows a lead-out pregap of 0 or 150.
  void SetImagerVariant(int variant);
  void SetDefaultGaps();
  void ResetCustomizeGaps();

 signals:
  void ProjectChanged();
  // The gaps changed: the disc size estimate is out of date.
  void GapsChanged();

 private:
  void GapsEdited();
  QSpinBox* AddSpin(class QGridLayout* grid, int row, const QString& name, const QString& caption,
                    const QString& range, int minimum, int maximum);

  TDiscOptions& m_options;
  QGroupBox* m_group;
  QCheckBox* m_customize;
  QSpinBox* m_leadout;
  QSpinBox* m_trackPregap;
  QSpinBox* m_vcdFront;
  QSpinBox* m_vcdRear;
  QSpinBox* m_svcdFront;
  QSpinBox* m_svcdRear;
  QLabel* m_leadoutRange;
  QWidget* m_vcdMargins;
  QWidget* m_svcdMargins;
  QPushButton* m_defaults;
  QList<QWidget*> m_gapControls;
  QList<QWidget*> m_trackPregapControls;
  bool m_toast = false;
  int m_imagerVariant = 1;
  bool m_updating = false;
};

// The CD-i panel: the CD-i application a VCD 1.1 or VCD 2.0 disc may carry. Its files are not
// shipped; the panel says which folders are read and offers the option only when they hold
// the application.
class TPageOptionsCdi : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  static constexpr int MaxApplicationIdLength = 20;

  explicit TPageOptionsCdi(TDiscOptions& options, QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("CD-i Support (VCD1.1 / VCD2.0)"); }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void Translate() override;

  void ShowOptions();
  // Enabling by the files found, the configuration memo, the application ID.
  void RefreshCdi();
  void ResetCdi();

 signals:
  void ProjectChanged();
  // The CD-i choice changed: the CDI folder of the disc's file tree is out of date.
  void CdiChanged();

 private:
  TDiscOptions& m_options;
  QGroupBox* m_group;
  QCheckBox* m_default;
  QCheckBox* m_useCfg;
  QLabel* m_applicationIdLabel;
  QLineEdit* m_applicationId;
  QLabel* m_cfgLabel;
  QPlainTextEdit* m_cfgMemo;
  QLabel* m_folders;
  QString m_storedApplicationId;
  bool m_updating = false;
};

// The Options page: album and volumes, PlayBack Control defaults, SVCD options, the misc.
// options, and the gaps and CD-i panels. Every control is bound to the one TDiscOptions value
// the window owns; every change the user makes emits ProjectChanged.
class TPageOptions : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  static constexpr int MaxAlbumLength = 16;
  static constexpr int MaxVolumes = 65534;

  explicit TPageOptions(TDiscOptions& options, QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("Options"); }

  void RegisterDefaults() override;
  void AttachSettings(TSettings* store) override;
  void ReadSettings() override;
  void WriteSettings() override;
  void Translate() override;
  void ResetPage() override { ResetForNewProject(); }
  void ExpertModeChanged(bool expert) override;
  void PageShow() override;
  void PageHide() override;

  // The disc type and PlayBack Control as the main page holds them: panels, next-volume
  // enabling, the CD-i panel. The options value's own type is the main page's to set.
  void SetDiscState(VideoCdType type, bool pbcActive);
  // The controls from the options value (after a project was opened).
  void ShowOptions();
  void ResetExpertOptions();
  void ResetForNewProject();

  TPageOptionsGaps* GapsPage() const { return m_gaps; }
  TPageOptionsCdi* CdiPage() const { return m_cdi; }

 signals:
  void ProjectChanged();
  // New selections take this wait and numeric-keys mode; existing automatic ones follow.
  void DefaultWaitChanged(int seconds);
  void NumericKeysDefaultChanged(bool useNumericKeys);

 private:
  void SetPanels();
  void UpdateNextVolume();
  void VolumesEdited(QSpinBox* changed);
  void Changed();

  TDiscOptions& m_options;
  VideoCdType m_type = VideoCdType::Vcd20;
  bool m_pbcActive = true;
  bool m_expert = false;
  bool m_updating = false;

  QLabel* m_title;
  QGroupBox* m_panelAlbum;
  QGroupBox* m_panelNextVolume;
  QGroupBox* m_panelPbc;
  QGroupBox* m_panelMisc;
  QGroupBox* m_panelSvcd;
  TDCharacterEdit* m_album;
  QSpinBox* m_volumeNumber;
  QSpinBox* m_volumeCount;
  QCheckBox* m_sequence2;
  QCheckBox* m_lid2;
  QSpinBox* m_wait;
  QLabel* m_waitLabel;
  QCheckBox* m_numericKeys;
  QCheckBox* m_emptySegment;
  QSpinBox* m_restriction;
  QLabel* m_restrictionLabel;
  QCheckBox* m_svcdBroken;
  QCheckBox* m_updateScanData;
  TPageOptionsGaps* m_gaps;
  TPageOptionsCdi* m_cdi;
};
