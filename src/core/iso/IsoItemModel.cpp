/*
 * Shows the disc's file tree to Qt views as an item model with a single top row (the root) and
 * fixed columns. Each index carries a TIsoTreeNode pointer, and index, parent and IndexOf convert
 * between nodes and rows through the node's parent. The tree's signals drive the begin and end
 * notifications for inserts, removals and layout changes, and after each change the size columns
 * of every ancestor are refreshed. During a scan those refreshes are collected in a set and sent
 * when the scan stops or a removal begins. Edits, check boxes and URL drops are passed on to the
 * tree, and TreeEdited is emitted when one of them changes it.
 */
#include "iso/IsoItemModel.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QUrl>
#include <utility>

#include "base/Translate.h"

TIsoItemModel::TIsoItemModel(TIsoTree& tree, QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree) {
  connect(&m_tree, &TIsoTree::NodeAboutToBeInserted, this, [this](TIsoTreeNode* target, int row) {
    // NodeInserted calls endInsertRows to close this, so the two signals must arrive in pairs; a
    // null target means a top-level row, which is the root.
    beginInsertRows(target ? IndexOf(target) : QModelIndex(), row, row);
  });
  connect(&m_tree, &TIsoTree::NodeInserted, this, [this](TIsoTreeNode* node) {
    endInsertRows();
    // Once the row exists, the folders above it have their sums refreshed.
    AncestorsChanged(node);
  });
  connect(&m_tree, &TIsoTree::OnScanStart, this, [this] { m_scanning = true; });
  connect(&m_tree, &TIsoTree::OnScanStop, this, [this] {
    m_scanning = false;
    FlushScannedFolders();
  });
  connect(&m_tree, &TIsoTree::NodeAboutToBeRemoved, this, [this](TIsoTreeNode* node) {
    // Pending refreshes are sent first, because the set holds raw node pointers and the node about
    // to go may be one of them.
    FlushScannedFolders();
    const QModelIndex at = IndexOf(node);
    beginRemoveRows(at.parent(), at.row(), at.row());
  });
  connect(&m_tree, &TIsoTree::NodeRemoved, this, [this] {
    endRemoveRows();
    // The sums of every folder may have changed.
    if (TIsoTreeNode* root = m_tree.RootNode()) {
      const QModelIndex at = IndexOf(root);
      emit dataChanged(at.siblingAtColumn(ColSize), at.siblingAtColumn(ColSizeOnCd));
    }
  });
  connect(&m_tree, &TIsoTree::ChildrenAboutToBeReordered, this, [this](TIsoTreeNode* folder) {
    const QModelIndex parentIndex = IndexOf(folder);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)},
                                QAbstractItemModel::VerticalSortHint);
    // Before the tree reorders, the persistent indexes and the node behind each one are recorded,
    // so afterwards every index can be moved to its node's new row.
    m_reorderIndexes = persistentIndexList();
    m_reorderNodes.clear();
    for (const QModelIndex& index : std::as_const(m_reorderIndexes))
      m_reorderNodes << NodeOf(index);
  });
  connect(&m_tree, &TIsoTree::ChildrenReordered, this, [this](TIsoTreeNode* folder) {
    QModelIndexList moved;
    for (int i = 0; i < m_reorderIndexes.size(); ++i)
      moved << IndexOf(m_reorderNodes[i], m_reorderIndexes[i].column());
    changePersistentIndexList(m_reorderIndexes, moved);
    m_reorderIndexes.clear();
    m_reorderNodes.clear();
    emit layoutChanged({QPersistentModelIndex(IndexOf(folder))},
                       QAbstractItemModel::VerticalSortHint);
  });
  connect(&m_tree, &TIsoTree::NodeChanged, this, [this](TIsoTreeNode* node) {
    const QModelIndex at = IndexOf(node);
    // Every column of the changed row is refreshed, then the sums of its ancestors.
    if (at.isValid()) emit dataChanged(at, at.siblingAtColumn(ColumnCount - 1));
    AncestorsChanged(node);
  });
}

