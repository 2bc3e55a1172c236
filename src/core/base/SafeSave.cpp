#include "base/SafeSave.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeSave {

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(strerror(error)); }

// The temporary names QSaveFile gives: the target's name, a dot and six letters or digits.
bool IsTemporaryOf(const QString& candidate, const QString& target) {
  if (candidate.size() != target.size() + 7 || !candidate.startsWith(target) ||
      candidate.at(target.size()) != QLatin1Char('.'))
    return false;
  bool lowerOnly = true;
  for (qsizetype i = target.size() + 1; i < candidate.size(); ++i) {
    const QChar c = candidate.at(i);
    if (c.unicode() > 127 || !c.isLetterOrNumber()) return false;
    if (!c.isLower()) lowerOnly = false;
  }
  // A user's "proj.cpj.backup" is a word, not six random letters and digits.
  return !lowerOnly;
}

}  // namespace

int RemoveStaleTemporaries(const QString& fileName, int minimumAgeSeconds) {
  const QFileInfo target(fileName);
  const QDir folder = target.absoluteDir();
  const QString name = target.fileName();
  const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-minimumAgeSeconds);
  int removed = 0;
  const QFileInfoList entries =
      folder.entryInfoList({name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& entry : entries) {
    if (!IsTemporaryOf(entry.fileName(), name) || entry.isSymLink()) continue;
    if (entry.lastModified().toUTC() > limit) continue;
    if (QFile::remove(entry.absoluteFilePath())) ++removed;
  }
  return removed;
}

std::optional<QString> WriteFile(const QString& fileName, const QByteArray& bytes) {
  RemoveStaleTemporaries(fileName);
  QSaveFile file(fileName);
  // Unbuffered: a write that fails (a full disk) fails here with its own reason, not in a
  // final flush whose error the commit would not tell.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
    if (written <= 0) {
      const QString reason = file.errorString();
      file.cancelWriting();  // the temporary file is removed with the object
      return reason;
    }
    done += written;
  }
  // A file system that allocates late (or a quota) tells a full disk only when the data is
  // flushed.
  if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
    const QString reason = SystemReason(errno);
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) {
    const int error = errno;
    QString reason = file.errorString();
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
      reason = error != 0 ? SystemReason(error) : QStringLiteral("the file could not be replaced");
    return reason;
  }
  return std::nullopt;
}

}  // namespace SafeSave
