#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "../model/ModelTestHelpers.h"
#include "TestSupport.h"
#include "exec/LogLines.h"
#include "platform/FreeSpace.h"
#include "vcdimager/AuthoringPreparation.h"

namespace {

// A small tmpfs mounted on a folder for the life of the object (root only).
class TMountedTmpfs {
 public:
  explicit TMountedTmpfs(const QString& folder) : m_folder(folder) {
    QDir().mkpath(folder);
    m_mounted =
        ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") == 0;
  }
  ~TMountedTmpfs() {
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
  }
  bool Mounted() const { return m_mounted; }
  // Writes until the file system refuses a byte more.
  void Fill() const {
    QFile f(m_folder + QStringLiteral("/fill"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    while (f.write("x", 1) == 1) {
    }
  }

 private:
  QString m_folder;
  bool m_mounted = false;
};

// The reading of path as an unprivileged user would get it: in a child process that has
// dropped root, since root passes every permission check.
std::optional<bool> ReadableAsUser(const QString& path) {
  if (::geteuid() != 0) return FreeSpace::FreeBytes(path).has_value();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(FreeSpace::FreeBytes(path).has_value() ? 1 : 0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
    return std::nullopt;
  return WEXITSTATUS(status) == 1;
}

struct TPreparation {
  TScriptedUserInterface ui;
  TMpegFiles files;
  TAuthoringPreparation prep;
  TAuthoringInput input;
  QStringList log;

  explicit TPreparation(const QString& outputName) {
    files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
    files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    input.ExpertMode = true;
    input.UseTemporaryName = false;
    prep.OutputName = outputName;
    prep.Log = [this](const QString& line) { log << line; };
  }
  bool Run() { return bool(prep.Prepare(files, input)); }
  QString OnlyMessage() const { return ui.Requests.size() == 1 ? ui.Requests[0].Text : QString(); }
};

}  // namespace

class TestFreeSpace : public QObject {
  Q_OBJECT

 private slots:
  // A folder on the disk, a file in it, and a folder still to be made all read the free
  // space of the same file system, as the system itself reports it.
  void normalFolder_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("the folder") << "";
    QTest::newRow("a file in it") << "file.bin";
    QTest::newRow("folders still to be made") << "new/deeper/disc.bin";
    QTest::newRow("relative to the current folder") << "@relative";
  }
  void normalFolder() {
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("file.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QString path = relative.isEmpty() ? dir.path() : dir.filePath(relative);
    if (relative == "@relative") {
      const QString previous = QDir::currentPath();
      QVERIFY(QDir::setCurrent(dir.path()));
      const std::optional<qint64> bytes = FreeSpace::FreeBytes("sub/disc.bin");
      QVERIFY(QDir::setCurrent(previous));
      QVERIFY(bytes.has_value());
      QVERIFY(*bytes > 0);
      return;
    }
    const std::optional<qint64> bytes = FreeSpace::FreeBytes(path);
    QVERIFY(bytes.has_value());
    QVERIFY(*bytes > 0);
    const QStorageInfo storage(dir.path());
    if (storage.isValid()) {
      // Others write to the same disk meanwhile: the readings agree within a margin.
      QVERIFY2(
          qAbs(*bytes - storage.bytesAvailable()) < qint64(512) * 1024 * 1024,
          qPrintable(QStringLiteral("%1 against %2").arg(*bytes).arg(storage.bytesAvailable())));
      QCOMPARE(FreeSpace::MountPoint(path), storage.rootPath());
    }
    QVERIFY(!FreeSpace::MountPoint(path).isEmpty());
  }

  // A full disk reads 0, not "unknown", and its mount point keeps its letter case.
  void fullTmpfs() {
    if (::geteuid() != 0) QSKIP("mounting a tmpfs needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mountPoint = dir.filePath("Full-Disk");
    TMountedTmpfs tmpfs(mountPoint);
    if (!tmpfs.Mounted()) QSKIP("this system does not let the test mount a tmpfs");
    const std::optional<qint64> empty = FreeSpace::FreeBytes(mountPoint);
    QVERIFY(empty.has_value());
    QVERIFY(*empty > 0 && *empty <= 256 * 1024);
    tmpfs.Fill();
    QCOMPARE(FreeSpace::FreeBytes(mountPoint), std::optional<qint64>(0));
    QCOMPARE(FreeSpace::FreeBytes(mountPoint + "/not/yet/disc.xml"), std::optional<qint64>(0));
    QCOMPARE(FreeSpace::MountPoint(mountPoint + "/disc.xml"), mountPoint);

    // The preparation refuses it through the real reading, naming the mount point as it is.
    TPreparation run(mountPoint + "/disc.bin");
    run.input.XmlOnly = true;
    QVERIFY(!run.Run());
    QVERIFY2(run.OnlyMessage().startsWith("\rNot enough Disk Space on " + mountPoint + "    "),
             qPrintable(run.OnlyMessage()));
    QVERIFY(run.OnlyMessage().contains("Available Hard Disk Space: 0 KB"));
    QVERIFY(run.log.isEmpty());
  }

  // A folder that cannot be reached has no reading at all.
  void unreadableFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkpath(locked + "/inside"));
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    const std::optional<bool> readable = ReadableAsUser(locked + "/inside/disc.bin");
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    QVERIFY2(readable.has_value(), "the unprivileged reading did not run");
    QVERIFY(!*readable);
    QVERIFY(!FreeSpace::FreeBytes(QString()).has_value());
    // Only a missing folder is walked past: a file in the way is no folder to read.
    QFile file(dir.filePath("plain"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!FreeSpace::FreeBytes(dir.filePath("plain/under/disc.bin")).has_value());
  }

  // The preparation's disk space check: a real 0 refuses, an unknown reading goes on with a
  // note in the log.
  void preparation_data() {
    QTest::addColumn<bool>("xmlOnly");
    QTest::addColumn<qint64>("freeBytes");  // -1: cannot be read
    QTest::addColumn<bool>("accepted");
    QTest::newRow("xml only, full disk") << true << qint64(0) << false;
    QTest::newRow("image, full disk") << false << qint64(0) << false;
    QTest::newRow("xml only, unknown") << true << qint64(-1) << true;
    QTest::newRow("image, unknown") << false << qint64(-1) << true;
    QTest::newRow("image, enough") << false << qint64(100) * 1024 * 1024 << true;
  }
  void preparation() {
    QFETCH(bool, xmlOnly);
    QFETCH(qint64, freeBytes);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TPreparation run(dir.filePath("disc.bin"));
    run.input.XmlOnly = xmlOnly;
    run.prep.FreeBytes = [freeBytes](const QString&) -> std::optional<qint64> {
      if (freeBytes < 0) return std::nullopt;
      return freeBytes;
    };
    QCOMPARE(run.Run(), accepted);
    QCOMPARE(run.prep.FreeSpaceKnown, freeBytes >= 0);
    if (!accepted) {
      QVERIFY2(run.OnlyMessage().startsWith("\rNot enough Disk Space on " +
                                            FreeSpace::MountPoint(dir.path())),
               qPrintable(run.OnlyMessage()));
      return;
    }
    QVERIFY(run.ui.Requests.isEmpty());
    if (freeBytes < 0) {
      QCOMPARE(run.log.size(), 1);
      const TLogEntry note = ClassifyLogLine(run.log[0], true, false);
      QCOMPARE(note.EntryKind, TLogEntry::Kind::Warning);
      QVERIFY2(note.Text.startsWith("The free disk space on ") &&
                   note.Text.endsWith(" could not be read: it is not checked"),
               qPrintable(note.Text));
    } else {
      QVERIFY(run.log.isEmpty());
    }
  }
};

QTEST_GUILESS_MAIN(TestFreeSpace)
#include "tst_freespace.moc"
