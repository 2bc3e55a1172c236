#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "../writer/WriterTestHelpers.h"
#include "TestSupport.h"
#include "model/PbcSelection.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/SyncAnalysis.h"

// A VideoCD back into an editable project, through corvida-cli: author a project, rip the image,
// import the description as a project, author that again. The second disc must be the first
// one as vcd-info reads it (entries, PlayBack Control, files), and the ripped MPEG files the
// sources byte for byte.
namespace {

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

TRun RunProgram(const QString& program, const QStringList& args, const QString& workDir = {}) {
  TRun run;
  QProcess process;
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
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

TRun Cli(const QStringList& args) { return RunProgram(QStringLiteral(CORVIDA_CLI_PATH), args); }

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

// What a disc is, as vcd-info reads it: the ENTRIES, the PSD descriptors and the names of the
// files, without the parts a build stamps anew (dates, the preparer's text).
QStringList DiscReport(const QString& info) {
  static const QRegularExpression fileName(QStringLiteral("\\s([A-Z0-9_./]+;1)\\s*$"));
  QStringList report;
  bool inPsd = false;
  for (const QString& raw : info.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line == QLatin1String("VCD/PSD.VCD") || line == QLatin1String("SVCD/PSD.SVD")) {
      inPsd = true;
      report << line;
      continue;
    }
    if (inPsd) {
      if (line.startsWith(QLatin1String("-----"))) {
        inPsd = false;
        continue;
      }
      report << line;
      continue;
    }
    if (line.startsWith(QLatin1String("ENTRY["))) report << line;
    const QRegularExpressionMatch m = fileName.match(line);
    if (m.hasMatch()) report << m.captured(1);
  }
  return report;
}

MpegItemKind KindOf(const QString& name) {
  if (name.startsWith(QLatin1String("still"))) return MpegItemKind::Still;
  if (name.startsWith(QLatin1String("audio"))) return MpegItemKind::AudioOnly;
  return MpegItemKind::Sequence;
}

}  // namespace

