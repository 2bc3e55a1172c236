/*
 * Maps registry-style root keys and key paths onto sections of an INI file, and reads or writes
 * single string values there. Each call builds a TIniFile for the file by name. The file name
 * comes from a process-wide override when one is set, else from the platform folders.
 */
#include "settings/UsefulRegistry.h"

#include "platform/Folders.h"
#include "settings/IniFile.h"

namespace {
// A function-local static; empty means there is no override, so SetRegistryFileName with an empty
// name restores the default file.
QString& RegistryFileOverride() {
  static QString fileName;
  return fileName;
}
}  // namespace

QString RootKeyName(TRootKeys root) {
  switch (root) {
    case TRootKeys::rkHKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case TRootKeys::rkHKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case TRootKeys::rkHKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case TRootKeys::rkHKEY_USERS: return QStringLiteral("HKEY_USERS");
    case TRootKeys::rkHKEY_PERFORMANCE_DATA: return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case TRootKeys::rkHKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    case TRootKeys::rkHKEY_DYN_DATA: return QStringLiteral("HKEY_DYN_DATA");
  }
  // Reached only for a value outside the enumerators, such as one made by a cast.
  return QStringLiteral("HKEY_CURRENT_USER");
}

QString RegistrySection(TRootKeys root, const QString& key) {
  QString path = key.trimmed();
  while (path.startsWith(QLatin1Char('\\'))) path.remove(0, 1);
  while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
  return path.isEmpty() ? RootKeyName(root) : RootKeyName(root) + QLatin1Char('\\') + path;
}

QString RegistryFileName() {
  const QString& fileName = RegistryFileOverride();
  return fileName.isEmpty() ? Folders::RegistryFilePath() : fileName;
}

void SetRegistryFileName(const QString& fileName) { RegistryFileOverride() = fileName; }

QString GetRegistryString(TRootKeys root, const QString& key, const QString& valueName) {
  const TIniFile registry(RegistryFileName());
  return registry.ReadString(RegistrySection(root, key), valueName).trimmed();
}

bool SetRegistryString(TRootKeys root, const QString& key, const QString& valueName,
                       const QString& data) {
  TIniFile registry(RegistryFileName());
  // A failed write returns false without saving; otherwise the result of Save decides.
  if (!registry.WriteString(RegistrySection(root, key), valueName, data)) return false;
  return registry.Save();
}
