/*
 * Builds and keeps the disc's file tree: files, folders and virtual entries are added under a
 * target folder, whole folders are scanned from disk, and nodes are removed, renamed, re-sorted or
 * switched to mixed mode. Each add goes through NearestFolder, the path and protection checks and,
 * for folders, ListFolder and ScanFolder, and ends in Insert, which keeps the rules for names,
 * duplicates, size and depth and then AddToSums. Every structural change is bracketed by an
 * about-to and a done signal so a model can follow the tree. ScanStop is shared by all adds: a
 * user's Abort or the size cap sets it, and loops stop on it. Skipped and Conflicts collect
 * message texts rather than showing them.
 */
#include "iso/IsoTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/FileNameText.h"
#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "platform/FreeSpace.h"

// One entry of a folder as a scan needs it.
struct TIsoFolderEntry {
  // File is also kept for an entry that exists but cannot be read; Other marks anything with no
  // content to write, including a broken link.
  enum TKind { File, Folder, Other };
  QString Name;
  // Built in ListFolder as the folder's absolute path with a trailing slash plus Name.
  QString Path;  // absolute
  qint64 Size = 0;
  // Taken from the stat's modification time to the millisecond.
  QDateTime Modified;  // UTC; shown in local time
  TKind Kind = File;
  // Other: what the entry is (a named pipe, a device...).
  QString OtherKind;
  // A file or folder that cannot be read: the system's reason.
  QString Unreadable;
  // Folders: where the entry leads, to find loops.
  TIsoTree::TFolderId Id;
};

// A folder's entries: its sub-folders and its other entries (files, and whatever else a
// directory listing with hidden and system entries shows), each in name order, with symbolic
// links followed; or why the folder cannot be read.
struct TIsoFolderListing {
  // Folders holds only entries whose followed stat is a directory; Files holds regular files,
  // Other entries and unreadable entries.
  std::vector<TIsoFolderEntry> Folders;
  std::vector<TIsoFolderEntry> Files;
  // When set, ListFolder has cleared both lists: the caller gets only the reason.
  QString Unreadable;
};

namespace {

// Wraps paths in every message this file builds.
const QChar Quote = QLatin1Char('"');

// The C library's error text, decoded with the local 8-bit codec.
QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What an entry that is neither a regular file nor a folder is, for the message that leaves it
// out.
QString OtherKindText(mode_t mode) {
  if (S_ISFIFO(mode)) return Tr(QStringLiteral("a named pipe (FIFO)"));
  if (S_ISCHR(mode)) return Tr(QStringLiteral("a character device"));
  if (S_ISBLK(mode)) return Tr(QStringLiteral("a block device"));
  if (S_ISSOCK(mode)) return Tr(QStringLiteral("a socket"));
  // Fallback for any mode the four tests above do not match.
  return Tr(QStringLiteral("a special file"));
}

// Whether the image builder will be able to read a file or list a folder: the file or folder
// is opened as it will be (a permission test would be answered for the real user, not for
// this process). An empty text when it can.
QString OpenFailure(int dirFd, const char* name, bool folder) {
  // Read-only and close-on-exec; O_DIRECTORY makes the open fail unless the entry really is a
  // folder.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
  const int fd = ::openat(dirFd, name, flags);
  // errno is read at once, before any other call can overwrite it.
  if (fd < 0) return SystemReason(errno);
  ::close(fd);
  return {};
}

// Device and inode identify a folder whatever path reaches it, so two links to one folder give
// equal ids.
TIsoTree::TFolderId IdOf(const struct stat& st) {
  return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

// One read of the folder and one stat per entry: a scan of a folder of thousands of files reads
// its folder once, not once per kind and again per attribute.
TIsoFolderListing ListFolder(const QString& folderPath) {
  TIsoFolderListing listing;
  // An absolute base ending in '/' lets each entry's Path be base plus name with no further
  // joining.
  QString base = QDir(folderPath).absolutePath();
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  // A folder that cannot be opened gives no entries, only the system's reason.
  DIR* dir = ::opendir(QFile::encodeName(base).constData());
  if (!dir) {
    listing.Unreadable = SystemReason(errno);
    return listing;
  }
  // The open folder's descriptor is used with fstatat and openat, so each entry is looked up
  // relative to it rather than by rebuilding its full path.
  const int fd = ::dirfd(dir);
  while (true) {
    // readdir returns null both at the end and on an error; only a non-zero errno tells them
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) listing.Unreadable = SystemReason(errno);
      break;
    }
    const char* raw = entry->d_name;
    // Skips "." and "..".
    if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) continue;
    TIsoFolderEntry e;
    e.Name = QFile::decodeName(raw);
    e.Path = base + e.Name;
    struct stat st {};
    // Flags 0 follows symbolic links, so a link to a folder is listed as a folder and a link to a
    // file carries the target's size.
    if (::fstatat(fd, raw, &st, 0) != 0) {
      const int error = errno;
      struct stat link {};
      // When the link itself cannot be stat'd either, the entry is not there to report.
      if (::fstatat(fd, raw, &link, AT_SYMLINK_NOFOLLOW) != 0) {
        // A folder that can be listed but not searched shows no entry's details.
        if (errno == EACCES) {
          listing.Unreadable = SystemReason(errno);
          break;
        }
        // Any other error means the entry vanished between readdir and stat; it is skipped.
        continue;  // gone meanwhile
      }
      // A link that leads nowhere has nothing to write, and the image build would stop on it;
      // one that leads where this user may not go cannot be read.
      if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
        e.Kind = TIsoFolderEntry::Other;
        e.OtherKind = Tr(QStringLiteral("a link that leads nowhere"));
      } else {
        e.Unreadable = SystemReason(error);
      }
      listing.Files.push_back(std::move(e));
      continue;
    }
    // Seconds times 1000 plus nanoseconds over a million: tv_sec 2 with tv_nsec 750000000 gives
    // 2750 ms.
    e.Modified = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
    if (S_ISDIR(st.st_mode)) {
      e.Kind = TIsoFolderEntry::Folder;
      // Only folders get an id, since only they can lead into a loop.
      e.Id = IdOf(st);
      // The folder stays listed with its reason, so ScanFolder can refuse it with a message rather
      // than drop it silently.
      e.Unreadable = OpenFailure(fd, raw, true);
      listing.Folders.push_back(std::move(e));
    } else if (S_ISREG(st.st_mode)) {
      e.Size = static_cast<qint64>(st.st_size);
      e.Unreadable = OpenFailure(fd, raw, false);
      listing.Files.push_back(std::move(e));
    } else {
      e.Kind = TIsoFolderEntry::Other;
      e.OtherKind = OtherKindText(st.st_mode);
      listing.Files.push_back(std::move(e));
    }
  }
  ::closedir(dir);
  // A listing broken partway is not used at all, so a folder is never added half read.
  if (!listing.Unreadable.isEmpty()) {
    listing.Folders.clear();
    listing.Files.clear();
    return listing;
  }
  // Plain QString comparison by code unit, so case matters ("B" comes before "a"); SortChildren
  // later orders the nodes with a collator.
  const auto byName = [](const TIsoFolderEntry& a, const TIsoFolderEntry& b) {
    return a.Name < b.Name;
  };
  std::sort(listing.Folders.begin(), listing.Folders.end(), byName);
  std::sort(listing.Files.begin(), listing.Files.end(), byName);
  return listing;
}

