#include "settings/PageSettingsWarnings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

TPageSettingsWarnings::TPageSettingsWarnings(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsWarnings"));
  auto* layout = new QVBoxLayout(this);
  auto* mpeg = new QGroupBox(this);
  mpeg->setObjectName(QStringLiteral("LabelMpegRelatedWarnings"));
  auto* mpegLayout = new QVBoxLayout(mpeg);
  auto box = [](QWidget* holder, const char* name) {
    auto* b = new QCheckBox(holder);
    b->setObjectName(QLatin1String(name));
    holder->layout()->addWidget(b);
    return b;
  };
  Q_UNUSED(mpegLayout);
  m_kvcd = box(mpeg, "CheckBoxNoKVCDWarning");
  m_sdo = box(mpeg, "CheckboxShowScanDataOffsetsWarning");
  m_padding = box(mpeg, "CheckBoxNoAutopaddingWarning");
  auto* other = new QGroupBox(this);
  other->setObjectName(QStringLiteral("LabelOtherWarnings"));
  new QVBoxLayout(other);
  m_blank = box(other, "CheckBoxNoBlankWarning");
  layout->addWidget(mpeg);
  layout->addWidget(other);
  layout->addStretch(1);

  SetCaption(mpeg, QStringLiteral(" Warnings related to the MPEG files "));
  SetCaption(m_kvcd, QStringLiteral("Do not show a compliance warning when adding an MPEG file "
                                    "that follows the KVCD specification (kvcd.net)"));
  SetCaption(m_sdo, QStringLiteral("Show the \"Update scan data offsets\" warning even when "
                                   "this update is activated"));
  SetCaption(m_padding,
             QStringLiteral("Do not show the warning about MPEG files requiring autopadding"));
  SetCaption(other, QStringLiteral(" Other Warnings "));
  SetCaption(m_blank, QStringLiteral("Do not show a warning before erasing a non empty CD-RW"));
  BindBox(m_kvcd, QStringLiteral("NoKVCDWarning"), true);
  BindBox(m_sdo, QStringLiteral("ShowSDOWarning"), false);
  BindBox(m_padding, QStringLiteral("NoPaddingWarning"), true);
  BindBox(m_blank, QStringLiteral("NoBlankWarning"), false);
}
