#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "iso/CdTreeExtra.h"
#include "iso/IsoTreeNode.h"

struct TIsoFolderListing;

// The disc's ISO 9660 file system as a tree whose root is the disc: the user's own files and
// folders, and, as built-in nodes the user cannot change, the folders and files the image
// builder generates itself, so that the whole disc shows and the sizes add up.
//
// This is the model behind the ISO files page: it names nodes by the ISO rules of its mode,
// keeps sizes and totals, applies the insertion rules (special folders, duplicates, conflicts,
// depth and path length limits) and asks the user through the user interface when an add is
// refused. It never opens a window itself.
//
// Every add takes a target (replaced by its nearest folder), a force flag (ignore the
// protection of built-in targets) and a built-in flag (mark the new node as generated).
class TIsoTree : public QObject {
  Q_OBJECT

 public:
  // Deepest folder level a folder may be inserted below, and a file.
  static constexpr int MaxFolderTargetDepth = 8;
  static constexpr int MaxFileTargetDepth = 9;
  // ISO tree paths must stay shorter than this.
  static constexpr int MaxIsoPathLength = 256;
  // Adding stops once the files would reach this many bytes.
  static constexpr qint64 MaxTotalBytes = 1000000001;
  static constexpr int MaxTitleLength = 32;

  explicit TIsoTree(QObject* parent = nullptr);
  ~TIsoTree() override;

  // --- Properties.
  // Text of the root node ("CDROM" by default); cut to 32 characters.
  const QString& Title() const { return m_title; }
  void SetTitle(const QString& title);
  // True: the tree is cleared and gets a fresh root. False: the tree is cleared when it holds
  // at most one node.
  bool HasCdromRoot() const { return m_hasCdromRoot; }
  void SetHasCdromRoot(bool has);
  TFileSystem TreeIsoMode() const { return m_mode; }
  // Existing nodes keep their names.
  void SetTreeIsoMode(TFileSystem mode) { m_mode = mode; }

  // Patterns of the files a folder scan adds, separated by ";".
  QString ScanFilesFilter = QStringLiteral("*.*");
  bool ScanSubFolder = true;
  bool ScanRecycled = false;  // kept, not consulted
  int ScanPenetrationMax = 8;
  bool FileDroppedAutoAdd = true;
  // Refuse a second node with the same text in one folder.
  bool NoDuplicates = true;
  // Kept for the page; Linux paths have no network form.
  bool NoNetworkFiles = true;
  // Set to end a running add.
  bool ScanStop = false;
  // Called about every 40 ms while a folder scan runs, so that a window keeps painting and
  // shows the sizes growing. It must not change the tree.
  std::function<void()> ScanYield;
  // The disc is an SVCD.
  bool SvcdLayout = false;
  // The disc is VCD 2.0 or SVCD: the user may add files into EXT.
  bool ExtOpen = false;
  // 2: the alternative image builder, which accepts any character in paths.
  int ImagerVariant = 0;
  // The image builder found opens only source paths of characters up to code 127 (the 0.7
  // tools; the 2.0 tools open any name). Process-wide, set by the start-up discovery.
  inline static bool PlainSourcePathsOnly = false;
  // Conflicts collected while adding; the page shows and clears them.
  QStringList Conflicts;
  // What an add left out, each with the reason (entries that are neither files nor folders,
  // links that lead nowhere or back to a folder that holds them); the page shows and clears
  // them.
  QStringList Skipped;

  // Where a folder entry leads: its device and inode.
  struct TFolderId {
    quint64 Device = 0;
    quint64 Inode = 0;
    bool operator==(const TFolderId& other) const = default;
  };

  // --- Nodes.
  // None when the tree has no root.
  TIsoTreeNode* RootNode() const;
  int NodeCount() const { return m_nodeCount; }
  // The node when it is a folder, else the nearest folder above it; the root for none.
  TIsoTreeNode* NearestFolder(TIsoTreeNode* node) const;
  // The first child whose text equals `name` ignoring case and that is not being deleted;
  // with no parent, the top level (the root) is searched.
  TIsoTreeNode* FindChild(const TIsoTreeNode* parent, const QString& name) const;
  // Built-in nodes are protected, except EXT while it is open to the user's files.
  bool IsProtected(const TIsoTreeNode* node) const;

  // --- Totals of every node: bytes on the disc, bytes in whole blocks, sectors.
  qint64 SizeReal() const { return m_sizeReal; }
  qint64 SizeCd() const { return m_sizeCd; }
  qint64 SizeSectors() const { return m_sizeSectors; }