// The caller passes the name already upper-cased; the match is exact.
bool IsReservedTopName(const QString& upper) {
  static const QStringList names{QStringLiteral("VCD"),     QStringLiteral("SVCD"),
                                 QStringLiteral("MPEGAV"),  QStringLiteral("MPEG2"),
                                 QStringLiteral("SEGMENT"), QStringLiteral("CDI")};
  return names.contains(upper);
}

// Folders a drive's system keeps at its top; never added to a disc.
const char* const SystemFolders[] = {"System Volume Information", "Recycled", "Recycler",
                                     "Incinerate"};

// "*.*" means every file where the patterns come from; on Linux it would miss the names
// without a point.
QStringList FilePatterns(const QString& filter) {
  // Splits on ';', trims each part and drops empty ones: "*.mpg; *.*;" gives "*.mpg" and "*".
  QStringList patterns;
  for (QString pattern : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    pattern = pattern.trimmed();
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    if (!pattern.isEmpty()) patterns << pattern;
  }
  return patterns;
}

// Strips every trailing slash but keeps a lone "/": "/a//" gives "/a", "/" stays "/".
QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

}  // namespace

TIsoTree::TIsoTree(QObject* parent) : QObject(parent) {}

TIsoTree::~TIsoTree() = default;

// The root's Text and Name follow the cut title; NodeChanged goes out only when a root exists,
// OnTitleChanged always.
void TIsoTree::SetTitle(const QString& title) {
  m_title = title.left(MaxTitleLength);
  if (m_root) {
    m_root->m_data.Text = m_title;
    m_root->m_data.Name = m_title;
    emit NodeChanged(m_root.get());
  }
  emit OnTitleChanged(m_title);
}

// Turning the root off clears the tree only if it holds at most the root, so added content is
// kept; turning it on always clears and builds a fresh root.
void TIsoTree::SetHasCdromRoot(bool has) {
  m_hasCdromRoot = has;
  if (!has) {
    if (m_nodeCount <= 1) Clear();
    return;
  }
  Clear();
  TIsoFileData data;
  data.IsFolder = true;
  data.Virtual = true;
  data.Text = m_title;
  data.Name = m_title;
  data.LastModified = QDateTime::currentDateTime();
  // Announced before the reset with a null parent and row 0, so a model can open a top-level
  // insertion before the root exists.
  emit NodeAboutToBeInserted(nullptr, 0);
  m_root.reset(new TIsoTreeNode(nullptr, data));
  m_root->m_expanded = true;
  m_nodeCount = 1;
  emit NodeInserted(m_root.get());
}

// While the root is switched off this gives null even if m_root still holds a tree.
TIsoTreeNode* TIsoTree::RootNode() const { return m_hasCdromRoot ? m_root.get() : nullptr; }

// Null gives the root; a file gives its nearest folder ancestor; a node with no folder above it
// falls back to the root as well.
TIsoTreeNode* TIsoTree::NearestFolder(TIsoTreeNode* node) const {
  if (!node) return RootNode();
  while (node && !node->IsFolder()) node = node->Parent();
  return node ? node : RootNode();
}

TIsoTreeNode* TIsoTree::FindChild(const TIsoTreeNode* parent, const QString& name) const {
  // Names compare without case: the index is keyed by upper-cased Text.
  const QString upper = name.toUpper();
  if (!parent) {
    TIsoTreeNode* root = m_root.get();
    // With no parent, the only candidate is the root itself.
    return root && !root->Deleting() && root->Text().toUpper() == upper ? root : nullptr;
  }
  // Several children may share a name (when duplicates are allowed): the first shown wins.
  TIsoTreeNode* found = nullptr;
  int foundAt = -1;
  // constFind lands on the first entry of the key and the loop walks the entries sharing it,
  // stopping at the first other key.
  for (auto it = parent->m_childIndex.constFind(upper);
       it != parent->m_childIndex.cend() && it.key() == upper; ++it) {
    TIsoTreeNode* child = it.value();
    // Nodes inside a subtree being deleted are not found.
    if (child->Deleting()) continue;
    if (!found) {
      found = child;
      continue;
    }
    // Positions are looked up only once a second match appears: a single match costs no IndexOf.
    // Matches at rows 5 then 2 leave row 2.
    if (foundAt < 0) foundAt = parent->IndexOf(found);
    if (const int at = parent->IndexOf(child); at < foundAt) {
      found = child;
      foundAt = at;
    }
  }
  return found;
}

