/*
 * Sets up a tree view as a flat, single-selection list that reorders rows by dragging and reports
 * delete and add gestures as signals. dragEnterEvent asks the model whether it can take the
 * dragged URLs, and SetDragsAccepted turns all dragging on or off. While the model has no rows,
 * paintEvent draws EmptyLines over the empty viewport.
 */
#include "pages/MpegListView.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

TMpegListView::TMpegListView(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("MpegFilesListView"));
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // Moving by default makes a drag within the list reorder rows rather than copy them.
  setDefaultDropAction(Qt::MoveAction);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(true);
}

void TMpegListView::SetDragsAccepted(bool accepted) {
  // The flag makes dragEnterEvent refuse drops, while the two calls stop drags from starting and
  // being dropped.
  m_dragsAccepted = accepted;
  setDragEnabled(accepted);
  setAcceptDrops(accepted);
}

void TMpegListView::FitColumns() {
  if (!model()) return;
  const bool empty = model()->rowCount() == 0;
  // Once there are rows every column fits its contents ("Pos" too: its number is padded
  // with blanks and would be cut at the width of its header).
  for (int c = 0; c < model()->columnCount(); ++c) {
    if (empty)
      setColumnWidth(c, header()->sectionSizeHint(c) + 16);
    else
      resizeColumnToContents(c);
  }
}

void TMpegListView::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  // Draws over the base painting, and only when a model exists, has no rows and EmptyLines holds
  // text.
  if (!model() || model()->rowCount() > 0 || EmptyLines.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  // The text is kept 8 px inside each edge of the viewport.
  const QRect area = viewport()->rect().adjusted(8, 8, -8, -8);
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, EmptyLines.join(QLatin1Char('\n')));
}

void TMpegListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    // Only unmodified Backspace and Delete are taken over; with any modifier held, the key goes to
    // the base view.
    if (event->modifiers() == Qt::NoModifier) {
      emit DeleteRequested();
      return;
    }
  }
  QTreeView::keyPressEvent(event);
}

void TMpegListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double-click on empty space, below the rows, asks for an add; a double-click on a row goes
  // to the base view.
  if (!indexAt(event->position().toPoint()).isValid()) {
    emit AddRequested();
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void TMpegListView::dragEnterEvent(QDragEnterEvent* event) {
  // Files the list will not take are refused from the start: the cursor says so at once.
  const QMimeData* mime = event->mimeData();
  // Only drags carrying URLs are checked, as a copy to the end of the root; internal row moves
  // carry no URLs and go to the base view.
  if (!m_dragsAccepted ||
      (mime && mime->hasUrls() && model() &&
       !model()->canDropMimeData(mime, Qt::CopyAction, -1, -1, QModelIndex()))) {
    event->ignore();
    return;
  }
  QTreeView::dragEnterEvent(event);
}
