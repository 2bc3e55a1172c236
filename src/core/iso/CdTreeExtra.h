#pragma once

#include <QString>

// The naming modes of the disc's file tree. Level 1 is the plain 8.3 ISO 9660 form every
// player reads; level 2 allows lower case and names of up to 31 characters; in Joliet mode the
// tree shows long names and forms ISO names as for level 2.
enum class TFileSystem { _Joliet = 0, _IsoLevel2 = 1, _IsoLevel1 = 2 };

namespace CdTreeExtra {

// The ISO 9660 name of a file or folder name in a naming mode: accented Latin letters lose
// their accents, every other character outside the mode's alphabet becomes "_", points are
// removed from the base, the extension keeps 4 characters (with its point) and the base 8
// (level 1) or 31 minus the extension. A file always carries a point ("readme" gives
// "README.").
QString IsoName(const QString& name, bool isFolder, TFileSystem mode);

// Sizes as the detail list shows them: "999 bytes", "1.50 KB", "2.00 MB".
QString SizeText(qint64 bytes);

}  // namespace CdTreeExtra