bool TIsoTree::IsProtected(const TIsoTreeNode* node) const {
  if (!node || !node->BuiltIn()) return false;
  // Only built-in nodes are protected, and a built-in node whose ISO name is EXT is not while
  // ExtOpen is set.
  return !(ExtOpen && node->IsoName().toUpper() == QLatin1String("EXT"));
}

bool TIsoTree::IsTopLevel(const TIsoTreeNode* node) const {
  // Compared with m_root directly, so this holds even while RootNode() returns null.
  return node && node->Parent() && node->Parent() == m_root.get();
}

// ---------------------------------------------------------------------------------------------
// Adding

TIsoTreeNode* TIsoTree::AddFiles(TIsoTreeNode* target, const QStringList& paths, bool force,
                                 bool builtIn) {
  // The target is resolved once for the whole list.
  target = NearestFolder(target);
  for (const QString& path : paths) {
    AddFile(target, path, false, force, builtIn);
    // A Cancel in a message box, or the size cap, stops the rest of the list.
    if (ScanStop) break;
  }
  return target;
}

TIsoTreeNode* TIsoTree::AddFile(TIsoTreeNode* target, const QString& path, bool mixed, bool force,
                                bool builtIn) {
  const QString file = path.trimmed();
  target = NearestFolder(target);
  // PathAccepted runs before ScanStop is reset, so an Abort chosen in its box stays set and stops
  // AddFiles.
  if (!target || !PathAccepted(file)) return nullptr;
  ScanStop = false;
  if (!force && IsProtected(target)) {
    ShowSpecialFolderBox(target->Text());
    return nullptr;
  }
  const QFileInfo info(file);
  // Missing paths, folders and entries under a drive's system folders are left out without a
  // message.
  if (!info.exists() || info.isDir() || IsSystemFolderPath(info.absoluteFilePath())) return nullptr;
  // Only a regular file has content to write; the image builder must be able to read it.
  struct stat st {};
  const QByteArray encoded = QFile::encodeName(info.absoluteFilePath());
  // stat follows links, so a link to a regular file is accepted and it is the target that is
  // checked.
  if (::stat(encoded.constData(), &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    // Recorded in Skipped; nothing is shown now.
    Skipped << NotAFileText(info.absoluteFilePath(), OtherKindText(st.st_mode));
    return nullptr;
  }
  // AT_FDCWD with an absolute path opens the file where it is.
  if (const QString why = OpenFailure(AT_FDCWD, encoded.constData(), false); !why.isEmpty()) {
    RefuseUnreadable(info.absoluteFilePath(), why);
    return nullptr;
  }
  TIsoFileData data;
  data.Name = info.fileName();
  data.IsoName = CdTreeExtra::IsoName(data.Name, false, m_mode);
  // Text is what the tree shows and keys the child index and duplicate checks: the full name in
  // Joliet mode, the ISO name otherwise.
  data.Text = m_mode == TFileSystem::_Joliet ? data.Name : data.IsoName;
  data.Size = info.size();
  data.LastModified = info.lastModified();
  data.MixedMode = mixed;
  data.Origin = info.absoluteFilePath();
  // Insert can return null (a refusal or the size cap); the target is still expanded and its own
  // children re-sorted.
  TIsoTreeNode* node = Insert(target, data, force, builtIn);
  SetExpanded(target, true);
  SortChildren(target, false);
  return node;
}

TIsoTreeNode* TIsoTree::AddFolder(TIsoTreeNode* target, const QString& folderPath, bool force,
                                  bool builtIn) {
  // Adds the folder itself as a node with its content under it.
  return AddFolderFrom(target, folderPath, force, builtIn, false);
}

TIsoTreeNode* TIsoTree::AddFolderContent(TIsoTreeNode* target, const QString& folderPath,
                                         bool force, bool builtIn) {
  // Adds the folder's entries straight into the target, with no node for the folder itself.
  return AddFolderFrom(target, folderPath, force, builtIn, true);
}

TIsoTreeNode* TIsoTree::AddFolderFrom(TIsoTreeNode* target, const QString& folderPath, bool force,
                                      bool builtIn, bool contentOnly) {
  QString path = folderPath.trimmed();
  // ListFolder and PathAccepted get the slashed form; QFileInfo gets the bare one, since a path
  // ending in '/' has an empty file name.
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  target = NearestFolder(target);
  // An early return here emits neither OnScanStart nor OnScanStop.
  if (!target || !PathAccepted(path)) return nullptr;
  emit OnScanStart();
  ScanStop = false;
  m_scanClock.start();
  TIsoTreeNode* result = nullptr;
  const QString bare = WithoutTrailingSlash(path);
  const QFileInfo info(bare);
  // After stripping, only "/" has an empty file name, so the file system's root always goes in as
  // content.
  const bool contentInto = info.isDir() && (contentOnly || info.fileName().isEmpty());
  // A drive's system folder is neither added nor scanned, and the result stays null.
  const bool folderNode =
      info.isDir() && !contentInto && !IsSystemFolderPath(info.absoluteFilePath());
  struct stat st {};
  if (!force && IsProtected(target)) {
    ShowSpecialFolderBox(target->Text());
  } else if ((contentInto || folderNode) &&
             ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0) {
    // A folder that cannot be read would come out empty: it is refused, not added.
    const TIsoFolderListing listing = ListFolder(path);
    m_scanChain.clear();
    m_scanChain.push_back({IdOf(st), info.absoluteFilePath()});
    if (!listing.Unreadable.isEmpty()) {
      RefuseUnreadable(info.absoluteFilePath(), listing.Unreadable);
    } else if (contentInto) {
      // The file system's root has no name to give a folder: its content goes in directly.
      ScanFolder(target, path, listing, 1, force, builtIn);
      SetExpanded(target, true);
      // Recursive: every folder the scan touched is ordered.
      SortChildren(target, true);
      result = target;
    } else {
      TIsoFileData data;
      data.IsFolder = true;
      data.Name = info.fileName();
      data.IsoName = CdTreeExtra::IsoName(data.Name, true, m_mode);
      data.Text = m_mode == TFileSystem::_Joliet ? data.Name : data.IsoName;
      data.LastModified = info.lastModified();
      data.Origin = info.absoluteFilePath();
      TIsoTreeNode* node = Insert(target, data, force, builtIn);
      // With NoDuplicates, Insert may return an existing folder of that name; the scan then adds
      // into it. A protected existing folder is not scanned into.
      if (node && node->IsFolder() && !IsProtected(node)) {
        ScanFolder(node, path, listing, 1, force, builtIn);
        SetExpanded(target, true);
        SortChildren(target, true);
      }
      result = node;
    }
    // Cleared after both branches so the next scan starts with no stale chain.
    m_scanChain.clear();
  }
  emit OnScanStop();
  return result;
}

TIsoTreeNode* TIsoTree::ScanFolder(TIsoTreeNode* node, const QString& folderPath,
                                   const TIsoFolderListing& listing, int depth, bool force,
                                   bool builtIn) {
  // Checked again at each level because the scan can reach a protected folder deeper down.
  if (!force && IsProtected(node)) {
    ShowSpecialFolderBox(node->Text());
    return node;
  }
  // depth starts at 1; a level beyond ScanPenetrationMax adds nothing.
  if (!PathAccepted(folderPath) || depth > ScanPenetrationMax) return node;
  if (ScanSubFolder) {
    for (const TIsoFolderEntry& sub : listing.Folders) {
      if (ScanStop) break;
      if (IsSystemFolderPath(sub.Path)) continue;
      // An unaccepted sub-folder ends the loop over all remaining sub-folders, not just this one.
      if (!PathAccepted(sub.Path + QLatin1Char('/'))) break;
      // A link to a folder that holds it would unroll the same content level after level.
      const auto loop = std::find_if(m_scanChain.cbegin(), m_scanChain.cend(),
                                     [&sub](const TScanStep& step) { return step.Id == sub.Id; });
      if (loop != m_scanChain.cend()) {
        Skipped << FormatS(Tr(QStringLiteral("%s is left out: it leads back to %s, which holds "
                                             "it (a loop)")),
                           {Quote + sub.Path + Quote, Quote + loop->Path + Quote});
        continue;
      }
      // A folder is read before it is added: one that cannot be read would come out empty.
      TIsoFolderListing content;
      // At the deepest allowed level a sub-folder is still added but not read: with
      // ScanPenetrationMax 2, folders found at depth 2 come out empty.
      if (depth < ScanPenetrationMax) content = ListFolder(sub.Path);
      // A failure to open the sub-folder takes precedence over a failure to list it.
      const QString unreadable = sub.Unreadable.isEmpty() ? content.Unreadable : sub.Unreadable;
      if (!unreadable.isEmpty()) {
        RefuseUnreadable(sub.Path, unreadable);
        continue;
      }
      TIsoFileData data;
      data.IsFolder = true;
      data.Name = sub.Name;
      data.IsoName = CdTreeExtra::IsoName(data.Name, true, m_mode);
      data.Text = m_mode == TFileSystem::_Joliet ? data.Name : data.IsoName;
      data.LastModified = sub.Modified;
      data.Origin = sub.Path;
      // The new node gets the entry's time and path from the listing, with no further stat.
      TIsoTreeNode* child = Insert(node, data, force, builtIn);
      MaybeYield();
      // child is null when Insert refused the folder; the push and pop keep the chain in step with
      // the recursion.
      if (child && child->IsFolder()) {
        m_scanChain.push_back({sub.Id, sub.Path});
        ScanFolder(child, sub.Path + QLatin1Char('/'), content, depth + 1, force, builtIn);
        m_scanChain.pop_back();
      }
    }
  }
  // Files come after sub-folders; each pattern is its own pass over the listing.
  for (const QString& pattern : FilePatterns(ScanFilesFilter)) {
    // Patterns match as a directory listing's name filters do: wildcards, any case.
    const bool all = pattern == QLatin1String("*");
    // "*" skips the expression and accepts every name; other patterns become a case-insensitive
    // wildcard expression matched against the whole name.
    const QRegularExpression match =
        all ? QRegularExpression() : QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    for (const TIsoFolderEntry& file : listing.Files) {
      if (ScanStop) break;
      if (!all && !match.match(file.Name).hasMatch()) continue;
      if (!PathAccepted(file.Path)) continue;
      // Non-files are recorded in Skipped, not shown.
      if (file.Kind == TIsoFolderEntry::Other) {
        Skipped << NotAFileText(file.Path, file.OtherKind);
        continue;
      }
      if (!file.Unreadable.isEmpty()) {
        RefuseUnreadable(file.Path, file.Unreadable);
        continue;
      }
      TIsoFileData data;
      data.Name = file.Name;
      data.IsoName = CdTreeExtra::IsoName(data.Name, false, m_mode);
      data.Text = m_mode == TFileSystem::_Joliet ? data.Name : data.IsoName;
      data.Size = file.Size;
      data.LastModified = file.Modified;
      data.Origin = file.Path;
      Insert(node, data, force, builtIn);
      MaybeYield();
    }
  }
  return node;
}

void TIsoTree::MaybeYield() {
  constexpr qint64 kYieldEveryMs = 40;
  // Yields at most once every 40 ms, timed by m_scanClock, which AddFolderFrom starts; with no
  // yield callback or no started clock it does nothing.
  if (!ScanYield || !m_scanClock.isValid() || m_scanClock.elapsed() < kYieldEveryMs) return;
  ScanYield();
  // Restarted after the yield, so time spent in the callback does not count toward the next
  // interval.
  m_scanClock.restart();
}

// A folder with no source on disk; its time is now.
TIsoTreeNode* TIsoTree::AddVirtualFolder(TIsoTreeNode* target, const QString& name, bool force,
                                         bool builtIn) {
  target = NearestFolder(target);
  if (!target) return nullptr;
  TIsoFileData data;
  data.IsFolder = true;
  data.Virtual = true;
  data.Name = name.trimmed();
  data.IsoName = CdTreeExtra::IsoName(data.Name, true, m_mode);
  data.Text = m_mode == TFileSystem::_Joliet ? data.Name : data.IsoName;
  data.LastModified = QDateTime::currentDateTime();
  TIsoTreeNode* node = Insert(target, data, force, builtIn);
  SetExpanded(target, true);
  SortChildren(target, false);
  return node;
}

// A file with no disk source here; its size and origin come from the caller.
TIsoTreeNode* TIsoTree::AddVirtualFile(TIsoTreeNode* target, const QString& name, bool force,
                                       bool builtIn, qint64 size, const QString& origin) {
  target = NearestFolder(target);
  if (!target) return nullptr;
  TIsoFileData data;
  data.Virtual = true;
  data.Name = name.trimmed();
  data.IsoName = CdTreeExtra::IsoName(data.Name, false, m_mode);
  data.Text = m_mode == TFileSystem::_Joliet ? data.Name : data.IsoName;
  data.Size = size;
  data.Origin = origin;
  data.LastModified = QDateTime::currentDateTime();
  TIsoTreeNode* node = Insert(target, data, force, builtIn);
  SetExpanded(target, true);
  SortChildren(target, false);
  return node;
}

// Checks run in this order, and the first that fails ends the insert: CDDA at the root, reserved
// top names, the EXT rules, protection, duplicates, the size cap, then the path length and depth
// outside Joliet.
TIsoTreeNode* TIsoTree::Insert(TIsoTreeNode* target, TIsoFileData data, bool force, bool builtIn) {
  if (!target) return nullptr;
  const QString upper = data.Text.toUpper();
  // CDDA at the root is refused unless SvcdLayout is set, even when forced.
  if (!SvcdLayout && target->IsRoot() && upper == QLatin1String("CDDA")) {
    ShowSpecialFolderBox(QStringLiteral("CDDA"));
    return nullptr;
  }
  // The names of the folders the image builder makes at the top, on one disc type or another:
  // the disc's rebuild would replace what the user put there.
  if (!force && !builtIn && target->IsRoot() && IsReservedTopName(upper)) {
    ShowSpecialFolderBox(data.Text);
    return nullptr;
  }
  if (!force && IsTopLevel(target) && target->Text().toUpper() == QLatin1String("EXT")) {
    // EXT takes the user's files only on the discs that allow it, and never a closed-caption
    // file, which the player would take for its own.
    const bool caption = upper.size() == 10 && upper.startsWith(QLatin1String("CAPT")) &&
                         upper.endsWith(QLatin1String(".DAT"));
    if (ExtOpen && caption) {
      UserInterface().ShowMessage(
          TMsgKind::Error,
          Tr(QStringLiteral("Forbidden")) + QStringLiteral("...") + CR + CR + QStringLiteral("  ") +
              FormatS(Tr(QStringLiteral(
                          "%s does not support the CAPTnn.DAT closed caption (subtitles) format")),
                      QStringLiteral("Corvida")) +
              QStringLiteral(".  "));
      return nullptr;
    }
    if (!ExtOpen) {
      ShowSpecialFolderBox(target->Text());
      return nullptr;
    }
  }
  if (!force && IsProtected(target)) {
    ShowSpecialFolderBox(target->Text());
    return nullptr;
  }
  // A duplicate is handed back instead of a new node: a built-in add marks it built-in, a
  // different source is recorded in Conflicts, and the same source is accepted silently.
  if (NoDuplicates) {
    if (TIsoTreeNode* existing = FindChild(target, data.Text)) {
      if (!force && IsProtected(existing)) {
        ShowSpecialFolderBox(existing->Text());
      } else if (builtIn) {
        existing->m_data.BuiltIn = true;
        emit NodeChanged(existing);
      } else if (existing->Origin() != data.Origin) {
        Conflicts << ConflictText(existing, data.Origin);
      }
      return existing;
    }
  }
  data.BuiltIn = builtIn;
  // Reaching the cap sets ScanStop, so running scans and file lists stop adding.
  if (m_sizeReal + data.SizeOnCd() >= MaxTotalBytes) {
    ScanStop = true;
    return nullptr;
  }
  // The parent's path without trailing slashes plus "/" and the ISO name: a parent at "/VIDEO/"
  // gives "/VIDEO/A.MPG".
  QString parentPath = target->IsoTreePath();
  while (parentPath.endsWith(QLatin1Char('/'))) parentPath.chop(1);
  data.IsoTreePath = parentPath + QLatin1Char('/') + data.IsoName;
  data.IsoLength = static_cast<int>(data.IsoTreePath.size());
  // Length and depth limits hold only outside Joliet; a node over them is dropped without a
  // message and without stopping the scan.
  if (m_mode != TFileSystem::_Joliet) {
    const int depth = target->TreeSubLevel();
    if (data.IsoLength >= MaxIsoPathLength) return nullptr;
    if (data.IsFolder ? depth >= MaxFolderTargetDepth : depth >= MaxFileTargetDepth) return nullptr;
  }

  // Announced at the end of the target's children: a new node is always appended, and any later
  // sort reorders it.
  emit NodeAboutToBeInserted(target, target->ChildCount());
  auto owned = std::unique_ptr<TIsoTreeNode>(new TIsoTreeNode(target, data));
  TIsoTreeNode* node = owned.get();
  target->m_children.push_back(std::move(owned));
  // Keyed by upper-cased Text, the same key FindChild and RemoveNode use.
  target->m_childIndex.insert(node->Text().toUpper(), node);
  ++m_nodeCount;
  // Starts at the target, so the target and each of its ancestors gain the new node's sizes.
  AddToSums(target, node->SizeOnCd(), node->SizeRounded(), node->Sectors());
  emit NodeInserted(node);
  // Exactly one of the four signals fires, chosen by folder or file and by virtual or not.
  if (node->IsFolder() && node->Virtual())
    emit OnVirtualFolderAdded(node);
  else if (node->IsFolder())
    emit OnFolderAdded(node);
  else if (node->Virtual())
    emit OnVirtualFileAdded(node);
  else
    emit OnFileAdded(node);
  return node;
}

void TIsoTree::AddToSums(TIsoTreeNode* from, qint64 sizeOnCd, qint64 sizeRounded, qint64 sectors) {
  // Every node from `from` up to the root gets the deltas; RemoveNode passes negative values.
  for (TIsoTreeNode* n = from; n; n = n->m_parent) {
    n->m_subTreeSizeOnCd += sizeOnCd;
    n->m_subTreeSizeRounded += sizeRounded;
    n->m_subTreeSectors += sectors;
  }
  m_sizeSectors += sectors;
  // Size signals go out only when that total actually changed.
  if (sizeOnCd != 0) {
    m_sizeReal += sizeOnCd;
    emit OnSizeRealChanged(m_sizeReal);
  }
  if (sizeRounded != 0) {
    m_sizeCd += sizeRounded;
    emit OnSizeCdChanged(m_sizeCd);
  }
}

// ---------------------------------------------------------------------------------------------
// Checks and messages

bool TIsoTree::PathAccepted(const QString& path) {
  // A name that is not UTF-8 text no longer names its file once read: said, not added.
  if (FileNameText::IsLostName(path)) {
    if (UserInterface().Ask(TMsgKind::Error, FileNameText::NotUtf8Text(path),
                            TMsgButton::Ok | TMsgButton::Cancel,
                            TMsgButton::Ok) == TMsgButton::Cancel)
      ScanStop = true;
    return false;
  }
  // Non-ASCII names are refused only when PlainSourcePathsOnly is set and ImagerVariant is not 2.
  if (ImagerVariant == 2 || !PlainSourcePathsOnly) return true;
  if (std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() <= 127; }))
    return true;
  QString forbidden;
  const QList<uint> codes = path.toUcs4();
  // Collects each distinct non-ASCII character once: "/é/é" lists "é" a single time.
  for (const uint code : codes) {
    if (code <= 127) continue;
    const char32_t c = code;
    const QString character = QString::fromUcs4(&c, 1);
    if (!forbidden.contains(character)) forbidden += character;
  }
  if (forbidden.isEmpty()) return true;
  const QString text =
      Tr(QStringLiteral(
          "Special characters in filenames are not allowed^(GNU VCDImager known bug)")) +
      QStringLiteral("    ") + CR + CR + QStringLiteral("    ") +
      FormatS(Tr(QStringLiteral("In %s")), Quote + path + Quote) + QStringLiteral("     ") + CR +
      CR + QStringLiteral("    ") + Tr(QStringLiteral("Forbidden characters")) +
      QStringLiteral(": ") + forbidden + QStringLiteral("    ") + CR + CR + CR +
      Tr(QStringLiteral(
          "Rename or/and move the file in order to not have forbidden characters in the full "
          "filemane")) +
      QStringLiteral(".      ");
  // The box offers OK and Abort; the interface's Cancel button stands for Abort.
  if (UserInterface().Ask(TMsgKind::Error, text, TMsgButton::Ok | TMsgButton::Cancel,
                          TMsgButton::Ok) == TMsgButton::Cancel)
    ScanStop = true;
  return false;
}

