#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include "TestSupport.h"
#include "vcdimager/ProjectFile.h"

// corvida-cli's project commands from the outside: several corvida-cli processes on one
// project, and the project file each command leaves behind.
namespace {

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

TRun Finish(QProcess& process) {
  TRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

void Start(QProcess& process, const QStringList& args) {
  process.start(QStringLiteral(CORVIDA_CLI_PATH), args);
}

TRun Cli(const QStringList& args) {
  QProcess process;
  Start(process, args);
  if (!process.waitForStarted(30000)) return {};
  return Finish(process);
}

QString Describe(const TRun& run) {
  return QStringLiteral("exit %1\n%2\n%3").arg(run.Code).arg(run.Out, run.Err);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestCliProject : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  int m_folders = 0;

  QString Folder() {
    const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_folders));
    QDir().mkpath(folder);
    return folder;
  }

  // A copy of a test medium in a folder (its analysis cache is written next to it).
  static QString Copy(const QString& folder, const QString& media) {
    const QString to = folder + QLatin1Char('/') + media;
    if (!QFile::exists(to)) QFile::copy(TestMediaPath(media), to);
    return to;
  }

  // A VCD 2.0 project of one sequence with PlayBack Control, made by "corvida-cli new".
  QString NewProject(const QString& folder) {
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        Cli({QStringLiteral("new"), QStringLiteral("-t"), QStringLiteral("vcd20"),
             QStringLiteral("-s"), QStringLiteral("pal"), QStringLiteral("--pbc"),
             Copy(folder, QStringLiteral("pal_vcd_6s.mpg")), QStringLiteral("-o"), project});
    if (made.Code != 0) qWarning().noquote() << Describe(made);
    return project;
  }

  static TProjectDocument Read(const QString& project) {
    TProjectDocument doc;
    if (const auto error = ReadProjectFile(project, doc)) qWarning() << error->Message();
    return doc;
  }

