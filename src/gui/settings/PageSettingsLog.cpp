/*
 * Builds the log page: two radio buttons choose normal or detailed log text, a warnings box is
 * bound to the store, and a read-only file name comes with Browse, Save and Clean controls. Each
 * change is written to the store at once through StoreNow, and the page reports its effects
 * through DisplayChanged and LogFileChanged rather than touching the log itself. ApplySaving is
 * the one place that decides whether copying is on: it probes the file and then updates
 * m_savingTo, the save box, the clean button and the "SaveLog" key together.
 */
#include "settings/PageSettingsLog.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/Settings.h"
#include "settings/Translate.h"
#include "settings/TypedSettings.h"

TPageSettingsLog::TPageSettingsLog(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsLog"));
  auto* layout = new QVBoxLayout(this);
  auto* display = new QGroupBox(this);
  display->setObjectName(QStringLiteral("LabelLogDisplaySettings"));
  auto* displayLayout = new QVBoxLayout(display);
  m_normal = new QRadioButton(display);
  m_normal->setObjectName(QStringLiteral("RadioButtonNormal"));
  m_verbose = new QRadioButton(display);
  m_verbose->setObjectName(QStringLiteral("RadioButtonVerbose"));
  m_warnings = new QCheckBox(display);
  m_warnings->setObjectName(QStringLiteral("CheckBoxShowWarnings"));
  displayLayout->addWidget(m_normal);
  displayLayout->addWidget(m_verbose);
  displayLayout->addWidget(m_warnings);
  // Normal is checked before any signal is connected, so this first choice stores nothing and
  // emits no DisplayChanged.
  m_normal->setChecked(true);

  auto* saving = new QGroupBox(this);
  saving->setObjectName(QStringLiteral("LabelLogSavingSettings"));
  auto* grid = new QGridLayout(saving);
  m_file = new QLineEdit(saving);
  m_file->setObjectName(QStringLiteral("EditSaveLogFilename"));
  // Read-only, so the name changes only through SetLogFileName or ReadSettings, and both recompute
  // the save box's enabled state with it.
  m_file->setReadOnly(true);
  m_browse = new QPushButton(saving);
  m_browse->setObjectName(QStringLiteral("ButtonBrowseLogFile"));
  m_save = new QCheckBox(saving);
  m_save->setObjectName(QStringLiteral("CheckBoxSaveLog"));
  m_clean = new QPushButton(saving);
  m_clean->setObjectName(QStringLiteral("ButtonCleanLog"));
  grid->addWidget(m_file, 0, 0);
  grid->addWidget(m_browse, 0, 1);
  grid->addWidget(m_save, 1, 0);
  grid->addWidget(m_clean, 1, 1);
  layout->addWidget(display);
  layout->addWidget(saving);
  layout->addStretch(1);

  SetCaption(display, QStringLiteral(" Information Display "));
  SetCaption(m_normal, QStringLiteral("Normal"));
  SetCaption(m_verbose, QStringLiteral("Verbose"));
  SetCaption(m_warnings, QStringLiteral("Show Warnings "));
  SetCaption(saving, QStringLiteral(" Log Saving "));
  SetCaption(m_browse, QStringLiteral("Browse"));
  SetCaption(m_save, QStringLiteral("Save the Log"));
  SetCaption(m_clean, QStringLiteral("Clean Log"));
  // Registers "LogWarnings" with default false; the base RegisterDefaults declares it and each
  // toggle stores it at once.
  BindBox(m_warnings, QStringLiteral("LogWarnings"), false);

  // Returns an empty string when the dialog is cancelled, which BrowseClick treats as no change.
  BrowseFile = [this](const QString& current) {
    return QFileDialog::getSaveFileName(
        this, FormatS(Tr(QStringLiteral("Save %s file to")), Tr(QStringLiteral("Log"))), current,
        FormatS(Tr(QStringLiteral("%s file")), Tr(QStringLiteral("Text"))) +
            QStringLiteral(" (*.txt)"));
  };
  // Only m_verbose is connected: the two radio buttons are exclusive, so m_verbose toggles in both
  // directions and one connection catches every switch.
  auto displayChanged = [this] {
    StoreNow(QStringLiteral("Log"), QLatin1String(Verbose() ? TypedSettings::LogDetailedText
                                                            : TypedSettings::LogNormalText));
    emit DisplayChanged();
  };
  connect(m_verbose, &QRadioButton::toggled, this, displayChanged);
  connect(m_warnings, &QCheckBox::toggled, this, [this] { emit DisplayChanged(); });
  // Uses clicked rather than toggled, because ApplySaving itself calls setChecked, which emits
  // toggled but not clicked, so this cannot re-enter.
  connect(m_save, &QCheckBox::clicked, this, [this](bool on) { ApplySaving(on); });
  connect(m_browse, &QPushButton::clicked, this, &TPageSettingsLog::BrowseClick);
  connect(m_clean, &QPushButton::clicked, this, &TPageSettingsLog::CleanLogClick);
  // Starts with saving off and Clean disabled; m_savingTo is still empty, so no LogFileChanged is
  // emitted here.
  ApplySaving(false);
}

