/*
 * Shows a TMpegFiles list as a flat table model with one row per item and fixed columns. The
 * constructor maps each AboutTo signal of the list to the matching begin call of the model, and
 * each Notify signal to the end call and a dataChanged over the renumbered rows. Dragging inside
 * the view moves the dragged row number as private MIME data and calls the list's Move. Dropping
 * local files only sends their sorted paths through RequestAdd, and the list's owner adds them.
 * moveRows and the drop path both use MoveTarget, which turns Qt's insertion row into the list's
 * final position.
 */
#include "model/MpegItemModel.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>

#include "base/Translate.h"

TMpegItemModel::TMpegItemModel(TMpegFiles* list, QObject* parent)
    : QAbstractItemModel(parent), m_list(list) {
  // Without a list, no signal is connected and rowCount stays 0.
  if (!list) return;
  connect(list, &TMpegFiles::AboutToAdd, this, [this](int row) { beginInsertRows({}, row, row); });
  connect(list, &TMpegFiles::OnNewNotify, this, [this](TMpegFile*) { endInsertRows(); });
  connect(list, &TMpegFiles::AboutToDelete, this,
          [this](int row) { beginRemoveRows({}, row, row); });
  connect(list, &TMpegFiles::OnDeleteNotify, this, [this](TMpegFile* item) {
    endRemoveRows();
    // The rows below moved up: their numbers changed.
    RowsRenumbered(item->Index(), rowCount() - 1);
  });
  // Qt's destination is the row before which the item is inserted, counted before removal.
  // Example: moving row 1 to 3 passes 4; moving row 3 to 1 passes 1.
  connect(list, &TMpegFiles::AboutToMove, this,
          [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); });
  connect(list, &TMpegFiles::OnMoveNotify, this, [this](int from, int to) {
    endMoveRows();
    RowsRenumbered(qMin(from, to), qMax(from, to));
  });
  connect(list, &TMpegFiles::AboutToClear, this, [this] { beginResetModel(); });
  connect(list, &TMpegFiles::OnClearNotify, this, [this] { endResetModel(); });
  connect(list, &TMpegFiles::OnUpdateNotify, this, [this] { RowsRenumbered(0, rowCount() - 1); });
  // A destroyed list resets the model, so views drop every row they hold.
  connect(list, &QObject::destroyed, this, [this] {
    beginResetModel();
    endResetModel();
  });
}

void TMpegItemModel::RowsRenumbered(int first, int last) {
  // Empty ranges are ignored. Example: an update on an empty list gives (0, -1).
  if (first < 0 || last < first) return;
  emit dataChanged(index(first, 0), index(last, ColCount - 1));
}

// Only top-level indices map to items; a row out of range yields null through Item.
TMpegFile* TMpegItemModel::ItemAt(const QModelIndex& index) const {
  if (!m_list || !index.isValid() || index.parent().isValid()) return nullptr;
  return m_list->Item(index.row());
}

// Example: 1000 gives "1000 bytes", 1001 gives "0.98 KB", 102400 gives "100.00 KB" and 102401
// gives "0.10 MB".
QString TMpegItemModel::SizeText(qint64 bytes) {
  if (bytes <= 1000) return QString::number(bytes) + QLatin1Char(' ') + Tr(QStringLiteral("bytes"));
  const double k = double(bytes) / 1024.0;
  if (k > 100)
    return QLocale().toString(k / 1024.0, 'f', 2) + QLatin1Char(' ') + Tr(QStringLiteral("MB"));
  return QLocale().toString(k, 'f', 2) + QLatin1Char(' ') + Tr(QStringLiteral("KB"));
}

// The model is flat: any index with a parent, or outside the rows and columns, is invalid.
QModelIndex TMpegItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColCount)
    return {};
  return createIndex(row, column);
}

QModelIndex TMpegItemModel::parent(const QModelIndex&) const { return {}; }

int TMpegItemModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !m_list) return 0;
  return m_list->Count();
}

int TMpegItemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColCount;
}

// Display and tooltip share one text per column. The check state shows whether the item is a
// sequence, and ItemRole hands out the item pointer itself.
QVariant TMpegItemModel::data(const QModelIndex& index, int role) const {
  const TMpegFile* item = ItemAt(index);
  if (!item) return {};
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      switch (column) {
        case ColName: return item->FileName();
        case ColPos:
          return QStringLiteral("     ") + item->ItemNumberText() + QStringLiteral("     ");
        case ColSize: return SizeText(item->RealFileSize());
        case ColMpegInformation:
          if (item->Analysed()) return item->ListDescription();
          return QStringLiteral("      ") + Tr(QStringLiteral("Not Available")) +
                 QStringLiteral("      ");
        case ColLastModified: return item->DateText() + QLatin1Char(' ') + item->TimeText();
        case ColPath: return item->Folder();
        default: return {};
      }
    case Qt::TextAlignmentRole:
      switch (column) {
        case ColPos:
        case ColLastModified: return int(Qt::AlignCenter);
        case ColSize: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
      }
    case Qt::CheckStateRole:
      if (column == ColName) return item->IsSequence() ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::DecorationRole:
      // The type comes from the extension alone and its icon is looked up once: a repaint
      // of a long list must not read every file nor search the icon theme for every row.
      if (column == ColName && m_iconSource) {
        // The cache is keyed by icon name, so every file of one type shares one icon from
        // m_iconSource.
        const QString name = QMimeDatabase()
                                 .mimeTypeForFile(item->FullPath(), QMimeDatabase::MatchExtension)
                                 .iconName();
        auto it = m_icons.constFind(name);
        if (it == m_icons.constEnd()) it = m_icons.insert(name, m_iconSource(name));
        return *it;
      }
      return {};
    case ItemRole: return QVariant::fromValue(const_cast<TMpegFile*>(item));
    default: return {};
  }
}

