#pragma once

#include <QMultiHash>
#include <memory>
#include <vector>

#include "iso/IsoFileData.h"

class TIsoTree;

// One node of the disc's file tree: the described fields, kept sizes, the sums over its
// subtree, and its children in display order. Nodes are created, changed and destroyed by
// their TIsoTree only, which keeps the sizes and totals consistent.
class TIsoTreeNode {
 public:
  TIsoTreeNode(const TIsoTreeNode&) = delete;
  TIsoTreeNode& operator=(const TIsoTreeNode&) = delete;
  ~TIsoTreeNode();

  TIsoTreeNode* Parent() const { return m_parent; }
  int ChildCount() const { return static_cast<int>(m_children.size()); }
  // None when out of range.
  TIsoTreeNode* Child(int i) const;
  int IndexOf(const TIsoTreeNode* child) const;
  // Depth in the tree; the root is 0.
  int TreeSubLevel() const;
  bool IsRoot() const { return m_parent == nullptr; }

  const TIsoFileData& Data() const { return m_data; }
  qint64 Size() const { return m_data.Size; }
  bool MixedMode() const { return m_data.MixedMode; }
  bool BuiltIn() const { return m_data.BuiltIn; }
  bool IsFolder() const { return m_data.IsFolder; }
  const QString& Text() const { return m_data.Text; }
  const QString& Origin() const { return m_data.Origin; }
  const QString& Name() const { return m_data.Name; }
  const QString& IsoName() const { return m_data.IsoName; }
  const QDateTime& LastModified() const { return m_data.LastModified; }
  bool Virtual() const { return m_data.Virtual; }
  const QString& IsoTreePath() const { return m_data.IsoTreePath; }
  int IsoLength() const { return m_data.IsoLength; }

  qint64 Sectors() const { return m_sectors; }
  qint64 SizeOnCd() const { return m_sizeOnCd; }
  qint64 SizeRounded() const { return m_sizeRounded; }
  qint64 SubTreeSizeOnCd() const { return m_subTreeSizeOnCd; }
  qint64 SubTreeSizeRounded() const { return m_subTreeSizeRounded; }
  qint64 SubTreeSectors() const { return m_subTreeSectors; }

  // Shown expanded in the tree (generated folders are collapsed).
  bool Expanded() const { return m_expanded; }
  // Being removed: searches no longer find it.
  bool Deleting() const { return m_deleting; }

 private:
  friend class TIsoTree;
  TIsoTreeNode(TIsoTreeNode* parent, const TIsoFileData& data);
  // Sectors, SizeOnCd and SizeRounded from Size and MixedMode.
  void UpdateOwnSizes();

  TIsoTreeNode* m_parent;
  TIsoFileData m_data;
  std::vector<std::unique_ptr<TIsoTreeNode>> m_children;
  // The children by upper-case text: a folder of thousands of files is searched at every add.
  QMultiHash<QString, TIsoTreeNode*> m_childIndex;
  qint64 m_sectors = 0;
  qint64 m_sizeOnCd = 0;
  qint64 m_sizeRounded = 0;
  qint64 m_subTreeSizeOnCd = 0;
  qint64 m_subTreeSizeRounded = 0;
  qint64 m_subTreeSectors = 0;
  bool m_expanded = false;
  bool m_deleting = false;
};
