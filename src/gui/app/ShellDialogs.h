#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class TSettings;

// The small dialogs of the Help menu that show texts: credits, the history of changes and the
// tip of the day.
namespace ShellDialogs {

// The programs and libraries Corvida stands on, with their licences.
QString CreditsText();
// The history of changes from the data folder's "History.txt"; a sentence when it is missing.
QString HistoryText();
// The tips, one a line, from the data folder's "Tips.txt" (blank lines and "#" lines skipped).
QStringList Tips();

void ShowText(QWidget* parent, const QString& objectName, const QString& title,
              const QString& text);

}  // namespace ShellDialogs

// "Tip of the Day": one tip, "Next tip", and "Show tips at startup" (ShowTipsAtStartup). The
// tip shown last is kept in CurrentTipNumber, so that each opening shows the next one.
class TDlgTipOfTheDay : public QDialog {
  Q_OBJECT

 public:
  TDlgTipOfTheDay(TSettings& settings, QWidget* parent = nullptr);

  // Declares the two settings with their defaults.
  static void RegisterDefaults(TSettings& settings);
  void ShowNextTip();
  QString TipText() const;
  QCheckBox* ShowAtStartup() const { return m_atStartup; }

 private:
  TSettings& m_settings;
  QStringList m_tips;
  QLabel* m_tip;
  QCheckBox* m_atStartup;
};