  // --- Adding. Each returns the node added, the existing node that stands for it, or none.
  TIsoTreeNode* AddFiles(TIsoTreeNode* target, const QStringList& paths, bool force, bool builtIn);
  TIsoTreeNode* AddFile(TIsoTreeNode* target, const QString& path, bool mixed, bool force,
                        bool builtIn);
  // The folder itself with its content.
  TIsoTreeNode* AddFolder(TIsoTreeNode* target, const QString& folderPath, bool force,
                          bool builtIn);
  // The folder's content, without a node for the folder.
  TIsoTreeNode* AddFolderContent(TIsoTreeNode* target, const QString& folderPath, bool force,
                                 bool builtIn);
  TIsoTreeNode* AddVirtualFolder(TIsoTreeNode* target, const QString& name, bool force,
                                 bool builtIn);
  TIsoTreeNode* AddVirtualFile(TIsoTreeNode* target, const QString& name, bool force, bool builtIn,
                               qint64 size, const QString& origin);

  // --- Removing. A removal keeps every protected node (unless forced) and the folders that
  // still hold one; the root is never removed by DeleteSubtree.
  void DeleteSubtree(TIsoTreeNode* node, bool force);
  void DeleteChild(TIsoTreeNode* parent, const QString& name, bool force);
  // Removes every node, the root included.
  void Clear();

  // --- Changing.
  // Switches a user file to or from mixed mode. Mixed mode needs a positive multiple of 2336
  // bytes; otherwise the user is told and nothing changes. Returns whether it changed.
  bool SetMixedMode(TIsoTreeNode* node, bool mixed);
  void SetExpanded(TIsoTreeNode* node, bool expanded);
  // Gives a node the user added a new long name; its ISO name, text and the ISO paths below it
  // follow. Refused (the user is told, nothing changes) for the root, built-in nodes, empty
  // names, names that clash with a sibling after mapping, and ISO paths that grow too long.
  bool Rename(TIsoTreeNode* node, const QString& newName);
  // Folders first, then by text ignoring case in the locale's order.
  void SortChildren(TIsoTreeNode* node, bool recursive);

 signals:
  void OnScanStart();
  void OnScanStop();
  void OnFileAdded(TIsoTreeNode* node);
  void OnFolderAdded(TIsoTreeNode* node);
  void OnVirtualFileAdded(TIsoTreeNode* node);
  void OnVirtualFolderAdded(TIsoTreeNode* node);
  void OnSizeRealChanged(qint64 total);
  void OnSizeCdChanged(qint64 total);
  void OnTitleChanged(const QString& title);
  // For views: a node (the root included) was inserted; a node and its subtree are about to
  // go; the children of a node were reordered; a node's own values changed.
  // A node is about to be inserted at `row` under `parent` (none: the root).
  void NodeAboutToBeInserted(TIsoTreeNode* parent, int row);
  void NodeInserted(TIsoTreeNode* node);
  void NodeAboutToBeRemoved(TIsoTreeNode* node);
  void NodeRemoved();
  void ChildrenAboutToBeReordered(TIsoTreeNode* parent);
  void ChildrenReordered(TIsoTreeNode* parent);
  void NodeChanged(TIsoTreeNode* node);

 private:
  // The one place where nodes enter the tree.
  TIsoTreeNode* Insert(TIsoTreeNode* target, TIsoFileData data, bool force, bool builtIn);
  // Adds a folder's content, read beforehand, below its node.
  TIsoTreeNode* ScanFolder(TIsoTreeNode* node, const QString& folderPath,
                           const TIsoFolderListing& listing, int depth, bool force, bool builtIn);
  // An error box naming a file or folder that cannot be read; Abort ends the add.
  void RefuseUnreadable(const QString& path, const QString& reason);
  static QString NotAFileText(const QString& path, const QString& kind);
  TIsoTreeNode* AddFolderFrom(TIsoTreeNode* target, const QString& folderPath, bool force,
                              bool builtIn, bool contentOnly);
  bool PathAccepted(const QString& path);
  static bool IsSystemFolderPath(const QString& path);
  void RemoveNode(TIsoTreeNode* node);
  // Adds the differences to the totals and to the subtree sums of `from` and its ancestors.
  void AddToSums(TIsoTreeNode* from, qint64 sizeOnCd, qint64 sizeRounded, qint64 sectors);
  void ShowSpecialFolderBox(const QString& name) const;
  QString ConflictText(const TIsoTreeNode* existing, const QString& newSource) const;
  bool IsTopLevel(const TIsoTreeNode* node) const;
  void CountNodes(const TIsoTreeNode* node, int delta);
  void MaybeYield();
  // The ISO paths of a node's subtree below parentPath (set only with apply); false when one
  // would reach the length limit.
  static bool UpdatePaths(TIsoTreeNode* node, const QString& parentPath, bool apply);

  QString m_title = QStringLiteral("CDROM");
  bool m_hasCdromRoot = false;
  TFileSystem m_mode = TFileSystem::_IsoLevel1;
  QElapsedTimer m_scanClock;
  // The folders a running scan is inside, from the added one down.
  struct TScanStep {
    TFolderId Id;
    QString Path;
  };
  std::vector<TScanStep> m_scanChain;
  std::unique_ptr<TIsoTreeNode> m_root;
  int m_nodeCount = 0;
  qint64 m_sizeReal = 0;
  qint64 m_sizeCd = 0;
  qint64 m_sizeSectors = 0;
};