bool TPageSettingsLog::Verbose() const { return m_verbose->isChecked(); }

// Checking one radio button unchecks the other through auto-exclusivity.
void TPageSettingsLog::SetVerbose(bool verbose) {
  (verbose ? m_verbose : m_normal)->setChecked(true);
}

QString TPageSettingsLog::LogFileName() const { return m_file->text(); }

// A new name enables saving only when there is a name, and applies the box's state again.
void TPageSettingsLog::SetLogFileName(const QString& name) {
  m_file->setText(name);
  StoreNow(QStringLiteral("SaveLogFilename"), name);
  m_save->setEnabled(!name.trimmed().isEmpty());
  // With a blank name the box is disabled, so saving is turned off whatever its checked state.
  ApplySaving(m_save->isEnabled() && m_save->isChecked());
}

// Saving is on only when asked for, the trimmed name is not empty and the file opens for
// appending; for example on=true with " log.txt " gives the absolute path of log.txt in the
// current directory.
bool TPageSettingsLog::ApplySaving(bool on) {
  const QString name = m_file->text().trimmed();
  QString target;
  if (on && !name.isEmpty()) {
    // Resolved now against the current directory, so m_savingTo and the emitted name always hold
    // one absolute form.
    target = QFileInfo(name).absoluteFilePath();
    // The log page opens the file for appending; a file that cannot be opened leaves saving
    // off without a message.
    QFile probe(target);
    // Opening for writing creates a missing file, so a successful probe can leave an empty file;
    // the probe closes when it leaves scope.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) target.clear();
  }
  on = !target.isEmpty();
  // LogFileChanged fires only when the target really changes, so applying the same state again
  // does not restart the copy.
  if (target != m_savingTo) {
    m_savingTo = target;
    emit LogFileChanged(target);
  }
  // Set from the result, so a failed open unticks the box.
  m_save->setChecked(on);
  m_clean->setEnabled(on);
  StoreNow(QStringLiteral("SaveLog"), on);
  return on;
}

void TPageSettingsLog::BrowseClick() {
  QString chosen = BrowseFile ? BrowseFile(m_file->text()) : QString();
  if (chosen.isEmpty()) return;
  // Case-insensitive: "log" becomes "log.txt", "log.TXT" stays, "a.log" becomes "a.log.txt".
  if (QFileInfo(chosen).suffix().toLower() != QLatin1String("txt"))
    chosen += QStringLiteral(".txt");
  SetLogFileName(chosen);
}

// When a copy is running it is stopped first with an empty LogFileChanged, the file is removed if
// it exists and is writable, and saving is then applied again, which recreates the file empty.
// When no copy runs the file is still removed.
void TPageSettingsLog::CleanLogClick() {
  const QString name = m_file->text().trimmed();
  if (name.isEmpty()) return;
  const bool wasSaving = !m_savingTo.isEmpty();
  if (wasSaving) {
    m_savingTo.clear();
    emit LogFileChanged(QString());
  }
  const QFileInfo info(name);
  if (info.exists() && info.isWritable()) QFile::remove(name);
  if (wasSaving) ApplySaving(true);
}

// Declares the log keys after the base has declared the bound boxes; without a store nothing is
// declared.
void TPageSettingsLog::RegisterDefaults() {
  TSettingsPage::RegisterDefaults();
  if (!m_store) return;
  m_store->Declare(QStringLiteral("Log"), TSettingType::stString, TSettingStorage::ssIniFile,
                   QLatin1String(TypedSettings::LogNormalText));
  m_store->Declare(QStringLiteral("SaveLog"), TSettingType::stBoolean, TSettingStorage::ssIniFile,
                   false);
  m_store->Declare(QStringLiteral("SaveLogFilename"), TSettingType::stString,
                   TSettingStorage::ssIniFile, QString());
}

// Order matters: SetVerbose may fire the display handler, the name must be in place before the box
// is enabled, and ApplySaving last may store "SaveLog" as false when the file cannot be opened.
void TPageSettingsLog::ReadSettings() {
  TSettingsPage::ReadSettings();
  if (!m_store) return;
  SetVerbose(TypedSettings::LogVerbose(*m_store));
  m_file->setText(m_store->GetString(QStringLiteral("SaveLogFilename")));
  m_save->setEnabled(!m_file->text().trimmed().isEmpty());
  ApplySaving(m_save->isEnabled() && m_store->GetBool(QStringLiteral("SaveLog")));
}

// Writes the three keys again from the controls, though the change handlers have already stored
// them.
void TPageSettingsLog::WriteSettings() {
  TSettingsPage::WriteSettings();
  StoreNow(QStringLiteral("Log"), QLatin1String(Verbose() ? TypedSettings::LogDetailedText
                                                          : TypedSettings::LogNormalText));
  StoreNow(QStringLiteral("SaveLogFilename"), m_file->text());
  StoreNow(QStringLiteral("SaveLog"), m_save->isChecked());
}
