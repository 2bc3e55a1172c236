/*
 * Shared test helpers. Path functions join a name to directories fixed at build time.
 * TScriptedUserInterface stands in for the user: it is registered with SetUserInterface when
 * constructed, answers dialogs and file choices from queues the test fills beforehand, and records
 * every request and sound; its destructor unregisters it by setting the interface to null.
 * BuilderDescription writes a VCD 2.0 XML description. TSmallDisk mounts a tmpfs of a given size,
 * which works only for a root process, and Fill uses up its space so that saves hit a full disk.
 */
#include "TestSupport.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

QString TestDataPath(const QString& relative) {
  QString path = QStringLiteral(CORVIDA_TEST_DATA_DIR);
  // An empty name returns the directory itself, with no trailing slash.
  if (!relative.isEmpty()) path += QLatin1Char('/') + relative;
  return path;
}

QString ConsoleHelperPath() { return QStringLiteral(CORVIDA_CONSOLE_HELPER); }

QString TestMediaPath(const QString& name) {
  QString path = QStringLiteral(CORVIDA_TEST_MEDIA_DIR);
  if (!name.isEmpty()) path += QLatin1Char('/') + name;
  return path;
}

// Registering in the constructor means any core code that asks for the user interface reaches this
// object until it is destroyed.
TScriptedUserInterface::TScriptedUserInterface() { SetUserInterface(this); }

TScriptedUserInterface::~TScriptedUserInterface() { SetUserInterface(nullptr); }

TDialogResult TScriptedUserInterface::ShowDialog(const TDialogRequest& request) {
  Requests.append(request);
  TDialogResult result;
  // Each dialog takes the next scripted answer. When the queue is empty the request's own default
  // button is used, so a test scripts only the answers that matter; the "do not show again" flag
  // defaults to false the same way.
  result.Button = Answers.isEmpty() ? request.DefaultButton : Answers.takeFirst();
  result.DoNotShowAgain = DoNotShowAnswers.isEmpty() ? false : DoNotShowAnswers.takeFirst();
  return result;
}

void TScriptedUserInterface::PlaySoundCode(int code) { SoundCodes.append(code); }

void TScriptedUserInterface::PlaySoundName(const QString& name) { SoundNames.append(name); }

void TScriptedUserInterface::StopSound() { ++StopSoundCalls; }

QString TScriptedUserInterface::ChooseExistingFile(const QString& title, const QString& startFolder,
                                                   const QString&) {
  // The filter argument is ignored. The request is logged as "title @ folder", and an empty result
  // stands for a cancelled choice.
  FileRequests << title + QStringLiteral(" @ ") + startFolder;
  return ChosenFiles.isEmpty() ? QString() : ChosenFiles.takeFirst();
}

// Sources are numbered from 1 with four digits. Two sources give Sequence-0001-01 and
// Sequence-0002-01, each with a default entry Chapter-NNNN-01, plus an entry Chapter-NNNN-02
// holding chapterSeconds when that is not empty.
QString BuilderDescription(const QStringList& sources, const QString& volume,
                           const QString& chapterSeconds) {
  QString items;
  int n = 0;
  for (const QString& src : sources) {
    // Pads to width 4 with '0', so 1 becomes "0001".
    const QString num = QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0'));
    items += QStringLiteral(
                 "    <sequence-item src=\"%1\" id=\"Sequence-%2-01\">\n"
                 "      <default-entry id=\"Chapter-%2-01\"/>\n")
                 .arg(src, num);
    if (!chapterSeconds.isEmpty())
      items +=
          QStringLiteral("      <entry id=\"Chapter-%1-02\">%2</entry>\n").arg(num, chapterSeconds);
    items += QStringLiteral("    </sequence-item>\n");
  }
  return QStringLiteral(
             "<?xml version=\"1.0\"?>\n"
             "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
             "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n"
             "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" "
             "version=\"2.0\">\n"
             "  <info>\n    <album-id></album-id>\n    <volume-count>1</volume-count>\n"
             "    <volume-number>1</volume-number>\n    <restriction>0</restriction>\n  </info>\n"
             "  <pvd>\n    <volume-id>%1</volume-id>\n    <system-id>CD-RTOS "
             "CD-BRIDGE</system-id>\n"
             "    <application-id></application-id>\n    <preparer-id/>\n"
             "    <publisher-id>CORVIDA</publisher-id>\n  </pvd>\n"
             "  <sequence-items>\n%2  </sequence-items>\n</videocd>\n")
      .arg(volume, items);
}

namespace {
// Each folder name combines the process id with a per-process counter, so several disks in one
// run, or test processes running side by side, never share a mount point.
QString SmallDiskFolder() {
  static int counter = 0;
  return QDir::temp().filePath(QStringLiteral("corvida-small-disk-%1-%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(++counter));
}
}  // namespace

TSmallDisk::TSmallDisk(int kibibytes) : m_path(SmallDiskFolder()) {
  // Without an effective uid of 0, or if the folder cannot be made, nothing is mounted and
  // m_mounted stays false, which is the case tests skip on.
  if (geteuid() != 0 || !QDir().mkpath(m_path)) return;
  // The default 64 KiB gives the mount option "size=64k".
  const QByteArray options = QStringLiteral("size=%1k").arg(kibibytes).toLatin1();
  m_mounted =
      mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) == 0;
}

TSmallDisk::~TSmallDisk() {
  // MNT_DETACH lets the unmount go ahead even while a file on the disk is still open. rmdir then
  // removes the mount point, and fails without notice if the folder is not empty.
  if (m_mounted) umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
  QDir().rmdir(m_path);
}

QString TSmallDisk::Path(const QString& name) const {
  return name.isEmpty() ? m_path : m_path + QLatin1Char('/') + name;
}

// Appends 512-byte blocks to ".filler" and reads the free space with statvfs before each write, as
// available blocks × fragment size. The last write is cut to free − leave: with 1300 free and
// leave 0, it writes 512, 512, then 276. Unbuffered mode makes each write reach the file system
// before the next measurement. The loop stops once free ≤ leave, when statvfs fails, or when a
// write returns 0 or less, for example because the disk is full.
void TSmallDisk::Fill(qint64 leave) {
  QFile filler(Path(QStringLiteral(".filler")));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  const QByteArray block(512, 'f');
  for (;;) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(m_path).constData(), &info) != 0) return;
    const qint64 free = static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
    if (free <= leave) return;
    if (filler.write(block.constData(), qMin<qint64>(block.size(), free - leave)) <= 0) return;
  }
}
