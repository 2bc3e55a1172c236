/*
 * Holds the proxy and automatic-check options and runs the new-version check through m_check.
 * Edits to proxy, port and the check box are stored as soon as they happen. Both entry points, the
 * Check button and StartDailyCheck, go through StartCheck, which builds Options and starts
 * m_check; its Finished signal reaches CheckFinished, which records the date on success, shows the
 * messages and emits the end signals. The guide and FAQ addresses are built from the stored home
 * page.
 */
#include "settings/PageSettingsInternet.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Version.h"
#include "base/TextHelpers.h"
#include "base/UserInterface.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/Translate.h"
#include "settings/TypedSettings.h"

namespace {
// Fallback base address; paths are appended to it directly with no separator added.
const QString kHomePage = QStringLiteral("https://corvida.invalid/");
}

TPageSettingsInternet::TPageSettingsInternet(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsInternet"));
  // Taken once at construction, so the daily check and the stored check date use the day the page
  // was built.
  Today = QDate::currentDate();
  auto* layout = new QVBoxLayout(this);
  auto* proxyGroup = new QGroupBox(this);
  proxyGroup->setObjectName(QStringLiteral("LabelProxyTitle"));
  auto* form = new QFormLayout(proxyGroup);
  m_proxy = new QLineEdit(proxyGroup);
  m_proxy->setObjectName(QStringLiteral("EditProxy"));
  m_port = new QLineEdit(proxyGroup);
  m_port->setObjectName(QStringLiteral("NumEditProxyPort"));
  // The field accepts up to 99999, but Options falls back to 80 for any value outside 1 to 65535,
  // e.g. "70000".
  m_port->setMaxLength(5);
  m_port->setValidator(new QIntValidator(0, 99999, m_port));
  auto* proxyLabel = new QLabel(proxyGroup);
  proxyLabel->setObjectName(QStringLiteral("LabelProxy"));
  auto* portLabel = new QLabel(proxyGroup);
  portLabel->setObjectName(QStringLiteral("LabelProxyPort"));
  form->addRow(proxyLabel, m_proxy);
  form->addRow(portLabel, m_port);
  auto* checkGroup = new QGroupBox(this);
  checkGroup->setObjectName(QStringLiteral("LabelCheck"));
  auto* checkLayout = new QVBoxLayout(checkGroup);
  m_automatic = new QCheckBox(checkGroup);
  m_automatic->setObjectName(QStringLiteral("CheckBoxCheckAutomatic"));
  m_button = new QPushButton(checkGroup);
  m_button->setObjectName(QStringLiteral("ButtonCheckNewVersion"));
  checkLayout->addWidget(m_automatic);
  checkLayout->addWidget(m_button, 0, Qt::AlignRight);
  layout->addWidget(proxyGroup);
  layout->addWidget(checkGroup);
  layout->addStretch(1);

  SetCaption(proxyGroup, QStringLiteral(" Proxy "));
  SetCaption(proxyLabel, QStringLiteral("Proxy"));
  SetCaption(portLabel, QStringLiteral("Proxy Port"));
  SetCaption(checkGroup, QStringLiteral(" Check for new version "));
  SetCaption(m_automatic,
             QStringLiteral("Perform automatically and daily a check for new version available"));
  SetCaption(m_button, QStringLiteral("Check"));
  // Default before ReadSettings overwrites it from the store.
  m_automatic->setChecked(true);

  // textChanged also fires on setText, so ReadSettings writes the same trimmed value straight
  // back.
  connect(m_proxy, &QLineEdit::textChanged, this,
          [this](const QString& text) { StoreNow(QStringLiteral("Proxy"), text.trimmed()); });
  connect(m_port, &QLineEdit::textChanged, this,
          [this](const QString& text) { StoreNow(QStringLiteral("ProxyPort"), text.trimmed()); });
  connect(m_automatic, &QCheckBox::toggled, this,
          [this](bool on) { StoreNow(QStringLiteral("PerformCheck"), on); });
  connect(m_button, &QPushButton::clicked, this,
          &TPageSettingsInternet::ButtonCheckNewVersionClick);
  connect(&m_check, &TVersionCheck::Finished, this, &TPageSettingsInternet::CheckFinished);
  // Replaceable opener; OpenGuides and OpenFaq skip opening when it is empty.
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

// Without a store both URLs stay empty while the proxy, timeout, version and language are still
// filled.
TVersionCheckOptions TPageSettingsInternet::Options() const {
  TVersionCheckOptions options;
  if (m_store) {
    options.Url = QUrl(TypedSettings::VersionUrl(*m_store));
    options.AlternateUrl =
        QUrl(m_store->GetString(QStringLiteral("VersionCheckAlternateUrl")).trimmed());
  }
  options.Proxy = m_proxy->text().trimmed();
  bool ok = false;
  // Port parsing: "8080" gives 8080; "", "0" or text that is not a number give 80.
  const int port = m_port->text().trimmed().toInt(&ok);
  options.ProxyPort = ok && port > 0 && port <= 65535 ? port : 80;
  options.TimeoutMs = TimeoutMs;
  options.ProgramVersion = QStringLiteral(CORVIDA_VERSION);
  options.Language = LanguageCode();
  return options;
}

void TPageSettingsInternet::ButtonCheckNewVersionClick() {
  // Does nothing while a check runs or while the optional Busy callback reports work.
  if (m_check.IsRunning() || (Busy && Busy())) return;
  // Without a store the notice is shown every time; ticking the box is stored even when the user
  // cancels.
  if (!(m_store && m_store->GetBool(QStringLiteral("DoNotShowNoPersonalDataAgain")))) {
    TDialogRequest request;
    request.Kind = TMsgKind::Information;
    request.Text = CR + Tr(QStringLiteral("Performing check for new version available")) +
                   QStringLiteral("...         ") + CR +
                   Tr(QStringLiteral("No personal data is sent")) + QStringLiteral(".    ") + CR;
    request.Buttons = TMsgButton::Ok | TMsgButton::Cancel;
    request.DefaultButton = TMsgButton::Ok;
    request.ShowDoNotShowAgain = true;
    const TDialogResult answer = UserInterface().ShowDialog(request);
    if (answer.DoNotShowAgain) StoreNow(QStringLiteral("DoNotShowNoPersonalDataAgain"), true);
    if (answer.Button != TMsgButton::Ok) return;
  }
  StartCheck(true);
}

// Returns whether a check was started; no store or a running check give false, and whether a day
// is due is left to DailyCheckDue.
bool TPageSettingsInternet::StartDailyCheck() {
  if (!m_store || m_check.IsRunning()) return false;
  const QDate last = m_store->GetValue(QStringLiteral("LastVersionCheckDate")).toDate();
  if (!VersionCheck::DailyCheckDue(Today, last, m_automatic->isChecked())) return false;
  StartCheck(false);
  return true;
}

void TPageSettingsInternet::StartCheck(bool manual) {
  // Remembered until CheckFinished, which decides from it which messages to show; only one check
  // runs at a time, since both entry points refuse while one is running.
  m_manual = manual;
  if (manual) emit ManualCheckStarted();
  m_check.Start(Options());
}

void TPageSettingsInternet::CheckFinished(const TVersionCheckResult& result) {
  TUserInterface& ui = UserInterface();
  const VersionCheck::TVersionDocument& doc = result.Document;
  if (result.Success) {
    // A day is done only when a check succeeded; a failed one is tried at the next start.
    StoreNow(QStringLiteral("LastVersionCheckDate"), Today);
    // Builds the message body: each non-blank part is trimmed and put on its own line; the full
    // form adds the download page and distribution.
    auto lines = [&](bool full) {
      QString text;
      for (const QString& part : full ? QStringList{doc.HomePage, doc.DownloadPage, doc.Messages,
                                                    doc.Guide, doc.Distribution}
                                      : QStringList{doc.HomePage, doc.Messages, doc.Guide})
        if (!part.trimmed().isEmpty()) text += CR + part.trimmed();
      return text;
    };
    // A new version is announced even after an automatic check; "no new version" and failures are
    // shown only for manual checks, so an automatic check stays silent otherwise.
    if (result.NewVersion) {
      ui.PlaySoundName(QStringLiteral("SndNewVersion"));
      ui.ShowMessage(TMsgKind::Information, Tr(QStringLiteral("A new version is available")) +
                                                QStringLiteral(": ") + doc.Version +
                                                QStringLiteral(" !  ") + CR + lines(true));
    } else if (m_manual) {
      ui.PlaySoundName(QStringLiteral("SndNoNewVersion"));
      ui.ShowMessage(TMsgKind::Information,
                     Tr(QStringLiteral("No new version available at this time")) +
                         QStringLiteral(": ") + doc.Version + QStringLiteral(" !  ") + CR +
                         lines(false));
    }
  } else if (m_manual) {
    ui.PlaySoundCode(24);
    ui.ShowMessage(TMsgKind::Error,
                   CR + Tr(QStringLiteral("The check for new version available failed")));
  }
  // Cleared before emitting, so a handler that starts another check does not inherit this one's
  // flag.
  const bool manual = m_manual;
  m_manual = false;
  if (manual) emit ManualCheckEnded();
  emit CheckEnded(result, manual);
}

QUrl TPageSettingsInternet::GuidesUrl() const {
  // An empty stored value or no store falls back to the default base; French adds a language
  // parameter to the query.
  QString base = m_store ? m_store->GetString(QStringLiteral("HomePageUrl")).trimmed() : QString();
  if (base.isEmpty()) base = kHomePage;
  QString url = base + QStringLiteral("modules.php?name=_Guides");
  if (LanguageCode() == QLatin1String("fr")) url += QStringLiteral("&newlang=french");
  return QUrl(url);
}

QUrl TPageSettingsInternet::FaqUrl() const {
  // Same base and language rules as GuidesUrl, with the FAQ module.
  QString base = m_store ? m_store->GetString(QStringLiteral("HomePageUrl")).trimmed() : QString();
  if (base.isEmpty()) base = kHomePage;
  QString url = base + QStringLiteral("modules.php?name=_FAQ");
  if (LanguageCode() == QLatin1String("fr")) url += QStringLiteral("&newlang=french");
  return QUrl(url);
}

void TPageSettingsInternet::OpenGuides() {
  if (OpenUrl) OpenUrl(GuidesUrl());
}

void TPageSettingsInternet::OpenFaq() {
  if (OpenUrl) OpenUrl(FaqUrl());
}

void TPageSettingsInternet::SetPageEnabled(bool enabled) {
  // The flag is kept beside the widget state.
  m_enabled = enabled;
  setEnabled(enabled);
}

void TPageSettingsInternet::RegisterDefaults() {
  TSettingsPage::RegisterDefaults();
  if (!m_store) return;
  using T = TSettingType;
  // Most keys go to the INI file; PerformCheck and the last check date use the registry storage,
  // the date starting as an invalid QDate.
  const TSettingStorage file = TSettingStorage::ssIniFile;
  m_store->Declare(QStringLiteral("Proxy"), T::stString, file, QString());
  m_store->Declare(QStringLiteral("ProxyPort"), T::stString, file, QStringLiteral("80"));
  m_store->Declare(QStringLiteral("PerformCheck"), T::stBoolean, TSettingStorage::ssRegistry, true);
  m_store->Declare(QStringLiteral("LastVersionCheckDate"), T::stDate, TSettingStorage::ssRegistry,
                   QVariant(QDate()));
  m_store->Declare(QStringLiteral("DoNotShowNoPersonalDataAgain"), T::stBoolean, file, false);
  m_store->Declare(QStringLiteral("VersionCheckUrl"), T::stString, file,
                   kHomePage + QStringLiteral("version.txt"));
  m_store->Declare(QStringLiteral("VersionCheckAlternateUrl"), T::stString, file, QString());
  m_store->Declare(QStringLiteral("HomePageUrl"), T::stString, file, kHomePage);
}

void TPageSettingsInternet::ReadSettings() {
  TSettingsPage::ReadSettings();
  if (!m_store) return;
  m_proxy->setText(TypedSettings::Proxy(*m_store));
  m_port->setText(m_store->GetString(QStringLiteral("ProxyPort")).trimmed());
  m_automatic->setChecked(TypedSettings::PerformCheck(*m_store));
}

void TPageSettingsInternet::WriteSettings() {
  TSettingsPage::WriteSettings();
  // Values are trimmed as in the edit handlers, so both paths store the same text.
  StoreNow(QStringLiteral("Proxy"), m_proxy->text().trimmed());
  StoreNow(QStringLiteral("ProxyPort"), m_port->text().trimmed());
  StoreNow(QStringLiteral("PerformCheck"), m_automatic->isChecked());
}