bool TIsoTree::IsSystemFolderPath(const QString& path) {
  // The check is made against the mount point holding the path, so it finds the system folders at
  // a drive's top whatever the drive.
  QString root = FreeSpace::MountPoint(path);
  if (root.isEmpty()) return false;
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  for (const char* folder : SystemFolders)
    if (path.startsWith(root + QLatin1String(folder), Qt::CaseInsensitive)) return true;
  return false;
}

// Shows a box for every refusal; Abort sets ScanStop and so stops the scan or file list.
void TIsoTree::RefuseUnreadable(const QString& path, const QString& reason) {
  const QString text =
      FormatS(Tr(QStringLiteral("%s cannot be read (%s): it is not added to the disc")),
              {Quote + path + Quote, reason}) +
      QLatin1Char('.') + Blanks(3);
  // The box offers OK and Abort; the interface's Cancel button stands for Abort.
  if (UserInterface().Ask(TMsgKind::Error, CR + text, TMsgButton::Ok | TMsgButton::Cancel,
                          TMsgButton::Ok) == TMsgButton::Cancel)
    ScanStop = true;
}

// Returns the text; callers add it to Skipped.
QString TIsoTree::NotAFileText(const QString& path, const QString& kind) {
  return FormatS(Tr(QStringLiteral("%s is left out: it is %s, not a file or a folder")),
                 {Quote + path + Quote, kind});
}

