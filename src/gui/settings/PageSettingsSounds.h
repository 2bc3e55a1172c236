#pragma once

#include <functional>

#include "settings/SettingsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Sounds": the sound events, each with its file, its use flag and a play button, and the
// switch for all sounds. The page edits the process-wide events directly; the window writes
// them into the store with its preferences. A machine without an audio output says that its
// sounds are silent.
class TPageSettingsSounds : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsSounds(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Sounds"); }
  QString NodeCaption() const override { return QStringLiteral("Sounds"); }
  QString TitleKey() const override { return QStringLiteral("LabelSoundsConfigurationTitle"); }

  void PageShow() override;
  void Translate() override;
  void ReadSettings() override;
  void WriteSettings() override;

  // Rebuilds the rows from the events and refreshes the controls' states.
  void RefreshList();
  QListWidget* List() const { return m_list; }
  QCheckBox* EnableSounds() const { return m_enable; }
  QLineEdit* FileName() const { return m_file; }
  QPushButton* PlayButton() const { return m_play; }
  QPushButton* StopButton() const { return m_stop; }
  QPushButton* BrowseButton() const { return m_browse; }
  QPushButton* ClearButton() const { return m_clear; }
  QLabel* SilentLabel() const { return m_silent; }
  // The selected event's name, empty for none.
  QString SelectedEvent() const;
  bool SelectEvent(const QString& name);

  // The file chooser of "Browse" (tests replace it); returns the chosen file or empty.
  std::function<QString(const QString& startFolder)> BrowseFile;

 private:
  void RefreshStates();
  void EnableClicked(bool on);
  void ItemChanged(QListWidgetItem* item);
  void BrowseClick();

  QCheckBox* m_enable;
  QListWidget* m_list;
  QLineEdit* m_file;
  QPushButton* m_play;
  QPushButton* m_stop;
  QPushButton* m_browse;
  QPushButton* m_clear;
  QLabel* m_silent;
  QString m_lastFolder;
  bool m_filling = false;
};
