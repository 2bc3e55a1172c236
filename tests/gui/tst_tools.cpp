#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "model/MpegFiles.h"
#include "pages/PageTools.h"
#include "platform/DiscoveryResults.h"
#include "vcdimager/ImportDescription.h"
#include "vcdimager/SyncAnalysis.h"

// The tools pages offscreen, on the real VCDImager tools: a VideoCD image ripped through the
// page, its description opened as a project and built again through "Execute" gives the disc
// it came from; the analysis box after "Analyse"; the ".dat" conversion; the checks.
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(300000) || p.exitCode() != 0) return false;
  if (output) *output = QString::fromUtf8(p.readAllStandardOutput());
  return true;
}

// The entries and PlayBack Control of a disc as vcd-info reads them, without the offsets.
QStringList EntriesAndPsd(const QString& cue) {
  QStringList report;
  bool psd = false;
  QString info;
  if (!RunTool("vcd-info", {"-B", "--cue-file=" + cue}, &info)) return report;
  for (const QString& raw : info.split('\n')) {
    const QString line = raw.trimmed();
    if (line == QLatin1String("VCD/PSD.VCD")) psd = true;
    if (psd && line.startsWith(QLatin1String("-----"))) psd = false;
    if (psd || line.startsWith(QLatin1String("ENTRY["))) report << line;
  }
  return report;
}

}  // namespace

