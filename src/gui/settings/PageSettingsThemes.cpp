/*
 * Lists "Default", the Qt style keys and the program's named palettes; choosing one changes the
 * style and palette of the whole application at once and stores the name under "Themes". The style
 * and palette present when the page is built are what "Default" restores. SelectTheme maps any
 * name onto a list entry before ApplyTheme acts, and ThemeChanged fires only when the applied name
 * differs from the last one.
 */
#include "settings/PageSettingsThemes.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "settings/Settings.h"
#include "settings/TypedSettings.h"

namespace {

// One named palette: the name shown in the list and nine colours as QRgb values.
struct TPaletteTheme {
  const char* Name;
  QRgb Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight,
      HighlightedText;
};

// The program's palettes, shown over Fusion.
constexpr TPaletteTheme kPalettes[] = {
    {"Dark", 0x353535, 0xf0f0f0, 0x252525, 0x353535, 0xf0f0f0, 0x404040, 0xf0f0f0, 0x2a82da,
     0xffffff},
    {"Roma", 0xefe4d2, 0x3b2a1a, 0xfffaf2, 0xf6eddf, 0x3b2a1a, 0xe6d5ba, 0x3b2a1a, 0xb5562f,
     0xffffff},
    {"Ocean", 0xdce8f2, 0x10263a, 0xffffff, 0xeaf2f8, 0x10263a, 0xc9dbea, 0x10263a, 0x1f6fb2,
     0xffffff},
};

// Tooltips reuse the Base and Text colours; roles not set keep QPalette's defaults.
QPalette MakePalette(const TPaletteTheme& t) {
  QPalette p;
  p.setColor(QPalette::Window, QColor(t.Window));
  p.setColor(QPalette::WindowText, QColor(t.WindowText));
  p.setColor(QPalette::Base, QColor(t.Base));
  p.setColor(QPalette::AlternateBase, QColor(t.AlternateBase));
  p.setColor(QPalette::Text, QColor(t.Text));
  p.setColor(QPalette::Button, QColor(t.Button));
  p.setColor(QPalette::ButtonText, QColor(t.ButtonText));
  p.setColor(QPalette::Highlight, QColor(t.Highlight));
  p.setColor(QPalette::HighlightedText, QColor(t.HighlightedText));
  p.setColor(QPalette::ToolTipBase, QColor(t.Base));
  p.setColor(QPalette::ToolTipText, QColor(t.Text));
  return p;
}

const QString kDefault = QStringLiteral("Default");

}  // namespace

TPageSettingsThemes::TPageSettingsThemes(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsThemes"));
  // Captured before this page applies any theme, so "Default" can return to it later.
  m_startStyle = QApplication::style()->name();
  m_startPalette = QApplication::palette();
  auto* layout = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ListBoxThemes"));
  m_list->addItems(ThemeNames());
  layout->addWidget(m_list);
  // The XP visual styles of the original platform have no counterpart here: no box for them.
  connect(m_list, &QListWidget::itemClicked, this,
          [this](const QListWidgetItem* item) { SelectTheme(item->text()); });
}

// Duplicates are removed, for example a style key equal to a palette name; the case-insensitive
// sort does not keep "Default" first.
QStringList TPageSettingsThemes::ThemeNames() {
  QStringList names{kDefault};
  for (const QString& key : QStyleFactory::keys()) names << key;
  for (const TPaletteTheme& t : kPalettes) names << QLatin1String(t.Name);
  names.removeDuplicates();
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString TPageSettingsThemes::CurrentTheme() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->text() : kDefault;
}

void TPageSettingsThemes::SelectTheme(const QString& name) {
  // MatchFixedString ignores case, so a stored "fusion" finds "Fusion"; a name not found falls
  // back to "Default", which is always listed.
  QList<QListWidgetItem*> found = m_list->findItems(name, Qt::MatchFixedString);
  if (found.isEmpty()) found = m_list->findItems(kDefault, Qt::MatchFixedString);
  if (!found.isEmpty()) m_list->setCurrentItem(found.constFirst());
  // Applies the list's text, so the stored name takes the list's spelling.
  ApplyTheme(CurrentTheme());
}

// Three cases: a palette name uses Fusion with that palette, "Default" uses the start style and
// palette, and any other name is taken as a style key with that style's standard palette.
void TPageSettingsThemes::ApplyTheme(const QString& name) {
  QString style = m_startStyle;
  QPalette palette = m_startPalette;
  bool paletteTheme = false;
  for (const TPaletteTheme& t : kPalettes) {
    if (name == QLatin1String(t.Name)) {
      style = QStringLiteral("Fusion");
      palette = MakePalette(t);
      paletteTheme = true;
    }
  }
  if (!paletteTheme && name != kDefault) {
    style = name;
    palette = QPalette();
  }
  // A style is created only when its name differs ignoring case; if creation fails the current
  // style stays.
  if (QApplication::style()->name().compare(style, Qt::CaseInsensitive) != 0)
    if (QStyle* s = QStyleFactory::create(style)) QApplication::setStyle(s);
  // A style brings its own palette; the theme's comes after it.
  QApplication::setPalette(
      paletteTheme || name == kDefault ? palette : QApplication::style()->standardPalette());
  StoreNow(QStringLiteral("Themes"), name);
  if (name != m_lastTheme) {
    m_lastTheme = name;
    emit ThemeChanged(name);
  }
}

void TPageSettingsThemes::RegisterDefaults() {
  TSettingsPage::RegisterDefaults();
  if (m_store)
    m_store->Declare(QStringLiteral("Themes"), TSettingType::stString, TSettingStorage::ssIniFile,
                     kDefault);
}

void TPageSettingsThemes::ReadSettings() {
  TSettingsPage::ReadSettings();
  // Selecting the stored name applies it immediately.
  if (m_store) SelectTheme(TypedSettings::ThemeName(*m_store));
}

void TPageSettingsThemes::WriteSettings() {
  TSettingsPage::WriteSettings();
  StoreNow(QStringLiteral("Themes"), CurrentTheme());
}
