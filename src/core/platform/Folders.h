#pragma once

#include <QString>

// The program's folders on Linux.
namespace Folders {

// Folder of the running executable, with a trailing "/".
QString ProgramFolder();
// Program data ("Lng", "Sounds", "Extra", "Cdi", icons), with a trailing "/": the environment
// variable CORVIDA_DATA_DIR when set, the installed share folder beside the executable, the
// source tree's data folder when running from a build tree, else the configured install path.
QString DataFolder();
// A subfolder of the data folder, with a trailing "/".
QString DataSubFolder(const QString& name);
// Default temporary folder: the system temporary location + "/Corvida/".
QString DefaultTempFolder();

}  // namespace Folders