class TestToolsPages : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  TCommandsManager m_manager;
  TRecordingMemo m_memo;
  QStringList m_log;
  TScriptedUserInterface* m_ui = nullptr;
  QString m_image;  // BASE.bin/.cue of two clips with a chapter, built by vcdxbuild

  TToolsHost Host() {
    return {&m_manager, [this](QObject*, const QString& line) { m_log << line; }, {}, &m_memo};
  }
  template <typename T>
  static T* Child(QWidget* page, const char* name) {
    T* child = page->findChild<T*>(QLatin1String(name));
    if (!child) qFatal("no control %s", name);
    return child;
  }
  bool WaitForRun() {
    for (int i = 0; i < 2400 && m_manager.IsRunning(); ++i) QTest::qWait(50);
    return !m_manager.IsRunning();
  }
  // A picture of a page for the documentation, when asked for.
  static void Screenshot(QWidget* page, const QString& name) {
    const QString folder = qEnvironmentVariable("CORVIDA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    page->resize(760, 640);
    page->show();
    QTest::qWait(50);
    page->grab().save(folder + QLatin1Char('/') + name);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    TToolDiscovery& tools = DiscoveryForStartup();
    tools.ImagerVariant = 1;
    tools.ImagerVersionText = QStringLiteral("VCDImager 2.0.1");
    m_image = m_dir.filePath("disc");
    QFile xml(m_image + ".xml");
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write(BuilderDescription({TestMediaPath("pal_vcd_6s.mpg"), TestMediaPath("pal_vcd.mpg")},
                                 "TOOLS", "1.500")
                  .toUtf8());
    xml.close();
    QVERIFY(RunTool("vcdxbuild", {"-i", "bincue", "-o", "bin=" + m_image + ".bin", "-o",
                                  "cue=" + m_image + ".cue", m_image + ".xml"}));
  }
  void init() {
    m_ui = new TScriptedUserInterface;
    m_log.clear();
    m_memo.Clear();
  }
  void cleanup() { delete m_ui; }

  // The buttons follow the tool discovery and the manager.
  void enabledByDiscovery() {
    DiscoveryForStartup().ImagerVariant = 0;
    TPageToolsBuildRip rip(Host());
    TPageToolsMpeg mpeg(Host());
    QVERIFY(!Child<QPushButton>(&rip, "ButtonExecuteRip")->isEnabled());
    QVERIFY(!Child<QPushButton>(&rip, "ButtonExecuteXml")->isEnabled());
    QVERIFY(!Child<QPushButton>(&mpeg, "ButtonAnalyse")->isEnabled());
    DiscoveryForStartup().ImagerVariant = 1;
    rip.SetPageEnabled(true);
    QVERIFY(Child<QPushButton>(&rip, "ButtonExecuteRip")->isEnabled());
    // "Only rip the description" disables the three "do not rip" boxes.
    Child<QCheckBox>(&rip, "CheckBoxRipXmlOnly")->setChecked(true);
    QVERIFY(!Child<QCheckBox>(&rip, "CheckBoxRipNoSequences")->isEnabled());
    QVERIFY(!Child<QCheckBox>(&rip, "CheckBoxRipNoFiles")->isEnabled());
  }

  // Rip through the page, take the offer to open the description, make the project of it and
  // build that project's description again through "Execute": the same entries and PSD.
  void ripOpenAndBuild() {
    TPageToolsBuildRip page(Host());
    const QString folder = m_dir.filePath("rip");
    QVERIFY(QDir().mkpath(folder));
    Child<QLineEdit>(&page, "EditRipImage")->setText(m_image + ".bin");
    Child<QLineEdit>(&page, "EditRipXml")->setText(folder + "/videocd");
    QSignalSpy open(&page, &TPageToolsBuildRip::OpenDescriptionRequested);
    m_ui->Answers = {TMsgButton::Ok, TMsgButton::Yes};
    Child<QPushButton>(&page, "ButtonExecuteRip")->click();
    QVERIFY(WaitForRun());
    QCOMPARE(open.size(), 1);
    const QString xml = folder + "/videocd.xml";
    QCOMPARE(open[0][0].toString(), xml);
    QCOMPARE(m_ui->Requests.size(), 2);
    QVERIFY(m_ui->Requests[0].Text.contains(xml));
    QCOMPARE(m_ui->Requests[1].Kind, TMsgKind::Confirmation);
    QCOMPARE(m_ui->SoundCodes, QList<int>{15});
    QCOMPARE(ReadAll(folder + "/avseq01.mpg"), ReadAll(TestMediaPath("pal_vcd_6s.mpg")));

    // The description as a project: both videos, the chapter of each.
    TProjectDocument doc;
    QVERIFY(!ImportDescription::Read(xml, doc));
    TMpegFiles files;
    TVcdProperties properties;
    TProjectLoadTarget target;
    target.MpegFiles = &files;
    target.Properties = &properties;
    target.Analyser = [](TMpegFile& item, QString& refusal) {
      return AnalyseSynchronously(item, false, refusal);
    };
    const TProjectLoadResult loaded = RestoreProject(doc, target);
    QVERIFY(loaded.Loaded());
    QCOMPARE(loaded.ItemsRefused, 0);
    QCOMPARE(files.Count(), 2);
    QCOMPARE(files.Item(0)->EntryPoints()->Count(), 2);
    QCOMPARE(files.Item(1)->EntryPoints()->Count(), 2);

    // The ripped description built again through "Execute" gives the disc it came from.
    m_ui->Answers.clear();
    Child<QLineEdit>(&page, "EditXmlFile")->setText(xml);
    Child<QLineEdit>(&page, "EditImageFile")->setText(folder + "/again.bin");
    Child<QPushButton>(&page, "ButtonExecuteXml")->click();
    QVERIFY(WaitForRun());
    QCOMPARE(m_ui->Requests.size(), 3);
    QCOMPARE(m_ui->Requests.last().Kind, TMsgKind::Information);
    QVERIFY(m_ui->Requests.last().Text.contains("again.bin"));
    QCOMPARE(m_ui->SoundCodes.last(), 3);
    const QStringList before = EntriesAndPsd(m_image + ".cue");
    QVERIFY(!before.isEmpty());
    QCOMPARE(EntriesAndPsd(folder + "/again.cue"), before);
    Screenshot(&page, "tools-build-rip.png");
  }

  // "Only rip the description" passes --norip and none of the "do not rip" flags.
  void descriptionOnlyRip() {
    TPageToolsBuildRip page(Host());
    const QString folder = m_dir.filePath("only");
    QVERIFY(QDir().mkpath(folder));
    Child<QLineEdit>(&page, "EditRipImage")->setText(m_image + ".cue");
    Child<QLineEdit>(&page, "EditRipXml")->setText(folder + "/only.xml");
    Child<QCheckBox>(&page, "CheckBoxRipNoSequences")->setChecked(true);
    Child<QCheckBox>(&page, "CheckBoxRipNoFiles")->setChecked(true);
    Child<QCheckBox>(&page, "CheckBoxRipXmlOnly")->setChecked(true);
    QSignalSpy ripped(&page, &TPageToolsBuildRip::DescriptionRipped);
    QSignalSpy open(&page, &TPageToolsBuildRip::OpenDescriptionRequested);
    Child<QPushButton>(&page, "ButtonExecuteRip")->click();
    QVERIFY(WaitForRun());
    const QString line = m_memo.lines.join('\n');
    QVERIFY(line.contains("--norip"));
    QVERIFY(!line.contains("--nosequences"));
    QVERIFY(!line.contains("--nofiles"));
    QCOMPARE(ripped.size(), 1);
    // Its chapter times are lost: it is not offered as a project.
    QCOMPARE(open.size(), 0);
    QCOMPARE(m_ui->Requests.size(), 1);
  }

  void analyse() {
    TPageToolsMpeg page(Host());
    Child<QLineEdit>(&page, "EditMpegFile")->setText(TestMediaPath("pal_vcd_pack2000.mpg"));
    Child<QPushButton>(&page, "ButtonAnalyse")->click();
    QVERIFY(WaitForRun());
    const QString info = page.InformationText();
    QVERIFY2(info.contains("Video Stream: "), qPrintable(info));
    QVERIFY(info.contains("Audio Stream: "));
    QVERIFY(info.contains("CRC = "));
    QVERIFY(info.contains(
        QStringLiteral("Size = %1").arg(QFileInfo(TestMediaPath("pal_vcd_pack2000.mpg")).size())));
    // Harmful autopadding is a warning of this file.
    QVERIFY2(page.WarningsText().contains("autopadding"), qPrintable(page.WarningsText()));
    Screenshot(&page, "tools-mpeg.png");
    // Editing the file name empties both boxes.
    QTest::keyClick(Child<QLineEdit>(&page, "EditMpegFile"), Qt::Key_Backspace);
    QVERIFY(page.InformationText().isEmpty());
    QVERIFY(page.WarningsText().isEmpty());
  }

  // Each check refuses with its box before anything runs.
  void checks_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative image") << "ButtonExecuteRip"
                                    << "disc.bin"
                                    << "@/r.xml"
                                    << "The filename must contain the full path";
    QTest::newRow("image of another kind") << "ButtonExecuteRip"
                                           << "@/disc.xml"
                                           << "@/r.xml"
                                           << "Invalid BIN/NRG/CUE filename";
    QTest::newRow("missing description") << "ButtonExecuteXml"
                                         << "@/none.xml"
                                         << "@/x.bin"
                                         << "does not exist";
    QTest::newRow("output folder missing") << "ButtonExecuteXml"
                                           << "@/disc.xml"
                                           << "@/gone/x.bin"
                                           << "does not exist";
    QTest::newRow("conversion onto a link to its input") << "ButtonConvert"
                                                         << "@/disc.bin"
                                                         << "@/link.mpg"
                                                         << "The files must be different";
  }
  void checks() {
    QFETCH(QString, button);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);
    QFile::link(m_image + ".bin", m_dir.filePath("link.mpg"));
    // The .bin is not a ".dat" by name: convert a copy named as one.
    QFile::copy(m_image + ".bin", m_dir.filePath("disc.dat"));
    first.replace("@/disc.bin", "@/disc.dat");
    QFile::remove(m_dir.filePath("link.mpg"));
    QFile::link(m_dir.filePath("disc.dat"), m_dir.filePath("link.mpg"));
    first.replace('@', m_dir.path());
    second.replace('@', m_dir.path());
    TPageToolsBuildRip rip(Host());
    TPageToolsMpeg mpeg(Host());
    QWidget* page = button == QLatin1String("ButtonConvert") ? static_cast<QWidget*>(&mpeg) : &rip;
    const bool isRip = button == QLatin1String("ButtonExecuteRip");
    const bool isConvert = button == QLatin1String("ButtonConvert");
    Child<QLineEdit>(page, isRip       ? "EditRipImage"
                           : isConvert ? "EditDatFile"
                                       : "EditXmlFile")
        ->setText(first);
    Child<QLineEdit>(page, isRip       ? "EditRipXml"
                           : isConvert ? "EditMpgOutput"
                                       : "EditImageFile")
        ->setText(second);
    Child<QPushButton>(page, qPrintable(button))->click();
    QVERIFY(!m_manager.IsRunning());
    QCOMPARE(m_ui->Requests.size(), 1);
    QCOMPARE(m_ui->Requests[0].Kind, TMsgKind::Error);
    QVERIFY2(m_ui->Requests[0].Text.contains(expected), qPrintable(m_ui->Requests[0].Text));
    QVERIFY(m_memo.lines.isEmpty());
  }

  // An existing output is replaced only when the user confirms it, asked before anything runs;
  // confirmed, it is still replaced only by a complete result: a failed run leaves it as it
  // was.
  void existingOutputs_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("existing");  // in the case's folder
    QTest::addColumn<int>("answer");            // to the question
    QTest::addColumn<bool>("runs");
    QTest::newRow("conversion, declined")
        << "ButtonConvert" << QStringList{"keep.mpg"} << int(TMsgButton::No) << false;
    QTest::newRow("conversion, confirmed, fails")
        << "ButtonConvert" << QStringList{"keep.mpg"} << int(TMsgButton::Yes) << true;
    QTest::newRow("image build, declined")
        << "ButtonExecuteXml" << QStringList{"keepimg.bin", "keepimg.cue"} << int(TMsgButton::No)
        << false;
    QTest::newRow("image build, confirmed, fails")
        << "ButtonExecuteXml" << QStringList{"keepimg.bin", "keepimg.cue"} << int(TMsgButton::Yes)
        << true;
  }
  void existingOutputs() {
    QFETCH(QString, button);
    QFETCH(QStringList, existing);
    QFETCH(int, answer);
    QFETCH(bool, runs);
    static int cases = 0;
    const QString folder = m_dir.filePath(QStringLiteral("keep%1").arg(++cases));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : existing) {
      QFile f(folder + "/" + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("precious");
    }
    // Inputs that make the run fail: a plain MPEG is no CD-XA file, a description names a
    // video that is not there.
    const QString xml = folder + "/broken.xml";
    {
      QFile f(xml);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(BuilderDescription({folder + "/gone.mpg"}, "KEEP", "1.000").toUtf8());
    }
    TPageToolsBuildRip rip(Host());
    TPageToolsMpeg mpeg(Host());
    const bool convert = button == "ButtonConvert";
    QWidget* page = convert ? static_cast<QWidget*>(&mpeg) : &rip;
    Child<QLineEdit>(page, convert ? "EditDatFile" : "EditXmlFile")
        ->setText(convert ? TestMediaPath("pal_vcd.mpg") : xml);
    Child<QLineEdit>(page, convert ? "EditMpgOutput" : "EditImageFile")
        ->setText(folder + "/" + existing.first());
    m_ui->Answers = {static_cast<TMsgButton>(answer)};
    Child<QPushButton>(page, qPrintable(button))->click();
    QVERIFY(WaitForRun());
    QVERIFY(!m_ui->Requests.isEmpty());
    QCOMPARE(m_ui->Requests[0].Kind, TMsgKind::Warning);
    for (const QString& name : existing)
      QVERIFY2(m_ui->Requests[0].Text.contains(folder + "/" + name),
               qPrintable(m_ui->Requests[0].Text));
    QCOMPARE(m_memo.lines.isEmpty(), !runs);
    if (runs) QCOMPARE(m_ui->Requests.last().Kind, TMsgKind::Error);
    for (const QString& name : existing) {
      QFile f(folder + "/" + name);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), QByteArray("precious"));
    }
    QStringList left = existing;
    left << "broken.xml";
    left.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), left);
  }

  // The conversion through the page (the conversion itself is checked on real CD-XA files in
  // tst_rip): a plain MPEG is no CD-XA file, refused with nothing left.
  void convertPlainMpeg() {
    TPageToolsMpeg page(Host());
    const QString rip = m_dir.filePath("forcdxa");
    QVERIFY(QDir().mkpath(rip));
    Child<QLineEdit>(&page, "EditDatFile")->setText(TestMediaPath("pal_vcd.mpg"));
    Child<QLineEdit>(&page, "EditMpgOutput")->setText(rip + "/out");
    Child<QPushButton>(&page, "ButtonConvert")->click();
    QVERIFY(WaitForRun());
    QCOMPARE(m_ui->Requests.size(), 1);
    QVERIFY(m_ui->Requests[0].Text.contains("is not a RIFF CD-XA"));
    QVERIFY(!QFile::exists(rip + "/out.mpg"));
    QCOMPARE(m_ui->SoundCodes, QList<int>{6});
  }
};

QTEST_MAIN(TestToolsPages)
#include "tst_tools.moc"
