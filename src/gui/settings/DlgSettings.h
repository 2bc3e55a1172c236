#pragma once

#include <QDialog>
#include <QList>

#include "settings/SettingsPage.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The settings dialog: a tree of pages on the left, the chosen page with its title on the
// right, and "Ok". It stores nothing and has no Cancel: the pages' controls are live, and the
// main window writes them into the store when it saves its preferences. The tree is rebuilt at
// every opening, so a change of expert mode or of the drives found shows at the next one.
class TDlgSettings : public QDialog {
  Q_OBJECT

 public:
  static constexpr int MinimumWidth = 650;
  static constexpr int MinimumHeight = 420;
  static constexpr double MinimumPointSize = 6.0;
  static constexpr double MaximumPointSize = 48.0;

  explicit TDlgSettings(QWidget* parent = nullptr);

  // Adds a page (the dialog takes it). Nodes are ordered as the dialog knows them (General,
  // Expert, CD Images, CD Write/Read with its writer and reader, Warnings, Log, Sounds,
  // Themes, Internet); a page the dialog does not know goes last.
  void AddPage(TSettingsPage* page);
  const QList<TSettingsPage*>& Pages() const { return m_pages; }
  TSettingsPage* Page(const QString& objectName) const;
  bool HoldsPage(const QObject* page) const;

  void SetDevicesFound(bool found) { m_flags.DevicesFound = found; }
  void SetExpertMode(bool on) { m_flags.ExpertMode = on; }
  const TSettingsTreeFlags& Flags() const { return m_flags; }

  // Rebuilds the tree, selects "General", then the page named (when it has a node), and
  // shows the dialog modally without blocking the caller.
  void OpenSettings(const QString& pageName = {});
  // Selects the node of a page; false when it has none in the current tree.
  bool SelectPage(const QString& pageName);
  // The object name of the shown page.
  QString EmbeddedFormName() const { return m_embeddedFormName; }
  QString PageTitle() const;
  bool TitleShown() const;
  QTreeWidget* Tree() const { return m_tree; }
  // The node captions as shown, depth-first, children indented by two blanks.
  QStringList NodeTexts() const;
  void RebuildTree();

 signals:
  // The user chose another page.
  void PageSelected(const QString& pageName);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowSelectedNode();
  void ScaleFonts();
  void Retranslate();

  QTreeWidget* m_tree;
  QWidget* m_titlePanel;
  QLabel* m_title;
  QStackedWidget* m_host;
  QPushButton* m_ok;
  QList<TSettingsPage*> m_pages;
  TSettingsTreeFlags m_flags;
  QString m_embeddedFormName;
  double m_basePointSize;
  bool m_scaling = false;
};