void TIsoItemModel::AncestorsChanged(const TIsoTreeNode* node) {
  // During a scan, ancestors are only collected, and the walk stops at the first folder already in
  // the set because the folders above it were marked then. For example, after /A/B/f1 has marked
  // B, A and the root, adding /A/B/f2 stops at B straight away.
  if (m_scanning) {
    for (const TIsoTreeNode* up = node ? node->Parent() : nullptr; up; up = up->Parent())
      if (!m_scannedFolders.contains(up))
        m_scannedFolders.insert(up);
      else
        break;  // its ancestors are marked already
    return;
  }
  // Outside a scan, every ancestor up to the root has its two size columns refreshed at once.
  for (const TIsoTreeNode* up = node ? node->Parent() : nullptr; up; up = up->Parent()) {
    const QModelIndex at = IndexOf(up);
    emit dataChanged(at.siblingAtColumn(ColSize), at.siblingAtColumn(ColSizeOnCd));
  }
}

void TIsoItemModel::FlushScannedFolders() {
  // exchange empties the member before the loop; folders that no longer have a valid index are
  // skipped.
  const QSet<const TIsoTreeNode*> folders = std::exchange(m_scannedFolders, {});
  for (const TIsoTreeNode* folder : folders) {
    const QModelIndex at = IndexOf(folder);
    if (at.isValid())
      emit dataChanged(at.siblingAtColumn(ColSize), at.siblingAtColumn(ColSizeOnCd));
  }
}

TIsoTreeNode* TIsoItemModel::NodeOf(const QModelIndex& index) const {
  // Indexes from another model are refused, so a foreign internal pointer is never cast to a node.
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<TIsoTreeNode*>(index.internalPointer());
}

QModelIndex TIsoItemModel::IndexOf(const TIsoTreeNode* node, int column) const {
  if (!node) return {};
  // A node without a parent is the root, at row 0; a node its parent does not list gives an
  // invalid index.
  const int row = node->Parent() ? node->Parent()->IndexOf(node) : 0;
  if (row < 0) return {};
  return createIndex(row, column, const_cast<TIsoTreeNode*>(node));
}

QModelIndex TIsoItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= ColumnCount) return {};
  if (!parent.isValid()) {
    TIsoTreeNode* root = m_tree.RootNode();
    // The top level has exactly one row, the root, and only when a root exists.
    return root && row == 0 ? createIndex(0, column, root) : QModelIndex();
  }
  // Only column 0 has children, which is what Qt tree views expect.
  if (parent.column() != 0) return {};
  const TIsoTreeNode* folder = NodeOf(parent);
  TIsoTreeNode* child = folder ? folder->Child(row) : nullptr;
  return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TIsoItemModel::parent(const QModelIndex& child) const {
  const TIsoTreeNode* node = NodeOf(child);
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TIsoItemModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return m_tree.RootNode() ? 1 : 0;
  if (parent.column() != 0) return 0;
  const TIsoTreeNode* node = NodeOf(parent);
  return node ? node->ChildCount() : 0;
}

int TIsoItemModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant TIsoItemModel::data(const QModelIndex& index, int role) const {
  const TIsoTreeNode* node = NodeOf(index);
  if (!node) return {};
  if (role == NodeRole)
    return QVariant::fromValue(static_cast<void*>(const_cast<TIsoTreeNode*>(node)));
  const int column = index.column();
  // The mixed-mode box is offered only where it may be ticked (or already is).
  if (role == Qt::CheckStateRole && column == ColMixed && !node->IsFolder() &&
      (node->MixedMode() || (!node->BuiltIn() && TIsoFileData::MixedModeAllowed(node->Size()))))
    return node->MixedMode() ? Qt::Checked : Qt::Unchecked;
  // Editing starts from the long name, while the displayed text is the ISO name.
  if (role == Qt::EditRole && column == ColText) return node->Name();
  if (role == Qt::ToolTipRole && column == ColText)
    return node->IsRoot() ? node->Text() : node->IsoTreePath();
  if (role == Qt::TextAlignmentRole && (column == ColSize || column == ColSizeOnCd))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case ColText: return node->Text();
    case ColName: return node->Name();
    case ColSize:
      // Folders show the on-CD size summed over their subtree and files show their own; the next
      // column gives the rounded size as a plain byte count in C-locale digits.
      return CdTreeExtra::SizeText(node->IsFolder() ? node->SubTreeSizeOnCd() : node->SizeOnCd());
    case ColSizeOnCd: {
      const qint64 bytes = node->IsFolder() ? node->SubTreeSizeRounded() : node->SizeRounded();
      return QLocale::c().toString(bytes) + QLatin1Char(' ') + Tr(QStringLiteral("bytes"));
    }
    // The mixed-mode column has no text, only the check state given above.
    case ColMixed: return {};
    case ColEditable: return node->BuiltIn() ? Tr(QStringLiteral("No")) : Tr(QStringLiteral("Yes"));
    case ColLastModified:
      return node->LastModified().isValid()
                 ? QLocale().toString(node->LastModified().toLocalTime(), QLocale::ShortFormat)
                 : QString();
    case ColOrigin: return node->Origin();
    case ColIsoTreePath: return node->IsoTreePath();
    default: return {};
  }
}

