#pragma once

#include <functional>

#include "settings/SettingsPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Log": which entries the log shows, and the copy of the log in a text file.
class TPageSettingsLog : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsLog(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Log"); }
  QString NodeCaption() const override { return QStringLiteral("Log"); }
  QString TitleKey() const override { return QStringLiteral("LabelSettingsLogTitle"); }

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  bool Verbose() const;
  void SetVerbose(bool verbose);
  QCheckBox* ShowWarnings() const { return m_warnings; }
  QCheckBox* SaveLog() const { return m_save; }
  QPushButton* CleanLog() const { return m_clean; }
  QString LogFileName() const;
  void SetLogFileName(const QString& name);
  // Applies a saving state; returns the state kept (off when the file cannot be opened).
  bool ApplySaving(bool on);
  void CleanLogClick();

  // The save dialog of "Browse" (tests replace it); returns the chosen name or empty.
  std::function<QString(const QString& current)> BrowseFile;

 signals:
  // The log shows other entries from now on.
  void DisplayChanged();
  // The log is copied to this file from now on; an empty name stops the copy.
  void LogFileChanged(const QString& fileName);

 private:
  void BrowseClick();

  QRadioButton* m_normal;
  QRadioButton* m_verbose;
  QCheckBox* m_warnings;
  QLineEdit* m_file;
  QPushButton* m_browse;
  QCheckBox* m_save;
  QPushButton* m_clean;
  QString m_savingTo;
};
