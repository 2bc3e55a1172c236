#include "settings/SettingsPage.h"

#include <QCheckBox>

#include "settings/LngTranslator.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

QString TSettingsPage::Title() const {
  const QString key = TitleKey();
  return (key.isEmpty() ? Tr(TabCaption()) : TranslatedCaption(key, TabCaption())).trimmed();
}

void TSettingsPage::BindBox(QCheckBox* box, const QString& key, bool defaultValue) {
  m_boxes.append({box, key, defaultValue});
  box->setChecked(defaultValue);
  connect(box, &QCheckBox::toggled, this, [this, key](bool on) { StoreNow(key, on); });
}

void TSettingsPage::StoreNow(const QString& key, const QVariant& value) {
  if (m_store && m_store->Find(key)) m_store->SetValue(key, value);
}

void TSettingsPage::RegisterDefaults() {
  if (!m_store) return;
  for (const TBoundBox& b : m_boxes)
    m_store->Declare(b.Key, TSettingType::stBoolean, TSettingStorage::ssIniFile, b.Default);
}

void TSettingsPage::ReadSettings() {
  if (!m_store) return;
  for (const TBoundBox& b : m_boxes)
    if (m_store->Find(b.Key)) b.Box->setChecked(m_store->GetBool(b.Key));
}

void TSettingsPage::WriteSettings() {
  if (!m_store) return;
  for (const TBoundBox& b : m_boxes) StoreNow(b.Key, b.Box->isChecked());
}
