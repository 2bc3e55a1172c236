#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <functional>

#include "model/MpegFiles.h"

// The MPEG list as rows and columns for the main window's list view. It keeps no state of its
// own: every row is read from the project list, and every change of the list is announced to
// the views. Rows are reordered by dragging them; files dropped from outside are handed to the
// list's add request while the list accepts files.
class TMpegItemModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column {
    ColName = 0,
    ColPos,
    ColSize,
    ColMpegInformation,
    ColLastModified,
    ColPath,
    ColCount
  };
  // The item of a row, as a TMpegFile*.
  static constexpr int ItemRole = Qt::UserRole + 1;
  // Mime type of dragged rows (the row numbers).
  static inline const QString RowsMimeType = QStringLiteral("application/x-corvida-mpeg-rows");

  explicit TMpegItemModel(TMpegFiles* list, QObject* parent = nullptr);

  // The icon of a file type, from the name the MIME database gives its icon. Icons belong to
  // the window, which sets this; without it the list has no icons. Each name is asked once.
  using TIconSource = std::function<QVariant(const QString& iconName)>;
  void SetIconSource(TIconSource source) {
    m_iconSource = std::move(source);
    m_icons.clear();
  }

  TMpegFiles* List() const { return m_list; }
  TMpegFile* ItemAt(const QModelIndex& index) const;

  // "0.99 MB", "14.20 KB", "900 bytes".
  static QString SizeText(qint64 bytes);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                const QModelIndex& destinationParent, int destinationChild) override;

 private:
  // The position an item dragged from `from` takes when dropped before row `insertRow`.
  int MoveTarget(int from, int insertRow) const;
  void RowsRenumbered(int first, int last);

  QPointer<TMpegFiles> m_list;
  TIconSource m_iconSource;
  mutable QHash<QString, QVariant> m_icons;
};
