#pragma once

#include <QString>
#include <optional>

// Free space and "the drive" of a path, read from the file system itself.
//
// The free space comes from statvfs(2) on the folder, not from the mount table: in a chroot
// (package builders, build farms) the mount table describes the host's paths and a lookup
// through it finds nothing, which must never read as a full disk.
namespace FreeSpace {

// Bytes an unprivileged user may still write on the file system holding path (a folder, or a
// file that may not exist yet): statvfs's f_bavail * f_frsize on the nearest existing folder
// at or above path (a relative path counts from the current folder). Nothing when it cannot
// be read (an empty path, a folder that cannot be reached); a full disk is 0.
std::optional<qint64> FreeBytes(const QString& path);

// The mount point of the file system holding path ("the drive" that texts name), as the
// system spells it; empty when it cannot be found. Taken from the mount table when it knows
// the path, else from the highest folder above path that lies on the same device.
QString MountPoint(const QString& path);

}  // namespace FreeSpace
