/*
 * Works out the program's folders and settings files. Every result passes through WithSlash, so
 * callers can append a file name directly.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString WithSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}
}  // namespace

namespace Folders {

QString ProgramFolder() {
  // applicationDirPath needs an application object; before one exists, the current folder is used
  // instead.
  if (QCoreApplication::instance()) return WithSlash(QCoreApplication::applicationDirPath());
  return WithSlash(QDir::currentPath());
}

QString DataFolder() {
  const QString fromEnv = qEnvironmentVariable("CORVIDA_DATA_DIR");
  if (!fromEnv.isEmpty()) return WithSlash(QDir::cleanPath(fromEnv));
  // ProgramFolder ends with "/", so "/usr/bin/" gives "/usr/bin/../share/corvida", which cleanPath
  // folds to "/usr/share/corvida".
  const QString installed = QDir::cleanPath(ProgramFolder() + QStringLiteral("../share/corvida"));
  // The installed folder is accepted only when it holds a "Lng" subfolder.
  if (QFileInfo(installed + QStringLiteral("/Lng")).isDir()) return WithSlash(installed);
  const QString source = QStringLiteral(CORVIDA_SOURCE_DATA_DIR);
  if (QFileInfo(source).isDir()) return WithSlash(source);
  // This last fallback is returned without checking that it exists.
  return WithSlash(QStringLiteral(CORVIDA_INSTALL_DATA_DIR));
}

// The name is appended as given, so a name with a trailing "/" keeps a single one.
QString DataSubFolder(const QString& name) { return WithSlash(DataFolder() + name); }

QString DefaultTempFolder() {
  return WithSlash(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                   QStringLiteral("/Corvida"));
}

QString AppConfigFolder(const QString& name) {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (!base.isEmpty()) {
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + name);
    // mkpath also succeeds when the folder already exists, so an existing folder is reused.
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) return WithSlash(folder);
  }
  // When the configuration location is unusable, settings files end up in the data folder.
  return DataFolder();
}

QString SettingsFolder() { return AppConfigFolder(QStringLiteral("Corvida")); }

QString SettingsFilePath() { return SettingsFolder() + QStringLiteral("Corvida.ini"); }

QString RegistryFilePath() { return SettingsFolder() + QStringLiteral("Registry.ini"); }

QString TraceFilePath() { return SettingsFolder() + QStringLiteral("debug.txt"); }

}  // namespace Folders
