#pragma once

#include <QString>
#include <QStringList>

// The CD-i application a VCD 1.1 or VCD 2.0 disc may carry ("default cdi application" of the
// image builder). Its files are not free and Corvida does not ship them: they are read from
// the first of the search folders that holds all three application files.
namespace CdiFiles {

// "CDI_VCD.APP", "CDI_TEXT.FNT", "CDI_IMAG.RTF".
QStringList ApplicationFiles();
// The disc's application ID while the default CD-i application is on it: "CDI/CDI_VCD.APP;1".
QString ApplicationId();
// "CDI_VCD.CFG", the optional configuration file.
QString ConfigFile();

// The folders searched, in order, each with a trailing "/": the data folder's "Cdi" and the
// user's own data folder ($XDG_DATA_HOME/corvida/Cdi).
QStringList SearchFolders();

// Whether the folder holds the three application files; a path with a comma never does
// (the image builder's file lists are separated by commas).
bool FilesPresent(const QString& folder);

// The first search folder holding the application; the first search folder when none does.
QString Folder();

// The search folders as a sentence for the page and the refusals.
QString FoldersText();

// The refusal when the application was chosen but its files are missing; empty when they
// are present.
QString MissingFilesRefusal();

}  // namespace CdiFiles
