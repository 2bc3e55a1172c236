#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDirIterator>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>

#include "TestSupport.h"

// File names a user may well have (accents, other scripts, quotes, shell characters, a leading
// dash, long names) through every corvida-cli command that takes or makes a file: new, stills,
// iso --add, chapters --import, author (cue and toc), rip. Each command must find the user's
// file, write its output where asked, and keep the name where the name appears (the project,
// the description); the rip gives the sources back byte for byte; and since the tools are
// started without a shell, a name that would run a command in one runs nothing.
namespace {

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

TRun RunProgram(const QString& program, const QStringList& args, const QString& workDir = {},
                const QString& tempFolder = {}) {
  TRun run;
  QProcess process;
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  if (!tempFolder.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempFolder);
    process.setProcessEnvironment(env);
  }
  process.start(program, args);
  if (!process.waitForStarted(30000)) return run;
  if (!process.waitForFinished(600000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TRun Cli(const QStringList& args, const QString& workDir = {}) {
  return RunProgram(QStringLiteral(CORVIDA_CLI_PATH), args, workDir);
}

// corvida-cli with arguments given as bytes, which need not be UTF-8 (a QProcess argument is
// text): started with posix_spawn, its standard error kept in a file.
TRun CliBytes(const QList<QByteArray>& args, const QString& errFile) {
  TRun run;
  QList<QByteArray> all{QByteArray(CORVIDA_CLI_PATH)};
  all += args;
  std::vector<char*> argv;
  for (QByteArray& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray err = QFile::encodeName(errFile);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return run;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return run;
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  QFile file(errFile);
  if (file.open(QIODevice::ReadOnly)) run.Err = QString::fromUtf8(file.readAll());
  return run;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
  return path;
}

bool SameBytes(const QString& a, const QString& b) {
  const QByteArray x = ReadAll(a);
  return !x.isEmpty() && x == ReadAll(b);
}

// The source paths a description names, by element, as an XML reader gives them back.
QMultiMap<QString, QString> DescribedSources(const QString& xmlFile) {
  QMultiMap<QString, QString> sources;
  QFile file(xmlFile);
  if (!file.open(QIODevice::ReadOnly)) return sources;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (!xml.readNext() || !xml.isStartElement()) continue;
    const QString src = xml.attributes().value(QStringLiteral("src")).toString();
    if (!src.isEmpty()) sources.insert(xml.name().toString(), src);
  }
  return sources;
}

// Every file below a folder whose name starts with the prefix: by default, what a name would
// have made had a shell run it.
QStringList Planted(const QString& folder, const QString& prefix = QStringLiteral("PWNED")) {
  QStringList found;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileName().startsWith(prefix)) found << path;
  }
  return found;
}

}  // namespace