void TIsoTree::ShowSpecialFolderBox(const QString& name) const {
  UserInterface().ShowMessage(
      TMsgKind::Error,
      Tr(QStringLiteral("Forbidden")) + QStringLiteral("...") + CR + CR + QStringLiteral("  ") +
          FormatS(Tr(QStringLiteral("The Folder \"%s\" is a special (S)VCD folder!")), name) +
          QStringLiteral("  "));
}

// A node with an ISO path has that path named first; without one, only the two sources are shown.
QString TIsoTree::ConflictText(const TIsoTreeNode* existing, const QString& newSource) const {
  // Linux has no short (8.3) form of a path, so the lines that showed it are left out.
  const QString conflict = Tr(QStringLiteral("is in conflict with"));
  if (!existing->IsoTreePath().isEmpty()) {
    return Tr(QStringLiteral("At the ISO Filename")) + QStringLiteral(":  ") + Quote +
           existing->IsoTreePath() + Quote + CR + CR + QStringLiteral("   ") + Quote + newSource +
           Quote + CR + CR + conflict + CR + CR + QStringLiteral("   ") + Quote +
           existing->Origin() + Quote + CR;
  }
  return Quote + newSource + Quote + CR + CR + conflict + CR + CR + Quote + existing->Origin() +
         Quote + CR;
}

