#pragma once

#include <QDate>
#include <QUrl>
#include <functional>

#include "settings/SettingsPage.h"
#include "startup/VersionCheck.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Internet": the proxy, the check for a new version (on request and once a day after
// start-up) and the online guides and FAQ. The check sends nothing but its one request for
// the version document: no usage report of any kind leaves the computer.
class TPageSettingsInternet : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsInternet(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Internet"); }
  QString NodeCaption() const override { return QStringLiteral("Internet"); }
  QString TitleKey() const override { return QStringLiteral("LabelTitleInternet"); }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void SetPageEnabled(bool enabled) override;

  // The check asked for by the user (the page's button, the menu item): a box says what
  // happens first, unless the user asked not to see it again.
  void ButtonCheckNewVersionClick();
  // The check after start-up: silent, and only when due (its box ticked, no successful check
  // today).
  bool StartDailyCheck();
  bool CheckRunning() const { return m_check.IsRunning(); }

  void OpenGuides();
  void OpenFaq();
  QUrl GuidesUrl() const;
  QUrl FaqUrl() const;

  QLineEdit* ProxyEdit() const { return m_proxy; }
  QLineEdit* ProxyPortEdit() const { return m_port; }
  QCheckBox* CheckAutomatic() const { return m_automatic; }
  QPushButton* CheckButton() const { return m_button; }

  // Today's date, taken when the page was made (tests set it).
  QDate Today;
  int TimeoutMs = 20000;
  // Opens an address with the desktop's default handler (tests replace it).
  std::function<bool(const QUrl&)> OpenUrl;
  // Whether a run is active: a manual check then does nothing.
  std::function<bool()> Busy;

 signals:
  // A manual check locks the window while it runs.
  void ManualCheckStarted();
  void ManualCheckEnded();
  // A check ended (for the tests and the window's state).
  void CheckEnded(const TVersionCheckResult& result, bool manual);

 private:
  void StartCheck(bool manual);
  void CheckFinished(const TVersionCheckResult& result);
  TVersionCheckOptions Options() const;

  QLineEdit* m_proxy;
  QLineEdit* m_port;
  QCheckBox* m_automatic;
  QPushButton* m_button;
  TVersionCheck m_check;
  bool m_manual = false;
  bool m_enabled = true;
};
