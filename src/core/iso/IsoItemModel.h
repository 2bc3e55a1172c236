#pragma once

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QSet>

#include "iso/IsoTree.h"

// The disc's file tree as an item model for the ISO files page: one row per node under its
// folder, the root (the disc) as the only top-level row. The model follows the tree's own
// notifications; adds, removals and mixed-mode changes go through the tree, which keeps the
// sizes and the insertion rules.
//
// Editable: the name of a node the user added (a rename through TIsoTree::Rename) and the
// mixed-mode check of a user file whose size allows it. Drops of files and folders (URI
// lists) add them into the folder dropped on unless that folder is protected.
class TIsoItemModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column {
    ColText,
    ColName,
    ColSize,
    ColSizeOnCd,
    ColMixed,
    ColEditable,
    ColLastModified,
    ColOrigin,
    ColIsoTreePath,
    ColumnCount
  };
  // The node behind an index, for views and tests.
  static constexpr int NodeRole = Qt::UserRole + 1;

  explicit TIsoItemModel(TIsoTree& tree, QObject* parent = nullptr);

  TIsoTree& Tree() const { return m_tree; }
  TIsoTreeNode* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const TIsoTreeNode* node, int column = 0) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 signals:
  // The user changed the tree through the model (a rename, a mixed-mode switch, a drop).
  void TreeEdited();

 private:
  void AncestorsChanged(const TIsoTreeNode* node);
  // The folders whose sums a running scan changed are told to views once, at its end: a
  // view measures every changed row, and a scan of thousands of files would measure each
  // folder thousands of times.
  void FlushScannedFolders();
  TIsoTree& m_tree;
  // While the tree reorders a folder: the persistent indexes and their nodes.
  QModelIndexList m_reorderIndexes;
  QList<TIsoTreeNode*> m_reorderNodes;
  bool m_scanning = false;
  QSet<const TIsoTreeNode*> m_scannedFolders;
};