// ---------------------------------------------------------------------------------------------
// Removing and changing

void TIsoTree::DeleteSubtree(TIsoTreeNode* node, bool force) {
  // Removes bottom-up: the children go first, and a node goes only if nothing is left under it.
  if (!node) return;
  // While set, FindChild ignores this node.
  node->m_deleting = true;
  std::vector<TIsoTreeNode*> children;
  // Pointers are copied first because RemoveNode erases from m_children during the loop.
  for (const auto& child : node->m_children) children.push_back(child.get());
  for (TIsoTreeNode* child : children) DeleteSubtree(child, force);
  node->m_deleting = false;
  // A protected descendant that stays keeps every ancestor above it; the root is never removed.
  if (!node->IsRoot() && node->ChildCount() == 0 && (force || !IsProtected(node))) RemoveNode(node);
}

void TIsoTree::DeleteChild(TIsoTreeNode* parent, const QString& name, bool force) {
  // A name not found gives null, which DeleteSubtree ignores.
  DeleteSubtree(FindChild(parent, name), force);
}

void TIsoTree::RemoveNode(TIsoTreeNode* node) {
  TIsoTreeNode* parent = node->m_parent;
  if (!parent) return;
  // Announced before the sums and the list change, so a view can still find the node's row.
  emit NodeAboutToBeRemoved(node);
  // The whole subtree's sums are taken off from the parent up to the root.
  AddToSums(parent, -node->m_subTreeSizeOnCd, -node->m_subTreeSizeRounded, -node->m_subTreeSectors);
  CountNodes(node, -1);
  const int at = parent->IndexOf(node);
  parent->m_childIndex.remove(node->Text().toUpper(), node);
  // Erasing the owning pointer destroys the node and all its descendants.
  parent->m_children.erase(parent->m_children.begin() + at);
  emit NodeRemoved();
}

