#pragma once

#include "iso/CdTreeExtra.h"
#include "model/DiscOptions.h"
#include "pages/CorvidaFormTabbed.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TIsoItemModel;
class TIsoTree;
class TIsoTreeNode;
class TMpegFiles;
struct TIsoDiscOptions;

// The ISO Files page: the disc's ISO 9660 file system as a tree whose root is the disc. The
// user adds files and folders from disk (buttons or drops from a file manager), creates
// folders, renames and removes what he added; the folders the image builder generates are
// shown as protected nodes so that the sizes add up. The page edits the window's one tree.
class TPageIsoFiles : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  TPageIsoFiles(TIsoTree& tree, TMpegFiles& files, TDiscOptions& options,
                QWidget* parent = nullptr);
  ~TPageIsoFiles() override;
  QString TabCaption() const override { return QStringLiteral("ISO Files"); }

  void Translate() override;
  void ResetPage() override;
  void PageShow() override;
  void ExpertModeChanged(bool expert) override;

  // The generated folders from the disc's options and items (type, PBC, CD-i, the items).
  void RebuildAll();
  void RebuildCdi();
  // The disc type and PlayBack Control as the main page holds them. A change of type drops
  // EXT with what it held; the generated folders follow both.
  void SetDiscState(VideoCdType type, bool pbcEnabled);
  // A fresh tree: root "CDROM" and the generated folders.
  void ResetTree();

  // The adds behind the buttons, with the chosen paths; into the selected folder (or the
  // root). Conflicts are offered to the user afterwards. Return whether anything was added.
  bool AddFiles(const QStringList& paths);
  bool AddFolder(const QString& folder, bool contentOnly);
  bool CreateFolder(const QString& name);
  // Removes the selected node and what it holds, as far as the user may (the Delete key).
  void DeleteSelected();

  TIsoItemModel* Model() const { return m_model; }
  QTreeView* View() const { return m_view; }
  TIsoTreeNode* SelectedFolder() const;
  void Select(const TIsoTreeNode* node);
  // Sectors of what the user added, for the disc size estimate.
  qint64 UserFilesSectors() const;

 signals:
  void ProjectChanged();
  // The user's share of the disc changed: the disc size estimate is out of date.
  void UserFilesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowConflicts();
  void ShowSize();
  void ApplyExpansion(const TIsoTreeNode* node);
  void SetIsoLevel(bool level2);
  void RefreshTitle();
  void ChooseAndAdd(int kind);
  // What the generated folders depend on: the options with the main page's type and PBC.
  TIsoDiscOptions IsoOptions() const;

  TIsoTree& m_tree;
  TMpegFiles& m_files;
  TDiscOptions& m_options;
  TIsoItemModel* m_model;
  VideoCdType m_type;
  bool m_pbc;
  bool m_rebuilding = false;
  // A folder scan is running.
  bool m_scanning = false;

  QLabel* m_title;
  QTreeView* m_view;
  QPushButton* m_addFiles;
  QPushButton* m_addFolder;
  QPushButton* m_addContent;
  QPushButton* m_stop;
  QPushButton* m_remove;
  QPushButton* m_create;
  QLineEdit* m_folderName;
  QCheckBox* m_level2;
  QLabel* m_size;
  QLabel* m_hint;
  QString m_lastFolder;
};
