/*
 * Finds the CD-i application files for the disc and builds the message shown when they are
 * missing. SearchFolders gives the candidate folders in order, and FilesPresent checks one folder
 * for all three application files. Folder returns the first candidate that passes, and
 * MissingFilesRefusal uses Folder and FoldersText, so the message and the builder see the same
 * folder choice.
 */
#include "iso/CdiFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/Translate.h"
#include "platform/Folders.h"

namespace CdiFiles {

QStringList ApplicationFiles() {
  return {QStringLiteral("CDI_VCD.APP"), QStringLiteral("CDI_TEXT.FNT"),
          QStringLiteral("CDI_IMAG.RTF")};
}

QString ApplicationId() { return QStringLiteral("CDI/CDI_VCD.APP;1"); }

QString ConfigFile() { return QStringLiteral("CDI_VCD.CFG"); }

QStringList SearchFolders() {
  QStringList folders{Folders::DataSubFolder(QStringLiteral("Cdi"))};
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // The user's data location is added only when the platform reports one. cleanPath tidies the
  // joined path before the trailing "/" is appended, so removeDuplicates can drop it when it reads
  // the same as the data folder entry.
  if (!home.isEmpty())
    folders << QDir::cleanPath(home + QStringLiteral("/corvida/Cdi")) + QLatin1Char('/');
  folders.removeDuplicates();
  return folders;
}

bool FilesPresent(const QString& folder) {
  // An empty path is refused outright, since a QDir of an empty path looks in the current
  // directory.
  if (folder.isEmpty() || folder.contains(QLatin1Char(','))) return false;
  const QDir dir(folder);
  for (const QString& name : ApplicationFiles())
    if (!QFileInfo(dir.filePath(name)).isFile()) return false;
  return true;
}

QString Folder() {
  const QStringList folders = SearchFolders();
  for (const QString& folder : folders)
    if (FilesPresent(folder)) return folder;
  // When no folder holds the files, the first candidate is still returned so the page has a folder
  // to point at; value(0) gives an empty string for an empty list.
  return folders.value(0);
}

QString FoldersText() {
  QStringList quoted;
  for (const QString& folder : SearchFolders())
    quoted << QLatin1Char('"') + QDir::toNativeSeparators(folder) + QLatin1Char('"');
  return quoted.join(QLatin1Char(' ') + Tr(QStringLiteral("or")) + QLatin1Char(' '));
}

QString MissingFilesRefusal() {
  // Empty means no refusal; the check runs against the same folder that Folder() hands out.
  if (FilesPresent(Folder())) return {};
  return FormatS(Tr(QStringLiteral(
                     "The option \"default cdi application\" needs the CD-i application files "
                     "%s, which are not installed: Corvida does not ship them")),
                 ApplicationFiles().join(QStringLiteral(", "))) +
         QLatin1Char('.') + QLatin1Char('\n') +
         FormatS(Tr(QStringLiteral("Put them in %s, or untick \"Default CD-i Application\"")),
                 FoldersText()) +
         QLatin1Char('.');
}

}  // namespace CdiFiles