  static bool HasFolder(const TProjectDocument& doc, const QString& name) {
    for (const TProjectFsNode& node : doc.FileSystem)
      if (node.IsFolder && node.Name == name) return true;
    return false;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(CORVIDA_CLI_PATH)).isExecutable(), "corvida-cli missing");
    QVERIFY2(QFileInfo(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg"))).size() > 0,
             "test media missing");
  }

  // Two corvida-cli processes changing one project at the same time: the second waits for the
  // first, and the project ends with both changes.
  void parallelChangesAreBothKept() {
    const QString folder = Folder();
    const QString project = NewProject(folder);
    QVERIFY(QFile::exists(project));
    for (int round = 1; round <= 6; ++round) {
      const QString album = QStringLiteral("ALBUM%1").arg(round);
      const QString dir = QStringLiteral("DIR%1").arg(round);
      QProcess options;
      QProcess iso;
      Start(options, {QStringLiteral("options"), QStringLiteral("--album"), album, project});
      Start(iso,
            {QStringLiteral("iso"), QStringLiteral("--mkdir"), QLatin1Char('/') + dir, project});
      const TRun first = Finish(options);
      const TRun second = Finish(iso);
      QVERIFY2(first.Code == 0, qPrintable(Describe(first)));
      QVERIFY2(second.Code == 0, qPrintable(Describe(second)));
      const TProjectDocument doc = Read(project);
      QCOMPARE(doc.Properties.AlbumId, album);
      QVERIFY2(HasFolder(doc, dir), qPrintable(QString::fromUtf8(ReadAll(project))));
    }
    QVERIFY(!QFile::exists(project + QStringLiteral(".lock")));
  }

  // While another program holds the project's lock, a change waits for it, says why, and
  // follows once the lock is given up.
  void changeWaitsForTheLock() {
    const QString folder = Folder();
    const QString project = NewProject(folder);
    QLockFile lock(project + QStringLiteral(".lock"));
    QVERIFY(lock.tryLock(0));
    QProcess options;
    Start(options,
          {QStringLiteral("options"), QStringLiteral("--album"), QStringLiteral("MINE"), project});
    QVERIFY(options.waitForStarted(30000));
    QTest::qWait(1500);
    QCOMPARE(options.state(), QProcess::Running);
    QCOMPARE(Read(project).Properties.AlbumId, QString());
    lock.unlock();
    const TRun run = Finish(options);
    QVERIFY2(run.Code == 0, qPrintable(Describe(run)));
    QCOMPARE(Read(project).Properties.AlbumId, QStringLiteral("MINE"));
    QVERIFY2(run.Err.contains(QStringLiteral("is being changed by")), qPrintable(run.Err));
  }

  // The items of an imported description pass the checks of an added file: an empty file,
  // noise with an MPEG name and devices are refused, naming the file, and no project is
  // written; a real MPEG file is taken.
  void importedItemsPassTheAddChecks_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("taken");
    QTest::newRow("MPEG file") << "%pal_vcd_6s.mpg" << true;
    QTest::newRow("empty file") << "%empty.mpg" << false;
    QTest::newRow("noise") << "%noise.mpg" << false;
    QTest::newRow("/dev/zero") << "/dev/zero" << false;
    QTest::newRow("/dev/null") << "/dev/null" << false;
    QTest::newRow("/dev/urandom") << "/dev/urandom" << false;
  }
  void importedItemsPassTheAddChecks() {
    QFETCH(QString, source);
    QFETCH(bool, taken);
    const QString folder = Folder();
    QString src = source;
    if (source == QLatin1String("%pal_vcd_6s.mpg")) {
      src = Copy(folder, source.mid(1));
    } else if (source.startsWith(QLatin1Char('%'))) {
      src = folder + QLatin1Char('/') + source.mid(1);
      QFile file(src);
      QVERIFY(file.open(QIODevice::WriteOnly));
      if (source.contains(QLatin1String("noise")))
        for (int i = 0; i < 4096; ++i) file.write(QByteArray::number(i * 7919 % 251));
    }
    const QString description = folder + QStringLiteral("/d.xml");
    QFile xml(description);
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write(
        "<?xml version=\"1.0\"?>\n<videocd xmlns=\"http://www.gnu.org/software/vcdimager/"
        "1.0/\" class=\"vcd\" version=\"2.0\">\n<sequence-items><sequence-item src=\"" +
        src.toUtf8() +
        "\" id=\"sequence-00\"><default-entry id=\"entry-000\"/></sequence-item>"
        "</sequence-items>\n</videocd>\n");
    xml.close();
    const QString project = folder + QStringLiteral("/imported.cpj");
    const TRun run = Cli({QStringLiteral("import"), description, QStringLiteral("-o"), project});
    if (taken) {
      QVERIFY2(run.Code == 0, qPrintable(Describe(run)));
      QCOMPARE(Read(project).Items.size(), 1);
      return;
    }
    QVERIFY2(run.Code == 1, qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(QFileInfo(src).fileName()), qPrintable(run.Err));
    QVERIFY(!QFile::exists(project));
  }

  // A signal during a project's analysis (a stand-in analyser that hangs) ends the command
  // within a second or two, with the signal's exit code, and nothing is saved.
  void signalDuringAnalysisSavesNothing_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("command");
    QTest::newRow("SIGTERM, options") << int(SIGTERM) << "options";
    QTest::newRow("SIGINT, options") << int(SIGINT) << "options";
    QTest::newRow("SIGTERM, import") << int(SIGTERM) << "import";
  }
  void signalDuringAnalysisSavesNothing() {
    QFETCH(int, signal);
    QFETCH(QString, command);
    const QString folder = Folder();
    const QString project = NewProject(folder);
    QVERIFY(QFile::exists(project));
    // The analysis cache would answer at once.
    for (const QString& cache : QDir(folder).entryList({QStringLiteral("pal_vcd_6s.mpg.*")}))
      QVERIFY(QFile::remove(folder + QLatin1Char('/') + cache));
    const QString tools = folder + QStringLiteral("/tools");
    QVERIFY(QDir().mkpath(tools));
    QFile standIn(tools + QStringLiteral("/vcdxminfo"));
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    standIn.write(
        "#!/bin/sh\n"
        "case \"$1\" in -V|--version) echo \"vcdxminfo (GNU VCDImager) 2.0.1\"; exit 0;; esac\n"
        "exec sleep 300\n");
    standIn.close();
    standIn.setPermissions(standIn.permissions() | QFileDevice::ExeOwner);
    const QByteArray before = ReadAll(project);

    QStringList args;
    const QString imported = folder + QStringLiteral("/imported.cpj");
    if (command == QLatin1String("options")) {
      args = {QStringLiteral("options"), QStringLiteral("--album"), QStringLiteral("LATE"),
              project};
    } else {
      const QString description = folder + QStringLiteral("/d.xml");
      QFile xml(description);
      QVERIFY(xml.open(QIODevice::WriteOnly));
      xml.write(
          "<?xml version=\"1.0\"?>\n<videocd xmlns=\"http://www.gnu.org/software/vcdimager/"
          "1.0/\" class=\"vcd\" version=\"2.0\">\n<sequence-items><sequence-item "
          "src=\"pal_vcd_6s.mpg\" id=\"sequence-00\"><default-entry id=\"entry-000\"/>"
          "</sequence-item></sequence-items>\n</videocd>\n");
      xml.close();
      args = {QStringLiteral("import"), description, QStringLiteral("-o"), imported};
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               tools + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    process.setProcessEnvironment(env);
    Start(process, args);
    QVERIFY(process.waitForStarted(30000));
    // The analyser is running (its sleep is a child of corvida-cli).
    QTest::qWait(1500);
    QCOMPARE(process.state(), QProcess::Running);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    QVERIFY2(process.waitForFinished(3000), "the signal was not honoured");
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(process.exitCode(), 128 + signal);
    QCOMPARE(ReadAll(project), before);
    QVERIFY(!QFile::exists(imported));
  }

  // A project's name leaves room for the temporary file of its saves: the longest name that
  // can be saved again is made, a longer one is refused before any work.
  void projectNameFitsItsSaves_data() {
    QTest::addColumn<int>("length");  // of the file name, in bytes
    QTest::addColumn<bool>("taken");
    QTest::newRow("248 bytes") << 248 << true;
    QTest::newRow("249 bytes") << 249 << false;
    QTest::newRow("255 bytes") << 255 << false;
  }
  void projectNameFitsItsSaves() {
    QFETCH(int, length);
    QFETCH(bool, taken);
    const QString folder = Folder();
    const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".cpj");
    const QString project = folder + QLatin1Char('/') + name;
    const TRun made =
        Cli({QStringLiteral("new"), QStringLiteral("-t"), QStringLiteral("vcd20"),
             QStringLiteral("-s"), QStringLiteral("pal"),
             Copy(folder, QStringLiteral("pal_vcd_6s.mpg")), QStringLiteral("-o"), project});
    if (!taken) {
      QVERIFY2(made.Code == 1, qPrintable(Describe(made)));
      QVERIFY2(made.Err.contains(QStringLiteral("is too long for a project file")),
               qPrintable(made.Err));
      QVERIFY(!QFile::exists(project));
      return;
    }
    QVERIFY2(made.Code == 0, qPrintable(Describe(made)));
    const TRun changed =
        Cli({QStringLiteral("options"), QStringLiteral("--album"), QStringLiteral("X"), project});
    QVERIFY2(changed.Code == 0, qPrintable(Describe(changed)));
    QCOMPARE(Read(project).Properties.AlbumId, QStringLiteral("X"));
  }

  // options changes the project as the Options page does: the default wait and the numeric
  // keys reach every selection that follows the defaults, the next-volume options follow the
  // page's rule, and the album is stored as the page stores it.
  void optionsAsTheOptionsPage() {
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        Cli({QStringLiteral("new"), QStringLiteral("-t"), QStringLiteral("vcd20"),
             QStringLiteral("-s"), QStringLiteral("pal"), QStringLiteral("--pbc"),
             Copy(folder, QStringLiteral("pal_vcd_6s.mpg")),
             Copy(folder, QStringLiteral("still_vcd_352.mpg")), QStringLiteral("-o"), project});
    QVERIFY2(made.Code == 0, qPrintable(Describe(made)));
    // The label stays the disc type's: FillVolumeLabel is off by default, as in the window.
    QCOMPARE(Read(project).Properties.VolumeId, QStringLiteral("VIDEOCD"));

    TRun run = Cli({QStringLiteral("options"), QStringLiteral("--wait"), QStringLiteral("7"),
                    QStringLiteral("--numeric-keys"), QStringLiteral("off"), project});
    QVERIFY2(run.Code == 0, qPrintable(Describe(run)));
    TProjectDocument doc = Read(project);
    QCOMPARE(doc.Selections.size(), 2);
    for (const TProjectSelection& s : doc.Selections) {
      if (s.HasWait) QCOMPARE(s.Wait, 7);
      QVERIFY(!s.Keys);
    }
    QVERIFY(doc.Selections[0].HasWait);

    run = Cli({QStringLiteral("options"), QString::fromUtf8("--album"),
               QString::fromUtf8("\u00c9T\u00c9 \u00e9t\u00e9"), QStringLiteral("--volumes"),
               QStringLiteral("1/3"), QStringLiteral("--next-volume-sequence2"),
               QStringLiteral("on"), project});
    QVERIFY2(run.Code == 0, qPrintable(Describe(run)));
    doc = Read(project);
    QCOMPARE(doc.Properties.AlbumId, QStringLiteral("ETE_ETE"));
    QVERIFY(doc.Properties.NextVolumeUseSequence2);

    const QByteArray before = ReadAll(project);
    run = Cli({QStringLiteral("options"), QStringLiteral("--volumes"), QStringLiteral("3/3"),
               QStringLiteral("--next-volume-lid2"), QStringLiteral("on"), project});
    QVERIFY2(run.Code == 2, qPrintable(Describe(run)));
    QCOMPARE(ReadAll(project), before);
  }

  // With FillVolumeLabel on, new names the disc after its first item, as the window does.
  void newNamesTheDiscAsTheWindow() {
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made = Cli(
        {QStringLiteral("new"), QStringLiteral("--set"), QStringLiteral("FillVolumeLabel=1"),
         QStringLiteral("-t"), QStringLiteral("vcd20"), QStringLiteral("-s"), QStringLiteral("pal"),
         Copy(folder, QStringLiteral("pal_vcd_6s.mpg")), QStringLiteral("-o"), project});
    QVERIFY2(made.Code == 0, qPrintable(Describe(made)));
    QVERIFY2(Read(project).Properties.VolumeId != QStringLiteral("VIDEOCD"),
             qPrintable(Read(project).Properties.VolumeId));
  }
};

QTEST_GUILESS_MAIN(TestCliProject)
#include "tst_cli_project.moc"
