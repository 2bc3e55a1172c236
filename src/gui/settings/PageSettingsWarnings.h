#pragma once

#include "settings/SettingsPage.h"

class QCheckBox;

// "Warnings": which warnings of the MPEG checks and of blanking a disc are shown. The checks
// read the store, which every click updates at once.
class TPageSettingsWarnings : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsWarnings(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Warnings display"); }
  QString NodeCaption() const override { return QStringLiteral("Warnings"); }
  QString TitleKey() const override { return QStringLiteral("LabelSettingsWarningsTitle"); }

  QCheckBox* NoKvcdWarning() const { return m_kvcd; }
  QCheckBox* ShowSdoWarning() const { return m_sdo; }
  QCheckBox* NoPaddingWarning() const { return m_padding; }
  QCheckBox* NoBlankWarning() const { return m_blank; }

 private:
  QCheckBox* m_kvcd;
  QCheckBox* m_sdo;
  QCheckBox* m_padding;
  QCheckBox* m_blank;
};
