/*
 * Builds a node's kept sizes from its data and answers where the node stands among its parent's
 * children and how deep it lies. The constructor starts each subtree sum at the node's own sizes,
 * so a new leaf already counts itself before any child is added.
 */
#include "iso/IsoTreeNode.h"

TIsoTreeNode::TIsoTreeNode(TIsoTreeNode* parent, const TIsoFileData& data)
    : m_parent(parent), m_data(data) {
  UpdateOwnSizes();
  m_subTreeSizeOnCd = m_sizeOnCd;
  m_subTreeSizeRounded = m_sizeRounded;
  m_subTreeSectors = m_sectors;
}

TIsoTreeNode::~TIsoTreeNode() = default;

TIsoTreeNode* TIsoTreeNode::Child(int i) const {
  if (i < 0 || i >= ChildCount()) return nullptr;
  return m_children[static_cast<size_t>(i)].get();
}

int TIsoTreeNode::IndexOf(const TIsoTreeNode* child) const {
  // Compares addresses only: a view may ask about a node that is gone.
  for (int i = 0; i < ChildCount(); ++i)
    if (m_children[static_cast<size_t>(i)].get() == child) return i;
  return -1;
}

int TIsoTreeNode::TreeSubLevel() const {
  int level = 0;
  // Counts the ancestors: a child of the root gets 1, its child 2.
  for (const TIsoTreeNode* n = m_parent; n; n = n->m_parent) ++level;
  return level;
}

void TIsoTreeNode::UpdateOwnSizes() {
  m_sectors = m_data.Sectors();
  m_sizeOnCd = m_data.SizeOnCd();
  m_sizeRounded = m_data.SizeRounded();
}