bool TIsoItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TIsoTreeNode* node = NodeOf(index);
  // Every edit is checked against flags first, so built-in nodes, the root's name and files whose
  // size rules out mixed mode cannot be changed through the model.
  if (!node || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  bool changed = false;
  if (index.column() == ColText && role == Qt::EditRole)
    changed = m_tree.Rename(node, value.toString());
  else if (index.column() == ColMixed && role == Qt::CheckStateRole)
    changed = m_tree.SetMixedMode(node, value.toInt() == Qt::Checked);
  // TreeEdited fires only when the tree reports that the rename or the mixed-mode change took
  // effect.
  if (changed) emit TreeEdited();
  return changed;
}

Qt::ItemFlags TIsoItemModel::flags(const QModelIndex& index) const {
  const TIsoTreeNode* node = NodeOf(index);
  // An invalid index (the empty area of the view) still accepts drops; canDropMimeData then maps
  // it to a folder through NearestFolder.
  if (!node) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only folders that the tree does not protect accept drops.
  if (node->IsFolder() && !m_tree.IsProtected(node)) f |= Qt::ItemIsDropEnabled;
  if (index.column() == ColText && !node->IsRoot() && !node->BuiltIn()) f |= Qt::ItemIsEditable;
  if (index.column() == ColMixed && !node->IsFolder() && !node->BuiltIn() &&
      TIsoFileData::MixedModeAllowed(node->Size()))
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TIsoItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case ColText: return Tr(QStringLiteral("IsoName"));
    case ColName: return Tr(QStringLiteral("Name"));
    case ColSize: return Tr(QStringLiteral("Size"));
    case ColSizeOnCd: return Tr(QStringLiteral("Size")) + QStringLiteral(" (CD)");
    case ColMixed: return Tr(QStringLiteral("Mixed Mode"));
    case ColEditable: return Tr(QStringLiteral("Editable"));
    case ColLastModified: return Tr(QStringLiteral("Last Modified"));
    case ColOrigin: return Tr(QStringLiteral("Origin"));
    case ColIsoTreePath: return Tr(QStringLiteral("IsoTreePath"));
    default: return {};
  }
}

QStringList TIsoItemModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

Qt::DropActions TIsoItemModel::supportedDropActions() const {
  return Qt::CopyAction | Qt::LinkAction | Qt::MoveAction;
}

bool TIsoItemModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex& parent) const {
  if (!data || !data->hasUrls()) return false;
  // The drop goes to the nearest folder of the target node, and a protected folder refuses it.
  const TIsoTreeNode* target = m_tree.NearestFolder(NodeOf(parent));
  return target && !m_tree.IsProtected(target);
}

bool TIsoItemModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  TIsoTreeNode* target = m_tree.NearestFolder(NodeOf(parent));
  // Dropped names are taken in order, each at most 255 characters long.
  QStringList paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && url.toLocalFile().size() <= 255) paths << url.toLocalFile();
  // Sorting makes the paths go in one fixed order, whatever order the drop listed them in.
  paths.sort();
  bool added = false;
  for (const QString& path : std::as_const(paths)) {
    // A stop request ends the loop, but only once something has been added.
    if (m_tree.ScanStop && added) break;
    const int before = m_tree.NodeCount();
    if (QFileInfo(path).isDir())
      m_tree.AddFolder(target, path, false, false);
    else
      m_tree.AddFile(target, path, false, false, false);
    // A change is detected by comparing the tree's node count before and after, so a path the tree
    // declines leaves added as it was.
    added = added || m_tree.NodeCount() != before;
  }
  if (added) emit TreeEdited();
  return added;
}
