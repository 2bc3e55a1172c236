/*
 * Builds Video CD and SVCD projects in memory, turns them into disc images through the real
 * command chain, and checks the results with outside tools. The helpers in the anonymous namespace
 * run a process, write a file, and add a media item with canned analysis. DescribeAndBuild runs
 * the description command and then vcdxbuild through one command manager, validates the XML with
 * xmllint against the DTD dumped once in initTestCase, and reads the cue image with vcd-info. Each
 * test slot fills a project, adjusts PlayBack Control and the ISO tree, and searches the vcd-info
 * text for the expected names.
 */
#include <QProcess>
#include <QtTest>

#include "TestSupport.h"
#include "WriterTestHelpers.h"
#include "exec/CommandsManager.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/CommandXml.h"

// Descriptions written from a model built here are accepted by the real vcdxbuild, validate
// against the builder's own document type, and give discs whose ISO 9660 part holds the
// user's files where the tree put them (read back with vcd-info).
namespace {

// Output and errors come back merged as one string. exitCode is set to -1 on a five-minute (300000
// ms) timeout or an abnormal exit, and otherwise to the process's own exit code.
QString RunTool(const QString& program, const QStringList& args, int* exitCode,
                const QString& workDir = {}) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, args);
  // This also returns false when the program cannot start, so a missing tool shows up as -1 with
  // empty output.
  if (!process.waitForFinished(300000)) {
    process.kill();
    // Waiting after kill lets the process end before QProcess is destroyed.
    process.waitForFinished();
    *exitCode = -1;
    return {};
  }
  *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAll());
}

QString WriteFile(const QString& path, const QByteArray& content) {
  // Parent folders are created first, so nested paths such as files/docs/more/deep.txt work.
  // Returning the path lets calls nest inside AddFile arguments, and a failed open just leaves no
  // file.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
  return path;
}

TMpegFile* AddAnalysed(TTestProject& t, const QString& media, MpegItemKind kind,
                       const QStringList& chapters = {}, bool highResolution = false) {
  // Canned analysis is filled in instead of analysing the media. Each chapter time becomes an
  // entry point of the item.
  auto* item = new TMpegFile(TestMediaPath(media), kind);
  FillKnownAnalysis(*item, kind, highResolution);
  for (const QString& time : chapters) item->AddEntryPoint(time, true);
  t.Files.Add(item);
  return item;
}

}  // namespace

