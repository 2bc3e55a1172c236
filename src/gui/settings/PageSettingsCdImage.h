#pragma once

#include "model/VcdTypesAndConsts.h"
#include "settings/SettingsPage.h"

class QCheckBox;
class QRadioButton;

// "CD Images": the kind of image the build writes, and 2336-byte sectors.
class TPageSettingsCdImage : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsCdImage(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("CD Images options"); }
  QString NodeCaption() const override { return QStringLiteral("CD Images"); }
  QString TitleKey() const override { return QStringLiteral("LabelCdImageOptions"); }

  void Translate() override;
  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  CdImageType ImageType() const;
  void SetImageType(CdImageType type);
  QRadioButton* Button(CdImageType type) const;
  QCheckBox* Use2336() const { return m_2336; }

 signals:
  // The user chose an image type; toast tells whether it is the Toast one.
  void ImageTypeChosen(CdImageType type, bool toast);
  // The 2336-byte box changed: the disc-size estimate must be refreshed.
  void SectorSizeChanged(bool use2336);

 private:
  QRadioButton* m_cue;
  QRadioButton* m_advCue;
  QRadioButton* m_toc;
  QRadioButton* m_toast;
  QCheckBox* m_2336;
};
