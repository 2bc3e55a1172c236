/*
 * Builds the page of three check boxes, each bound through BindBox to its setting: two decide what
 * a successful burn deletes and one whether the generated XML gets comments. The comments box is
 * enabled only while the XML file is kept, and this is re-evaluated on every change of the XML
 * box, once at construction and again after settings are read.
 */
#include "settings/PageSettingsExpert.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

TPageSettingsExpert::TPageSettingsExpert(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsExpert"));
  auto* layout = new QVBoxLayout(this);
  auto* temp = new QGroupBox(this);
  temp->setObjectName(QStringLiteral("LabelTempSettings"));
  auto* tempLayout = new QVBoxLayout(temp);
  m_erase = new QCheckBox(temp);
  m_erase->setObjectName(QStringLiteral("CheckBoxErase"));
  m_eraseXml = new QCheckBox(temp);
  m_eraseXml->setObjectName(QStringLiteral("CheckBoxEraseXml"));
  tempLayout->addWidget(m_erase);
  tempLayout->addWidget(m_eraseXml);
  auto* misc = new QGroupBox(this);
  misc->setObjectName(QStringLiteral("LabelMiscExpert"));
  auto* miscLayout = new QVBoxLayout(misc);
  m_comments = new QCheckBox(misc);
  m_comments->setObjectName(QStringLiteral("CheckBoxInsertXmlComments"));
  miscLayout->addWidget(m_comments);
  layout->addWidget(temp);
  layout->addWidget(misc);
  layout->addStretch(1);

  SetCaption(temp, QStringLiteral(" Temporary Files "));
  SetCaption(m_erase, QStringLiteral("Delete CD image files if burn successful"));
  SetCaption(m_eraseXml, QStringLiteral("Delete XML file if burn successful"));
  SetCaption(misc, QStringLiteral(" Miscellaneous "));
  SetCaption(m_comments, QStringLiteral("Insert Comments into the generated XML files"));
  BindBox(m_erase, QStringLiteral("EraseCdImageFiles"), false);
  BindBox(m_eraseXml, QStringLiteral("EraseXmlFile"), false);
  BindBox(m_comments, QStringLiteral("XmlComments"), true);
  // toggled fires for program changes as well as clicks, so the comments box follows however the
  // XML box is set.
  connect(m_eraseXml, &QCheckBox::toggled, this, [this] { RefreshComments(); });
  // Applies the start state: with the default of false the comments box starts enabled.
  RefreshComments();
}

// Comments only matter in an XML file that is kept.
void TPageSettingsExpert::RefreshComments() { m_comments->setEnabled(!m_eraseXml->isChecked()); }

void TPageSettingsExpert::ReadSettings() {
  TSettingsPage::ReadSettings();
  // Runs after the base has restored the bound boxes, so the enabling matches the value just read
  // even when no toggled signal fired.
  RefreshComments();
}