void TIsoTree::CountNodes(const TIsoTreeNode* node, int delta) {
  // Adjusts the count for the node and every descendant under it.
  m_nodeCount += delta;
  for (const auto& child : node->m_children) CountNodes(child.get(), delta);
}

void TIsoTree::Clear() {
  const bool had = m_root != nullptr;
  // The about-to and done signals fire only when there was a root to remove.
  if (had) emit NodeAboutToBeRemoved(m_root.get());
  m_root.reset();
  if (had) emit NodeRemoved();
  m_nodeCount = 0;
  // Size signals go out only for totals that were non-zero.
  const bool real = m_sizeReal != 0;
  const bool cd = m_sizeCd != 0;
  m_sizeReal = m_sizeCd = m_sizeSectors = 0;
  if (real) emit OnSizeRealChanged(0);
  if (cd) emit OnSizeCdChanged(0);
}

bool TIsoTree::SetMixedMode(TIsoTreeNode* node, bool mixed) {
  // Built-in nodes and folders cannot be switched.
  if (!node || node->BuiltIn() || node->IsFolder()) return false;
  if (mixed && !TIsoFileData::MixedModeAllowed(node->Size())) {
    UserInterface().ShowMessage(
        TMsgKind::Information,
        CR +
            Tr(QStringLiteral("This file must have a size multiple of 2336 and be not empty, if "
                              "you want to add it as a full 2336 bytes sectors file")) +
            QLatin1Char('.'));
    return false;
  }
  // No change returns false and emits nothing.
  if (node->MixedMode() == mixed) return false;
  const qint64 oldOnCd = node->m_sizeOnCd;
  const qint64 oldRounded = node->m_sizeRounded;
  const qint64 oldSectors = node->m_sectors;
  node->m_data.MixedMode = mixed;
  // The node's own sizes are recomputed; only their differences are spread from the node itself up
  // to the root.
  node->UpdateOwnSizes();
  const qint64 dOnCd = node->m_sizeOnCd - oldOnCd;
  const qint64 dRounded = node->m_sizeRounded - oldRounded;
  const qint64 dSectors = node->m_sectors - oldSectors;
  AddToSums(node, dOnCd, dRounded, dSectors);
  emit NodeChanged(node);
  return true;
}

