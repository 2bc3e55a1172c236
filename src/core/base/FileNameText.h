#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File names are held as UTF-8 text throughout: in projects, in descriptions and on the tools'
// command lines. A name the file system holds in other bytes cannot be held that way: each
// such byte reads as U+FFFD, and the name no longer opens the file.
namespace FileNameText {

// Whether the bytes are UTF-8 text: the name read from them gives the same bytes back.
bool IsUtf8(const QByteArray& bytes);
// The bytes as text, each byte that is not part of a UTF-8 character spelt "\xNN".
QString Spelt(const QByteArray& bytes);
// Whether a path as read from the file system stands for a name that is not UTF-8 text: it
// holds U+FFFD and names no file.
bool IsLostName(const QString& path);
// The error box text for such a path: why the file cannot be used, and the path.
QString NotUtf8Text(const QString& path);
// The paths of the entries of a folder whose names are not UTF-8 text, as read (a folder
// listing leaves them out: they name no file once read), in the order of their bytes.
QStringList NotUtf8Entries(const QString& folder);

}  // namespace FileNameText
