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

// The per-user folder of an application named name, with a trailing "/": the user's
// configuration folder ($XDG_CONFIG_HOME) + name, created when missing; when it cannot be
// created, the data folder.
QString AppConfigFolder(const QString& name);
// Corvida's settings folder: AppConfigFolder("Corvida").
QString SettingsFolder();
// "Corvida.ini", "Registry.ini" (the registry values) and "debug.txt" (the start-up trace)
// in the settings folder.
QString SettingsFilePath();
QString RegistryFilePath();
QString TraceFilePath();

}  // namespace Folders