QVariant TMpegItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) {
    switch (section) {
      case ColPos:
      case ColLastModified: return int(Qt::AlignCenter);
      case ColSize: return int(Qt::AlignRight | Qt::AlignVCenter);
      default: return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
  }
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case ColName: return Tr(QStringLiteral("Name"));
    case ColPos: return Tr(QStringLiteral("Pos"));
    case ColSize: return Tr(QStringLiteral("Size"));
    case ColMpegInformation: return Tr(QStringLiteral("Mpeg Information"));
    case ColLastModified: return Tr(QStringLiteral("Last Modified"));
    case ColPath: return Tr(QStringLiteral("Path"));
    default: return {};
  }
}

Qt::ItemFlags TMpegItemModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the empty area of the view, and only there can something be
  // dropped; rows take drags but not drops.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  // The check mark shows the kind; it is not the user's to change.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
         Qt::ItemNeverHasChildren;
}

Qt::DropActions TMpegItemModel::supportedDragActions() const { return Qt::MoveAction; }

Qt::DropActions TMpegItemModel::supportedDropActions() const {
  return Qt::MoveAction | Qt::CopyAction;
}

QStringList TMpegItemModel::mimeTypes() const {
  return {RowsMimeType, QStringLiteral("text/uri-list")};
}

QMimeData* TMpegItemModel::mimeData(const QModelIndexList& indexes) const {
  // A selected row brings one index per column, so each row is kept once, in ascending order.
  QList<int> rows;
  for (const QModelIndex& index : indexes)
    if (ItemAt(index) && !rows.contains(index.row())) rows << index.row();
  // Returning null means nothing is dragged when no index maps to an item.
  if (rows.isEmpty()) return nullptr;
  std::sort(rows.begin(), rows.end());
  QByteArray encoded;
  QDataStream stream(&encoded, QIODevice::WriteOnly);
  stream << rows;
  auto* mime = new QMimeData;
  mime->setData(RowsMimeType, encoded);
  return mime;
}

bool TMpegItemModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                     const QModelIndex&) const {
  if (!m_list || !data) return false;
  // Rows dragged inside the view can only be moved, never copied.
  if (data->hasFormat(RowsMimeType)) return action == Qt::MoveAction;
  // Files are copied in, never moved: a move would let the source delete them. A drop is
  // taken when it brings at least one MPEG file (the others are named when it lands).
  if (data->hasUrls()) {
    if (action == Qt::MoveAction || !m_list->AcceptFiles()) return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
      return url.isLocalFile() && MpegTexts::IsMpegExtension(url.toLocalFile());
    });
  }
  return false;
}

// insertRow counts rows before the item is taken out, so a row after `from` loses one. Example: 5
// rows, from 1: insertRow 4 gives 3, and -1 or 6 becomes 5 and gives 4.
int TMpegItemModel::MoveTarget(int from, int insertRow) const {
  const int count = rowCount();
  if (insertRow < 0 || insertRow > count) insertRow = count;
  const int to = insertRow > from ? insertRow - 1 : insertRow;
  return qBound(0, to, count - 1);
}

bool TMpegItemModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                  const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, 0, parent)) return false;
  // Dropping onto a row places the item there; between rows, before `row`; elsewhere, last.
  const int insertRow = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());

  // The rows drop and the file drop are told apart by format; canDropMimeData already refused
  // every other kind.
  if (data->hasFormat(RowsMimeType)) {
    QList<int> rows;
    QDataStream stream(data->data(RowsMimeType));
    stream >> rows;
    // One row at a time (the list view selects one row at most).
    if (rows.size() != 1 || !m_list->Item(rows.front())) return false;
    // The list moves the item itself, and its signals update the model.
    const int from = rows.front();
    m_list->Move(from, MoveTarget(from, insertRow));
    // The move is done: the view must not remove the source row.
    return false;
  }

  // Non-local URLs are dropped. The other files are passed on unchecked, and only their count is
  // checked.
  QStringList names;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) names << url.toLocalFile();
  if (names.isEmpty()) return false;
  // Paths are sorted, so a drop of files adds them in name order whatever order the source used.
  std::sort(names.begin(), names.end());
  m_list->RequestAdd(names);
  return true;
}

// Only one top-level row can move, and the destination follows the same rule as a drop between
// rows.
bool TMpegItemModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                              const QModelIndex& destinationParent, int destinationChild) {
  if (!m_list || sourceParent.isValid() || destinationParent.isValid() || count != 1 ||
      !m_list->Item(sourceRow))
    return false;
  const int to = MoveTarget(sourceRow, destinationChild);
  // Example: destinationChild equal to sourceRow + 1 maps back to sourceRow, so nothing moves and
  // false is returned.
  if (to == sourceRow) return false;
  m_list->Move(sourceRow, to);
  return true;
}
