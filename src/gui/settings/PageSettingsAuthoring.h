#pragma once

#include <functional>

#include "settings/SettingsPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// "General": the authoring preferences (naming a project from its first item, storing the
// MPEG analyses, the recent-projects list, the toolbar at start-up, turning pictures by their
// EXIF orientation) and the folder that receives the output files.
class TPageSettingsAuthoring : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsAuthoring(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Authoring"); }
  QString NodeCaption() const override { return QStringLiteral("General"); }
  QString TitleKey() const override { return QStringLiteral("LabelSettingsAuthoringTitle"); }

  void Translate() override;
  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  QCheckBox* FillVolumeLabel() const { return m_fillLabel; }
  QCheckBox* FillAlbumName() const { return m_fillAlbum; }
  QCheckBox* ShowMruPath() const { return m_mruPath; }
  QCheckBox* NoVxmFiles() const { return m_noVxm; }
  QCheckBox* NoToolbar() const { return m_noToolbar; }
  QCheckBox* AutoRotate() const { return m_autoRotate; }
  QString TempFolder() const;
  // Puts a folder into the field as the user's choice would: it is checked, and a folder
  // that cannot hold the output is replaced by a usable one.
  void SetTempFolder(const QString& folder);

  // The first usable folder among folder, the system's temporary folder, TMP (or TEMP) and
  // the root, with a trailing "/".
  static QString ResolveTempFolder(const QString& folder);
  // Whether a folder can receive the output: it exists, is writable and is not inside the
  // desktop's trash.
  static bool UsableTempFolder(const QString& folder);

  // The folder chooser of "Browse" (tests replace it); returns the chosen folder or empty.
  std::function<QString(const QString& current)> BrowseFolder;

 signals:
  void MruPathChanged(bool showPaths);
  // The field holds another folder: the output file moves into it.
  void TempFolderChanged(const QString& folder);

 private:
  void BrowseClick();
  void TempFolderEdited();

  QCheckBox* m_fillLabel;
  QCheckBox* m_fillAlbum;
  QCheckBox* m_mruPath;
  QCheckBox* m_noVxm;
  QCheckBox* m_noToolbar;
  QCheckBox* m_autoRotate;
  QLineEdit* m_folder;
  QPushButton* m_browse;
};
