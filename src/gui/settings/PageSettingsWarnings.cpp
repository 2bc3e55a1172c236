/*
 * Builds two groups of wrapped checkboxes and binds each to a boolean store key with its default.
 * The base class reads, writes and declares these keys, and stores each toggle as it happens, so
 * the page needs no code beyond its layout.
 */
#include "settings/PageSettingsWarnings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

TPageSettingsWarnings::TPageSettingsWarnings(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsWarnings"));
  auto* layout = new QVBoxLayout(this);
  auto* mpeg = new QGroupBox(this);
  mpeg->setObjectName(QStringLiteral("LabelMpegRelatedWarnings"));
  // The group gets a box layout now because AddWrappedBox adds its rows through the holder's
  // layout and skips a holder without one.
  new QVBoxLayout(mpeg);
  m_kvcd = AddWrappedBox(mpeg, QStringLiteral("CheckBoxNoKVCDWarning"),
                         QStringLiteral("Do not show a compliance warning when adding an MPEG "
                                        "file made in the KVCD format (kvcd.net)"));
  m_sdo = AddWrappedBox(mpeg, QStringLiteral("CheckboxShowScanDataOffsetsWarning"),
                        QStringLiteral("Show the \"Update scan data offsets\" warning even when "
                                       "this update is activated"));
  m_padding = AddWrappedBox(
      mpeg, QStringLiteral("CheckBoxNoAutopaddingWarning"),
      QStringLiteral("Do not show the warning about MPEG files requiring autopadding"));
  auto* other = new QGroupBox(this);
  other->setObjectName(QStringLiteral("LabelOtherWarnings"));
  new QVBoxLayout(other);
  m_blank = AddWrappedBox(other, QStringLiteral("CheckBoxNoBlankWarning"),
                          QStringLiteral("Do not show a warning before erasing a non empty CD-RW"));
  layout->addWidget(mpeg);
  layout->addWidget(other);
  layout->addStretch(1);

  SetCaption(mpeg, QStringLiteral(" Warnings related to the MPEG files "));
  SetCaption(other, QStringLiteral(" Other Warnings "));
  // Defaults differ per key: the two "No…Warning" keys for KVCD and padding start true, the others
  // false.
  BindBox(m_kvcd, QStringLiteral("NoKVCDWarning"), true);
  BindBox(m_sdo, QStringLiteral("ShowSDOWarning"), false);
  BindBox(m_padding, QStringLiteral("NoPaddingWarning"), true);
  BindBox(m_blank, QStringLiteral("NoBlankWarning"), false);
}
