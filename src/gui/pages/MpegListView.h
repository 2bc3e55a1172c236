#pragma once

#include <QTreeView>

// The MPEG list view: one row per item, rows reordered by dragging, files dropped from a file
// manager handed to the list's add request. An empty list shows its help lines instead of
// rows. The check mark (a sequence) is not the user's to change.
class TMpegListView : public QTreeView {
  Q_OBJECT

 public:
  explicit TMpegListView(QWidget* parent = nullptr);

  QStringList EmptyLines;
  // While an add batch runs the view ignores drags.
  void SetDragsAccepted(bool accepted);
  void FitColumns();

 signals:
  void DeleteRequested();
  void AddRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;

 private:
  bool m_dragsAccepted = true;
};