class TestNamesEndToEnd : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  int m_cases = 0;
  QString m_picture;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(CORVIDA_CLI_PATH)).isExecutable(), "corvida-cli missing");
    QVERIFY2(QFileInfo(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg"))).size() > 0,
             "test media missing");
    m_picture = m_dir.filePath(QStringLiteral("picture.jpg"));
    const TRun ffmpeg =
        RunProgram(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                                              "-i", "testsrc=size=352x288:rate=1", "-pix_fmt",
                                              "yuvj420p", "-frames:v", "1", m_picture});
    QVERIFY2(ffmpeg.Code == 0, qPrintable(ffmpeg.Err));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
  }

  // folder: a folder below the case's that holds every file; name: the base name of every
  // input and output file.
  void hostileNames_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("accents") << QStringLiteral("été à Noël") << QStringLiteral("Vidéo");
    QTest::newRow("other scripts") << QStringLiteral("Ωλ 日本") << QStringLiteral("łódź 😀");
    QTest::newRow("quotes") << QStringLiteral("it's") << QStringLiteral("the \"best\" 'one'");
    QTest::newRow("dollar and backquotes")
        << QStringLiteral("$HOME") << QStringLiteral("$(touch PWNED1) `touch PWNED2` ${PATH}");
    QTest::newRow("semicolon and pipe")
        << QStringLiteral("a;b") << QStringLiteral("x; touch PWNED3 | touch PWNED4 #");
    QTest::newRow("percent") << QStringLiteral("100%") << QStringLiteral("%d %s %n %% %1");
    QTest::newRow("ampersand and markup")
        << QStringLiteral("a & b") << QStringLiteral("x&amp;y &lt;z> & touch PWNED5 &");
    QTest::newRow("leading dash") << QStringLiteral("-rf") << QStringLiteral("-o --help");
    // 200 bytes: with the longest suffix a command adds (".mpg.vxm") the name stays below the
    // file system's 255.
    QTest::newRow("200 bytes") << QString() << QString(200, QLatin1Char('n'));
    QTest::newRow("200 bytes of accents") << QStringLiteral("é") << QString(100, QChar(0xE9));
    QTest::newRow("everything at once")
        << QStringLiteral("-é'\"$;%&:")
        << QStringLiteral("-Vidéo 'q\" $(touch PWNED6);%s&amp; `touch PWNED7`");
  }
  void hostileNames() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const QString caseFolder = m_dir.filePath(QStringLiteral("case%1").arg(++m_cases));
    const QString f = folder.isEmpty() ? caseFolder : caseFolder + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(f));
    const QString base = f + QLatin1Char('/') + name;
    const QString video = base + QStringLiteral(".mpg");
    const QString picture = base + QStringLiteral(".jpg");
    const QString text = base + QStringLiteral(".txt");
    const QString chapters = base + QStringLiteral(".chapters");
    const QString project = base + QStringLiteral(".cpj");
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")), video));
    QVERIFY(QFile::copy(m_picture, picture));
    WriteFile(text, "a file of the user's\n");
    // A folder of the user's, added with its content by a folder scan.
    const QString more =
        f + (folder.isEmpty() ? QStringLiteral("/more") : QStringLiteral("/more ") + folder);
    const QString moreText =
        WriteFile(more + QLatin1Char('/') + name + QStringLiteral(".txt"), "more\n");
    WriteFile(chapters, "00:00:02.000\n00:00:04.000\n");

    // stills: the picture's still is named after it in the output folder.
    const QString stillsFolder = f + QStringLiteral("/stills ") + folder;
    QVERIFY(QDir().mkpath(stillsFolder));
    const TRun stills = Cli({QStringLiteral("stills"), QStringLiteral("-t"), QStringLiteral("vcd"),
                             QStringLiteral("-s"), QStringLiteral("pal"), QStringLiteral("-o"),
                             stillsFolder, picture});
    QVERIFY2(stills.Code == 0, qPrintable(stills.Out + stills.Err));
    const QString still = stillsFolder + QLatin1Char('/') + name + QStringLiteral(".mpg");
    QVERIFY2(QFileInfo(still).size() > 0, qPrintable(stills.Out + stills.Err));

    // new: the project names the user's files.
    const TRun made = Cli({QStringLiteral("new"), QStringLiteral("-t"), QStringLiteral("vcd20"),
                           QStringLiteral("-s"), QStringLiteral("pal"), QStringLiteral("--pbc"),
                           QStringLiteral("-o"), project, video, still});
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    QCOMPARE(made.Out.trimmed(), project);

    // iso --add and chapters --import change the project in place.
    const TRun iso = Cli({QStringLiteral("iso"), project, QStringLiteral("--add"),
                          text + QStringLiteral(":/DOCS"), QStringLiteral("--add"), more,
                          QStringLiteral("--list")});
    QVERIFY2(iso.Code == 0, qPrintable(iso.Err));
    QVERIFY2(iso.Out.contains(text), qPrintable(iso.Out));
    QVERIFY2(iso.Out.contains(moreText), qPrintable(iso.Out));
    const TRun chapter = Cli({QStringLiteral("chapters"), project, QStringLiteral("1"),
                              QStringLiteral("--import"), chapters});
    QVERIFY2(chapter.Code == 0, qPrintable(chapter.Err));

    // author, cue sheet: the image beside the project, named after it.
    const TRun cue = Cli({QStringLiteral("author"), project});
    QVERIFY2(cue.Code == 0, qPrintable(cue.Err));
    const QString bin = base + QStringLiteral(".bin");
    const QString cueFile = base + QStringLiteral(".cue");
    QVERIFY2(QFileInfo(bin).size() > 0, qPrintable(cue.Out + cue.Err));
    QVERIFY(cue.Out.contains(bin));
    // The description keeps the user's names.
    const QMultiMap<QString, QString> sources = DescribedSources(base + QStringLiteral(".xml"));
    QCOMPARE(sources.values(QStringLiteral("sequence-item")), QStringList{video});
    QCOMPARE(sources.values(QStringLiteral("segment-item")), QStringList{still});
    QStringList files = sources.values(QStringLiteral("file"));
    files.sort();
    QStringList expected{moreText, text};
    expected.sort();
    QCOMPARE(files, expected);
    const TRun info = RunProgram(QStringLiteral("vcd-info"),
                                 {QStringLiteral("-B"), QStringLiteral("--cue-file=") + cueFile});
    QVERIFY2(info.Code == 0, qPrintable(info.Out + info.Err));
    QVERIFY2(info.Out.contains(QLatin1String("number of segments: 1")), qPrintable(info.Out));
    QVERIFY2(info.Out.contains(QLatin1String("ENTRY[2]")), qPrintable(info.Out));

    // author, table of contents, into a folder of its own: cdrdao reads it.
    const QString tocFolder = f + QStringLiteral("/toc ") + folder;
    QVERIFY(QDir().mkpath(tocFolder));
    const QString tocBase = tocFolder + QLatin1Char('/') + name;
    const TRun toc = Cli({QStringLiteral("author"), project, QStringLiteral("--image"),
                          QStringLiteral("toc"), QStringLiteral("-o"), tocBase});
    QVERIFY2(toc.Code == 0, qPrintable(toc.Err));
    QVERIFY(QFileInfo(tocBase + QStringLiteral("_01.img")).size() > 0);
    const TRun tocInfo =
        RunProgram(QStringLiteral("cdrdao"),
                   {QStringLiteral("toc-info"), tocBase + QStringLiteral(".toc")}, tocFolder);
    QVERIFY2(tocInfo.Code == 0, qPrintable(tocInfo.Out + tocInfo.Err));

    // rip: the description where asked, the MPEG files byte for byte.
    const QString ripFolder = f + QStringLiteral("/rip ") + folder;
    QVERIFY(QDir().mkpath(ripFolder));
    const QString ripXml = ripFolder + QLatin1Char('/') + name + QStringLiteral(".xml");
    const TRun rip = Cli({QStringLiteral("rip"), cueFile, QStringLiteral("-o"), ripXml});
    QVERIFY2(rip.Code == 0, qPrintable(rip.Out + rip.Err));
    const QMultiMap<QString, QString> ripped = DescribedSources(ripXml);
    QCOMPARE(ripped.values(QStringLiteral("sequence-item")).size(), 1);
    QCOMPARE(ripped.values(QStringLiteral("segment-item")).size(), 1);
    QVERIFY(SameBytes(ripFolder + QLatin1Char('/') + ripped.value(QStringLiteral("sequence-item")),
                      video));
    QVERIFY(SameBytes(ripFolder + QLatin1Char('/') + ripped.value(QStringLiteral("segment-item")),
                      still));

    // Nothing ran a name as a command.
    QCOMPARE(Planted(m_dir.path()), QStringList{});
    QCOMPARE(Planted(QDir::currentPath()), QStringList{});
  }

  // A description written by hand (or by another program) in UTF-8: vcdxbuild reads its raw
  // bytes as Latin-1 and could open no accented source path ("Ã©t"...); "build" gives it a copy
  // with numeric references, removed afterwards, and the tool's messages name the user's file.
  void handWrittenDescription_data() {
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<QString>("encoding");  // of the file: "UTF-8", "UTF-8 BOM" or "Latin-1"
    QTest::addColumn<bool>("broken");       // the description has a syntax error
    const QByteArray plain = "<?xml version=\"1.0\"?>\n";
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    QTest::newRow("UTF-8, no encoding declared") << plain << "UTF-8" << false;
    QTest::newRow("UTF-8 declared") << utf8 << "UTF-8" << false;
    QTest::newRow("UTF-8 with a byte-order mark") << plain << "UTF-8 BOM" << false;
    QTest::newRow("Latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") << "Latin-1" << false;
    QTest::newRow("syntax error") << plain << "UTF-8" << true;
  }
  void handWrittenDescription() {
    QFETCH(QByteArray, declaration);
    QFETCH(QString, encoding);
    QFETCH(bool, broken);
    const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_cases));
    const QString temp = folder + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/été")));
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")),
                        folder + QStringLiteral("/été/Vidéo à Noël.mpg")));
    const QString text =
        QString::fromUtf8(declaration) +
        QStringLiteral(
            "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
            "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n"
            "<!-- écrit à la main -->\n"
            "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" "
            "version=\"2.0\">\n"
            "<info><album-id>ÉTÉ</album-id><volume-count>1</volume-count>"
            "<volume-number>1</volume-number><restriction>0</restriction></info>\n"
            "<pvd><volume-id>ETE</volume-id><system-id>CD-RTOS CD-BRIDGE</system-id></pvd>\n"
            "<sequence-items><sequence-item src=\"été/Vidéo à Noël.mpg\" id=\"s\"/>"
            "</sequence-items>\n") +
        (broken ? QStringLiteral("<é") : QStringLiteral("</videocd>\n"));
    QByteArray bytes = encoding == QLatin1String("Latin-1") ? text.toLatin1() : text.toUtf8();
    if (encoding == QLatin1String("UTF-8 BOM")) bytes.prepend("\xEF\xBB\xBF");
    const QString xml = WriteFile(folder + QStringLiteral("/décrit.xml"), bytes);
    const TRun build = RunProgram(QStringLiteral(CORVIDA_CLI_PATH),
                                  {QStringLiteral("build"), xml, QStringLiteral("-o"),
                                   folder + QStringLiteral("/image é"), QStringLiteral("--log")},
                                  {}, temp);
    // The copy is gone.
    QCOMPARE(Planted(temp, QStringLiteral("description-")), QStringList{});
    if (broken) {
      QCOMPARE(build.Code, 1);
      QVERIFY2(build.Err.contains(xml), qPrintable(build.Err));
      QVERIFY2(!build.Err.contains(QLatin1String("description-")), qPrintable(build.Err));
      return;
    }
    QVERIFY2(build.Code == 0, qPrintable(build.Err));
    const TRun info = RunProgram(QStringLiteral("vcd-info"),
                                 {QStringLiteral("-B"), QStringLiteral("--cue-file=") + folder +
                                                            QStringLiteral("/image é.cue")});
    QVERIFY2(info.Out.contains(QLatin1String("AVSEQ01.DAT;1")), qPrintable(info.Out + info.Err));
  }

  // A folder of pictures given to stills: a picture whose name is not UTF-8 text is named with
  // the reason (a folder listing would leave it out without a word), the others are encoded.
  void stillsFolderNotUtf8() {
    const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_cases));
    const QString out = folder + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/in")));
    QVERIFY(QFile::copy(m_picture, folder + QStringLiteral("/in/ok.jpg")));
    const QByteArray raw = QFile::encodeName(folder) + "/in/x\xE9y.jpg";
    QVERIFY(QFile::copy(m_picture, folder + QStringLiteral("/in/tmp.jpg")));
    QVERIFY(::rename(QFile::encodeName(folder + QStringLiteral("/in/tmp.jpg")).constData(),
                     raw.constData()) == 0);
    // Qt cannot remove the file by its name: it goes here.
    const auto remove = qScopeGuard([&raw] { ::unlink(raw.constData()); });
    const TRun stills = Cli({QStringLiteral("stills"), QStringLiteral("-t"), QStringLiteral("vcd"),
                             QStringLiteral("-s"), QStringLiteral("pal"), QStringLiteral("-o"), out,
                             folder + QStringLiteral("/in")});
    QCOMPARE(stills.Code, 1);
    QVERIFY2(stills.Err.contains(QFile::decodeName(raw) +
                                 QStringLiteral(": this file name holds bytes that are not UTF-8")),
             qPrintable(stills.Err));
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("ok.mpg")});
  }

  // A name in bytes that are not UTF-8 text cannot be kept in a project or a description, and
  // read as text it names another file: refused with the bytes shown, nothing made.
  void namesNotUtf8_data() {
    QTest::addColumn<QByteArrayList>("args");  // "@": the case's folder
    QTest::addColumn<QString>("shown");
    QTest::newRow("input of new") << QByteArrayList{"new", "-t", "vcd20",   "-s",
                                                    "pal", "-o", "@/p.cpj", "@/clip\xE9.mpg"}
                                  << "clip\\xE9.mpg";
    QTest::newRow("output of new")
        << QByteArrayList{"new", "-t", "vcd20", "-s", "pal", "-o", "@/p\xFF\xFE.cpj", "@/clip.mpg"}
        << "p\\xFF\\xFE.cpj";
    QTest::newRow("accents in Latin-1 with UTF-8 around")
        << QByteArrayList{"analyse", "@/\xC3\xA9t\xE9.mpg"} << "ét\\xE9.mpg";
  }
  void namesNotUtf8() {
    QFETCH(QByteArrayList, args);
    QFETCH(QString, shown);
    const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_cases));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")),
                        folder + QStringLiteral("/clip.mpg")));
    const QByteArray bytes = QFile::encodeName(folder);
    for (QByteArray& a : args) a.replace('@', bytes);
    // The inputs exist under their own bytes (Qt cannot remove them: they go here).
    QList<QByteArray> made;
    const auto removeMade = qScopeGuard([&made] {
      for (const QByteArray& path : made) ::unlink(path.constData());
    });
    for (const QByteArray& a : args) {
      if (!a.endsWith(".mpg") || QFileInfo::exists(QFile::decodeName(a))) continue;
      const int fd = ::open(a.constData(), O_CREAT | O_WRONLY, 0644);
      QVERIFY(fd >= 0);
      ::close(fd);
      made << a;
    }
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const TRun run = CliBytes(args, m_dir.filePath(QStringLiteral("stderr%1").arg(m_cases)));
    QCOMPARE(run.Code, 1);
    QVERIFY2(run.Err.contains(shown + QStringLiteral("\" is not UTF-8 text")), qPrintable(run.Err));
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
  }
};

QTEST_GUILESS_MAIN(TestNamesEndToEnd)
#include "tst_names_e2e.moc"
