/*
 * Base for the settings pages: it builds the title, keeps a list of checkboxes bound to boolean
 * keys, makes checkboxes with wrapping clickable captions, and guards each store write.
 * RegisterDefaults, ReadSettings and WriteSettings each walk the bound boxes, and each does
 * nothing without a store.
 */
#include "settings/SettingsPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "settings/LngTranslator.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

QString TSettingsPage::Title() const {
  const QString key = TitleKey();
  // With no title key the tab caption is translated directly.
  return (key.isEmpty() ? Tr(TabCaption()) : TranslatedCaption(key, TabCaption())).trimmed();
}

void TSettingsPage::BindBox(QCheckBox* box, const QString& key, bool defaultValue) {
  m_boxes.append({box, key, defaultValue});
  // Checked before connecting, so the default is not written to the store.
  box->setChecked(defaultValue);
  connect(box, &QCheckBox::toggled, this, [this, key](bool on) { StoreNow(key, on); });
}

namespace {

// A wrapping label that toggles its checkbox on a left click, since a plain QLabel does not.
class TBoxCaption : public QLabel {
 public:
  TBoxCaption(QCheckBox* box, QWidget* parent) : QLabel(parent), m_box(box) {
    setWordWrap(true);
    setBuddy(box);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // click() behaves like a real click, emitting toggled, so a bound box stores its value.
    if (event->button() == Qt::LeftButton && m_box->isEnabled()) m_box->click();
    QLabel::mouseReleaseEvent(event);
  }

 private:
  QCheckBox* m_box;
};

}  // namespace

QCheckBox* TSettingsPage::AddWrappedBox(QWidget* holder, const QString& name,
                                        const QString& english) {
  auto* row = new QHBoxLayout;
  auto* box = new QCheckBox(holder);
  box->setObjectName(name);
  auto* caption = new TBoxCaption(box, holder);
  caption->setObjectName(name);
  row->addWidget(box, 0, Qt::AlignTop);
  row->addWidget(caption, 1);
  if (auto* layout = qobject_cast<QBoxLayout*>(holder->layout())) layout->addLayout(row);
  SetCaption(caption, english);
  return box;
}

void TSettingsPage::StoreNow(const QString& key, const QVariant& value) {
  // Writes nothing without a store or for a key the store does not find.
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
