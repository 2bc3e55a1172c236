/*
 * Reads a file into memory only when fstat shows a regular file within the size limit. The read
 * loop fills a buffer sized from that stat and widens it in 64 KiB steps, so a file that grew
 * after the stat is still held to the limit. Each refusal is a TRead built by Refused, carrying
 * its kind and its reason in words.
 */
#include "base/BoundedFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace BoundedFile {

namespace {

TRead Refused(TRefusal refusal, const QString& reason) {
  TRead read;
  read.Refusal = refusal;
  read.Reason = reason;
  return read;
}

QString SystemReason(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Mebibytes with one decimal: 1572864 bytes gives "1.5".
QString MegabytesText(qint64 bytes) {
  return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1);
}

}  // namespace

TRead Read(const QString& fileName, qint64 limit) {
  const QByteArray path = QFile::encodeName(fileName);
  // Not blocking: opening a named pipe with no writer must not wait.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // Only a missing file (ENOENT) is told apart; every other open error reads as Unreadable, in
    // the system's wording.
    return Refused(error == ENOENT ? TRefusal::Missing : TRefusal::Unreadable, SystemReason(error));
  }
  // Closes the descriptor on each return below, refusals included.
  struct FdCloser {
    int Fd;
    ~FdCloser() { ::close(Fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Refused(TRefusal::Unreadable, SystemReason(errno));
  if (!S_ISREG(info.st_mode))
    return Refused(TRefusal::NotRegular, QStringLiteral("it is not a regular file"));
  if (info.st_size > limit)
    return Refused(TRefusal::TooLarge, QStringLiteral("it is larger than %1 MB (%2 MB)")
                                           .arg(MegabytesText(limit), MegabytesText(info.st_size)));
  TRead read;
  read.Bytes.resize(static_cast<qsizetype>(info.st_size));
  qint64 done = 0;
  // A file that grows while it is read is read up to the limit and refused beyond it.
  for (;;) {
    if (done == read.Bytes.size()) {
      if (done > limit)
        return Refused(TRefusal::TooLarge,
                       QStringLiteral("it is larger than %1 MB").arg(MegabytesText(limit)));
      // The buffer is widened to at most limit + 1, so one byte past the limit can arrive and be
      // refused. With limit 100000 and a 40000-byte file, the buffer grows to 100001, the next
      // read returns 0 and the loop ends.
      read.Bytes.resize(static_cast<qsizetype>(qMin(limit + 1, done + 65536)));
      if (done == read.Bytes.size()) break;
    }
    const ssize_t n = ::read(fd, read.Bytes.data() + done, read.Bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Refused(TRefusal::Unreadable, SystemReason(errno));
    }
    if (n == 0) break;
    done += n;
  }
  read.Bytes.truncate(static_cast<qsizetype>(done));
  return read;
}

}  // namespace BoundedFile
