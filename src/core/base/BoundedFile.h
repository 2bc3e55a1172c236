#pragma once

#include <QByteArray>
#include <QString>

// Reading a file the program did not write itself (a project, a cache, a settings or language
// file) without trusting it: only a regular file is read (a named pipe would block, a device
// such as /dev/zero never ends), and only up to a size limit, checked before reading.
namespace BoundedFile {

enum class TRefusal { None, Missing, NotRegular, TooLarge, Unreadable };

struct TRead {
  QByteArray Bytes;
  TRefusal Refusal = TRefusal::None;
  // Why the file was refused, in words ("it is not a regular file", "No such file or
  // directory"); empty when it was read.
  QString Reason;
  bool Ok() const { return Refusal == TRefusal::None; }
};

TRead Read(const QString& fileName, qint64 limit);

}  // namespace BoundedFile
