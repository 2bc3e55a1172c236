#pragma once

#include <QPalette>

#include "settings/SettingsPage.h"

class QListWidget;

// "Themes": the look of the whole interface, one of the Qt styles present (Fusion and the
// platform's) or one of the program's palettes over Fusion. "Default" is the look the program
// started with.
class TPageSettingsThemes : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsThemes(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Themes"); }
  QString NodeCaption() const override { return QStringLiteral("Themes"); }
  QString TitleKey() const override { return QStringLiteral("LabelSettingsThemesTitle"); }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  // The theme names, sorted.
  static QStringList ThemeNames();
  QString CurrentTheme() const;
  // Selects and applies a theme; a name the list does not hold gives "Default".
  void SelectTheme(const QString& name);
  QListWidget* List() const { return m_list; }

 signals:
  void ThemeChanged(const QString& name);

 private:
  void ApplyTheme(const QString& name);

  QListWidget* m_list;
  QString m_startStyle;
  QPalette m_startPalette;
  QString m_lastTheme;
};