class TestRipEndToEnd : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  QString DiscInfo(const QString& cueFile) {
    const TRun info = RunProgram(QStringLiteral("vcd-info"),
                                 {QStringLiteral("-B"), QStringLiteral("--cue-file=") + cueFile});
    if (info.Code != 0) qWarning().noquote() << info.Out << info.Err;
    return info.Code == 0 ? info.Out : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // For a look at the discs after a failure.
    if (qEnvironmentVariableIsSet("CORVIDA_KEEP_TEST_FILES")) m_dir.setAutoRemove(false);
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
  }
  void init() {
    TPbcSelection::SetDefaultWait(2);
    TPbcSelection::SetDefaultUseNumericKeys(true);
  }

  // Every sequence is long enough for a project (the import takes what adding a file takes).
  void roundTrip_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("items");  // "file" or "file@chapter,chapter"
    QTest::newRow("VCD 2.0") << int(VideoCdType::Vcd20)
                             << QStringList{"pal_vcd_6s.mpg@0:00:02.000,0:00:04.000",
                                            "still_vcd_352.mpg", "pal_vcd_12s.mpg@0:00:01.500",
                                            "still_vcd_704.mpg", "audio_only.mpg"};
    QTest::newRow("SVCD") << int(VideoCdType::Svcd10)
                          << QStringList{"pal_svcd_6s.mpg@0:00:01.000,0:00:02.000",
                                         "still_svcd_480.mpg", "audio_only.mpg"};
  }
  void roundTrip() {
    QFETCH(int, type);
    QFETCH(QStringList, items);
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/first")));
    TTestProject t(static_cast<VideoCdType>(type), true);
    t.Properties->XmlOnly = false;
    t.Properties->VolumeId = QStringLiteral("ROUNDTRIP");
    QStringList sources;
    {
      TPbcUpdateBracket bracket;
      for (const QString& entry : items) {
        const QString name = entry.section(QLatin1Char('@'), 0, 0);
        const QString copy = folder + QLatin1Char('/') + name;
        QVERIFY(QFile::copy(TestMediaPath(name), copy));
        auto* item = new TMpegFile(copy, KindOf(name));
        QString refusal;
        QVERIFY2(AnalyseSynchronously(*item, false, refusal), qPrintable(refusal));
        for (const QString& time :
             entry.section(QLatin1Char('@'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
          QVERIFY(item->AddEntryPoint(time, true));
        QVERIFY(t.Files.Add(item));
      }
    }
    // In the description's order: segments, then sequences.
    for (bool sequences : {false, true})
      for (int i = 0; i < t.Files.Count(); ++i)
        if (t.Files.Item(i)->IsSequence() == sequences) sources << t.Files.Item(i)->FullPath();
    // Links of every kind: no keys and a delayed double play, a timeout, "next" to itself and
    // an endless wait, custom keys with gaps and one to the end, a default link.
    TPbcSelection* first = t.Selection(0);
    first->SetNumericKeysMode(NumericKeysMode::None);
    first->SetLoopCount(2);
    first->SetLoopImmediate(false);
    t.Selection(0, 1)->SetTimeout(t.Selection(2));
    t.Selection(1)->SetNext(SelectionItself());
    t.Selection(1)->SetWait(-1);
    TPbcSelection* custom = t.Selection(2);
    custom->SetNumericKeysMode(NumericKeysMode::Custom);
    custom->ClearKeys();
    custom->SetKey(2, t.Selection(0, 1));
    custom->SetKey(5, SelectionEnd());
    custom->SetDefault(t.Selection(0));
    t.Files.DeriveLinks();
    t.RebuildTree();
    TIsoTreeNode* root = t.Tree.RootNode();
    const QString readme = WriteFile(folder + QStringLiteral("/iso/readme.txt"), "read me\n");
    QVERIFY(t.Tree.AddFile(root, readme, false, false, false));
    // No user file in EXT: vcdxrip 2.0.1 does not extract them.
    const QString project = folder + QStringLiteral("/disc.cpj");
    QVERIFY(ProjectFile::SaveProject(project, *t.Properties));

    const QString base = folder + QStringLiteral("/first/disc");
    TRun run = Cli({QStringLiteral("author"), project, QStringLiteral("-o"), base});
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    const QStringList firstReport = DiscReport(DiscInfo(base + QStringLiteral(".cue")));
    QVERIFY(!firstReport.isEmpty());

    // The rip gives back the very MPEG files.
    const QString ripped = folder + QStringLiteral("/rip/disc.xml");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/rip")));
    run = Cli({QStringLiteral("rip"), base + QStringLiteral(".cue"), QStringLiteral("-o"), ripped});
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    QStringList extracted = run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(extracted.takeFirst(), ripped);
    QStringList mpegs;
    for (const QString& f : extracted)
      if (f.endsWith(QLatin1String(".mpg"))) mpegs << f;
    QCOMPARE(mpegs.size(), sources.size());
    for (qsizetype i = 0; i < mpegs.size(); ++i)
      QVERIFY2(ReadAll(mpegs[i]) == ReadAll(sources[i]), qPrintable(mpegs[i]));

    // The description becomes a project, and that project the same disc.
    const QString imported = folder + QStringLiteral("/rip/imported.cpj");
    // --yes: the SVCD clip's bit rate is one an added file is taken with on the user's word.
    run = Cli({QStringLiteral("import"), QStringLiteral("--yes"), ripped, QStringLiteral("-o"),
               imported});
    QVERIFY2(run.Code == 0, qPrintable(run.Err + run.Out));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/second")));
    const QString base2 = folder + QStringLiteral("/second/disc");
    run = Cli({QStringLiteral("author"), imported, QStringLiteral("-o"), base2});
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    const QStringList secondReport = DiscReport(DiscInfo(base2 + QStringLiteral(".cue")));
    if (secondReport != firstReport) {
      qWarning().noquote() << "first:\n" << firstReport.join('\n');
      qWarning().noquote() << "second:\n" << secondReport.join('\n');
    }
    QCOMPARE(secondReport, firstReport);
  }

  // A description the project model cannot express is refused, naming the element and line.
  void refusals_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("expected");
    QTest::newRow("description only") << "norip.xml"
                                      << "<entry id=\"entry-001\">";
  }
  void refusals() {
    QFETCH(QString, fixture);
    QFETCH(QString, expected);
    const TRun run = Cli({QStringLiteral("import"), TestDataPath(QStringLiteral("rip/") + fixture),
                          QStringLiteral("-o"), m_dir.filePath(QStringLiteral("refused.cpj"))});
    QCOMPARE(run.Code, 1);
    QVERIFY2(run.Err.contains(expected), qPrintable(run.Err));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("refused.cpj"))));
  }
};

QTEST_GUILESS_MAIN(TestRipEndToEnd)
#include "tst_rip_e2e.moc"