class TestWriterTools : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Path of the DTD dumped in initTestCase. DescribeAndBuild needs it for xmllint.
  QString dtd;

  // Writes the description through the description command, validates it, builds it with
  // vcdxbuild through the build command, and returns what vcd-info reads from the image.
  QString DescribeAndBuild(TTestProject& t, const QString& name) {
    TScriptedUserInterface ui;
    const QString base = dir.filePath(name);
    // The same base gives the XML name and the image base, so the build command below reads
    // exactly the file the description command writes.
    t.Properties->OutputBaseName = base;
    t.Properties->XmlFileName = base + QStringLiteral(".xml");

    TCommandsManager manager;
    QStringList log;
    const TLogSink sink = [&log](QObject*, const QString& text) { log << text; };
    auto info = std::make_shared<TXmlGenerationInfo>();
    info->Properties = t.Properties;
    manager.Add(new TCommandXml(nullptr, info, TCommandXml::AuthoringOptions(sink)));
    auto build = std::make_shared<TBuildParam>();
    build->OutputBase = base;
    build->XmlFile = t.Properties->XmlFileName;
    build->ImageType = CdImageType::Cue;
    // The order of adding matters: the description command comes first so that the XML exists
    // before vcdxbuild reads it.
    manager.Add(
        new TCommandVcdXBuild(nullptr, build, TCommandVcdXBuild::AuthoringOptions({}, sink)));
    bool finished = false;
    bool succeeded = false;
    TRunOptions options;
    options.RunName = QStringLiteral("GoVcdCreation");
    options.FailureSound = TRunSound::AuthoringFailure;
    options.SuccessSound = TRunSound::AuthoringSuccess;
    // Both flags are captured by reference. succeeded keeps the result flag passed by the manager.
    options.OnAllDone = [&](TCommandsManager*, bool all) {
      finished = true;
      succeeded = all;
    };
    manager.Run(std::move(options));
    (void)QTest::qWaitFor([&finished] { return finished; }, 300000);
    if (!finished || !succeeded) {
      // Only the last 4000 characters of the log are printed.
      qWarning().noquote() << log.join(QLatin1Char('\n')).right(4000);
      return {};
    }

    int code = 0;
    // --dtdvalid checks against the dumped DTD rather than any DOCTYPE in the file, --nonet blocks
    // fetching, and --noout leaves only errors in the output.
    const QString lint = RunTool(QStringLiteral("xmllint"),
                                 {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                  QStringLiteral("--dtdvalid"), dtd, t.Properties->XmlFileName},
                                 &code);
    if (code != 0) {
      qWarning().noquote() << "xmllint:" << lint;
      return {};
    }
    // The cue file name follows from base because the build asked for CdImageType::Cue.
    const QString information = RunTool(
        QStringLiteral("vcd-info"),
        {QStringLiteral("-B"), QStringLiteral("--cue-file=") + base + QStringLiteral(".cue")},
        &code);
    // Callers treat the empty string as failure of any stage.
    return code == 0 ? information : QString();
  }

  // The user's files: one at the root, a folder read from disk, a mixed-mode file, one in EXT
  // and a folder in EXT.
  void AddUserFiles(TTestProject& t) {
    TIsoTreeNode* root = t.Tree.RootNode();
    t.Tree.AddFile(root, WriteFile(dir.filePath(QStringLiteral("files/readme.txt")), "read me\n"),
                   false, false, false);
    WriteFile(dir.filePath(QStringLiteral("files/docs/guide.txt")), "guide\n");
    WriteFile(dir.filePath(QStringLiteral("files/docs/more/deep.txt")), "deep\n");
    // Adding a folder read from disk brings its subfolders along, which vcd20 checks as
    // /DOCS/MORE/.
    t.Tree.AddFolder(root, dir.filePath(QStringLiteral("files/docs")), false, false);
    TIsoTreeNode* mixed = t.Tree.AddFile(
        root, WriteFile(dir.filePath(QStringLiteral("files/mix.dat")), QByteArray(4672, 'm')),
        false, false, false);
    // A failing QVERIFY here returns only from this helper, so callers must check
    // currentTestFailed afterwards.
    QVERIFY(t.Tree.SetMixedMode(mixed, true));
    // EXT is looked up in the tree, so this helper must run after RebuildTree.
    TIsoTreeNode* ext = t.Tree.FindChild(root, QStringLiteral("EXT"));
    QVERIFY(t.Tree.AddFile(ext, WriteFile(dir.filePath(QStringLiteral("files/mine.txt")), "mine\n"),
                           false, false, false));
    TIsoTreeNode* sub = t.Tree.AddVirtualFolder(ext, QStringLiteral("sub"), false, false);
    QVERIFY(t.Tree.AddFile(sub, WriteFile(dir.filePath(QStringLiteral("files/inner.txt")), "in\n"),
                           false, false, false));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    QVERIFY2(QFileInfo(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg"))).size() > 0,
             "test media missing");
    int code = 0;
    const QString text =
        RunTool(QStringLiteral("vcdxbuild"), {QStringLiteral("--dump-dtd")}, &code);
    QCOMPARE(code, 0);
    // The DTD comes from the installed vcdxbuild itself, so validation follows the builder that
    // produces the image.
    dtd = WriteFile(dir.filePath(QStringLiteral("videocd.dtd")), text.toUtf8());
  }

  void init() {
    // Runs before every slot, so selections created during a test start with wait 2 and numeric
    // keys on.
    TPbcSelection::SetDefaultWait(2);
    TPbcSelection::SetDefaultUseNumericKeys(true);
  }

  // Two videos with chapters, two stills, an audio item, PlayBack Control with automatic and
  // custom numeric keys (with keys left empty), and ISO files at the root and in EXT.
  void vcd20() {
    TTestProject t(VideoCdType::Vcd20, true);
    {
      TPbcUpdateBracket bracket;
      AddAnalysed(t, QStringLiteral("pal_vcd_6s.mpg"), MpegItemKind::Sequence,
                  {QStringLiteral("0:00:02.000"), QStringLiteral("0:00:04.000")});
      AddAnalysed(t, QStringLiteral("still_vcd_352.mpg"), MpegItemKind::Still);
      AddAnalysed(t, QStringLiteral("pal_vcd.mpg"), MpegItemKind::Sequence,
                  {QStringLiteral("0:00:01.500")});
      AddAnalysed(t, QStringLiteral("still_vcd_704.mpg"), MpegItemKind::Still, {}, true);
      AddAnalysed(t, QStringLiteral("audio_only.mpg"), MpegItemKind::AudioOnly);
    }
    // Only the keys set here are filled: 2 goes to Selection(0, 1), 5 goes to the end, and every
    // other key stays empty after ClearKeys.
    TPbcSelection* custom = t.Selection(2);
    custom->SetNumericKeysMode(NumericKeysMode::Custom);
    custom->ClearKeys();
    custom->SetKey(2, t.Selection(0, 1));
    custom->SetKey(5, SelectionEnd());
    custom->SetDefault(t.Selection(0));
    t.Selection(1)->SetNext(SelectionItself());
    t.Selection(3)->SetWait(-1);
    t.Properties->VolumeId = QStringLiteral("TOOLS&VCD");
    t.Properties->AlbumId = QStringLiteral("ALBUM");
    t.RebuildTree();
    AddUserFiles(t);
    // Stops when AddUserFiles failed, since its QVERIFY could not end this slot.
    if (QTest::currentTestFailed()) return;

    const QString information = DescribeAndBuild(t, QStringLiteral("vcd20"));
    QVERIFY(!information.isEmpty());
    // vcd-info lists ISO names in upper case with the ";1" version suffix. ITEM0003.DAT is matched
    // without it.
    for (const char* file : {"README.TXT;1", "MIX.DAT;1", "GUIDE.TXT;1", "DEEP.TXT;1", "MINE.TXT;1",
                             "INNER.TXT;1", "ITEM0003.DAT"})
      QVERIFY2(information.contains(QLatin1String(file)), file);
    QVERIFY(information.contains(QStringLiteral("/EXT/SUB/:")));
    QVERIFY(information.contains(QStringLiteral("/DOCS/MORE/:")));
  }

  // An SVCD with chapters, a still, an audio item, PlayBack Control and a file in EXT.
  void svcd() {
    TTestProject t(VideoCdType::Svcd10, true);
    {
      TPbcUpdateBracket bracket;
      AddAnalysed(t, QStringLiteral("pal_svcd.mpg"), MpegItemKind::Sequence,
                  {QStringLiteral("0:00:01.000"), QStringLiteral("0:00:02.000")});
      AddAnalysed(t, QStringLiteral("still_svcd_480.mpg"), MpegItemKind::Still);
      AddAnalysed(t, QStringLiteral("audio_only.mpg"), MpegItemKind::AudioOnly);
    }
    // Selection(0, 1) times out to Selection(2).
    t.Selection(0, 1)->SetTimeout(t.Selection(2));
    t.RebuildTree();
    TIsoTreeNode* ext = t.Tree.FindChild(t.Tree.RootNode(), QStringLiteral("EXT"));
    QVERIFY(t.Tree.AddFile(ext, WriteFile(dir.filePath(QStringLiteral("svcd/notes.txt")), "n\n"),
                           false, false, false));

    const QString information = DescribeAndBuild(t, QStringLiteral("svcd"));
    QVERIFY(!information.isEmpty());
    QVERIFY(information.contains(QStringLiteral("NOTES.TXT;1")));
    QVERIFY(information.contains(QStringLiteral("/EXT/:")));
  }
};

// Runs without a GUI while still providing the event loop that qWaitFor needs.
QTEST_GUILESS_MAIN(TestWriterTools)
#include "tst_writer_tools.moc"