void TIsoTree::SetExpanded(TIsoTreeNode* node, bool expanded) {
  // Only the flag changes; no signal is sent.
  if (node) node->m_expanded = expanded;
}

void TIsoTree::SortChildren(TIsoTreeNode* node, bool recursive) {
  if (!node) return;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto before = [&collator](const TIsoTreeNode& a, const TIsoTreeNode& b) {
    // Folders before files, then by text under a case-insensitive collator.
    if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
    return collator.compare(a.Text(), b.Text()) < 0;
  };
  // A folder scan adds in name order: most folders are in order already, and views are told
  // of a reorder only when there is one.
  const bool sorted =
      std::is_sorted(node->m_children.begin(), node->m_children.end(),
                     [&before](const std::unique_ptr<TIsoTreeNode>& a,
                               const std::unique_ptr<TIsoTreeNode>& b) { return before(*a, *b); });
  // An ordered level emits no signals; a recursive sort still descends into each child.
  if (sorted) {
    if (recursive)
      for (const auto& child : node->m_children) SortChildren(child.get(), true);
    return;
  }
  // Each text's sort key once, not at every comparison: folders of thousands of files.
  struct TKeyed {
    QCollatorSortKey Key;
    std::unique_ptr<TIsoTreeNode> Node;
  };
  // The model keeps its persistent indexes between these two signals, so the move must happen
  // between them.
  emit ChildrenAboutToBeReordered(node);
  std::vector<TKeyed> keyed;
  keyed.reserve(node->m_children.size());
  for (auto& child : node->m_children) {
    QCollatorSortKey key = collator.sortKey(child->Text());
    keyed.push_back({std::move(key), std::move(child)});
  }
  // stable_sort keeps children with equal text in their current order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
    if (a.Node->IsFolder() != b.Node->IsFolder()) return a.Node->IsFolder();
    return a.Key.compare(b.Key) < 0;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    // m_childIndex holds raw pointers, which survive the move, so the index needs no rebuild.
    node->m_children[i] = std::move(keyed[i].Node);
  }
  emit ChildrenReordered(node);
  if (recursive)
    for (const auto& child : node->m_children) SortChildren(child.get(), true);
}

// With apply false it only checks that no path in the subtree would reach MaxIsoPathLength; with
// apply true it also writes each path and length.
bool TIsoTree::UpdatePaths(TIsoTreeNode* node, const QString& parentPath, bool apply) {
  QString base = parentPath;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  const QString path = base + QLatin1Char('/') + node->IsoName();
  if (path.size() >= MaxIsoPathLength) return false;
  if (apply) {
    node->m_data.IsoTreePath = path;
    node->m_data.IsoLength = static_cast<int>(path.size());
  }
  for (const auto& child : node->m_children)
    if (!UpdatePaths(child.get(), path, apply)) return false;
  return true;
}

bool TIsoTree::Rename(TIsoTreeNode* node, const QString& newName) {
  // The root and built-in nodes cannot be renamed.
  if (!node || node->IsRoot() || node->BuiltIn()) return false;
  const QString name = newName.trimmed();
  auto refuse = [](const QString& why) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + why + Blanks(3));
    return false;
  };
  if (name.isEmpty() || name.contains(QLatin1Char('/')))
    return refuse(Tr(QStringLiteral("A name must not be empty nor contain \"/\"")) +
                  QLatin1Char('.'));
  const QString isoName = CdTreeExtra::IsoName(name, node->IsFolder(), m_mode);
  const QString text = m_mode == TFileSystem::_Joliet ? name : isoName;
  // An identical name succeeds with no change and no signal.
  if (text == node->Text() && name == node->Name()) return true;
  // Names clash with any sibling's Text without regard to case.
  for (const auto& sibling : node->m_parent->m_children)
    if (sibling.get() != node && sibling->Text().compare(text, Qt::CaseInsensitive) == 0)
      return refuse(FormatS(Tr(QStringLiteral("The name %s is already used in this folder")),
                            QLatin1Char('"') + text + QLatin1Char('"')) +
                    QLatin1Char('.'));
  // Kept so a path that would be too long restores the node unchanged.
  const TIsoFileData saved = node->m_data;
  node->m_data.Name = name;
  node->m_data.IsoName = isoName;
  node->m_data.Text = text;
  const QString parentPath = node->m_parent->IsoTreePath();
  // A dry run first, so a refusal leaves no descendant's path half rewritten.
  if (m_mode != TFileSystem::_Joliet && !UpdatePaths(node, parentPath, false)) {
    node->m_data = saved;
    return refuse(Tr(QStringLiteral("The ISO path would be longer than 255 characters")) +
                  QLatin1Char('.'));
  }
  UpdatePaths(node, parentPath, true);
  // The index is re-keyed from the old Text to the new; the node keeps its row, as Rename does not
  // re-sort.
  node->m_parent->m_childIndex.remove(saved.Text.toUpper(), node);
  node->m_parent->m_childIndex.insert(text.toUpper(), node);
  emit NodeChanged(node);
  return true;
}
