#pragma once

#include <QString>

// The registry of the program, kept in the file "Registry.ini" of the settings folder: one
// section per key path, named after its root and path ("HKEY_CURRENT_USER\Software\..."),
// read and written by the INI code.

enum class TRootKeys {
  rkHKEY_CLASSES_ROOT,
  rkHKEY_CURRENT_USER,
  rkHKEY_LOCAL_MACHINE,
  rkHKEY_USERS,
  rkHKEY_PERFORMANCE_DATA,
  rkHKEY_CURRENT_CONFIG,
  rkHKEY_DYN_DATA
};

QString RootKeyName(TRootKeys root);
// The section of Registry.ini that holds a key: the root's name + "\" + the key path without
// leading or trailing backslashes.
QString RegistrySection(TRootKeys root, const QString& key);

// The file the registry lives in; Folders::RegistryFilePath() unless replaced (tests).
QString RegistryFileName();
void SetRegistryFileName(const QString& fileName);

// The value's text, trimmed; empty when the key or the value is missing or reading fails.
QString GetRegistryString(TRootKeys root, const QString& key, const QString& valueName);
// Writes the value (creating the key); false when the registry file cannot be written.
bool SetRegistryString(TRootKeys root, const QString& key, const QString& valueName,
                       const QString& data);
