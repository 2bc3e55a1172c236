#include "platform/FreeSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <cerrno>
#include <limits>

namespace FreeSpace {

namespace {

// The nearest existing folder at or above path. Only a missing entry is walked past: a
// folder that exists but cannot be reached (no search permission, a file in the way) has no
// answer, since a guess from a folder above it could name another file system.
std::optional<QString> NearestFolder(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  for (;;) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return folder;
      // An existing file: its folder holds it.
    } else if (errno != ENOENT) {
      return std::nullopt;
    }
    if (folder == QLatin1String("/")) return std::nullopt;
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    folder = slash <= 0 ? QStringLiteral("/") : folder.left(slash);
  }
}

}  // namespace

std::optional<qint64> FreeBytes(const QString& path) {
  const std::optional<QString> folder = NearestFolder(path);
  if (!folder) return std::nullopt;
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(*folder).constData(), &fs) != 0) return std::nullopt;
  const unsigned long long bytes =
      static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_frsize);
  constexpr unsigned long long kMax =
      static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
  return static_cast<qint64>(bytes > kMax ? kMax : bytes);
}

QString MountPoint(const QString& path) {
  const std::optional<QString> folder = NearestFolder(path);
  if (!folder) return {};
  const QStorageInfo storage(*folder);
  if (storage.isValid() && !storage.rootPath().isEmpty()) return storage.rootPath();
  // The mount table does not know the path (a chroot): climb while the device stays the same.
  QString top = *folder;
  struct stat st {};
  if (::stat(QFile::encodeName(top).constData(), &st) != 0) return {};
  const dev_t device = st.st_dev;
  while (top != QLatin1String("/")) {
    const qsizetype slash = top.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : top.left(slash);
    struct stat up {};
    if (::stat(QFile::encodeName(parent).constData(), &up) != 0 || up.st_dev != device) break;
    top = parent;
  }
  return top;
}

}  // namespace FreeSpace
