#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "app/CorvidaForm.h"
#include "app/PageLog.h"
#include "app/PageXmlViewer.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"

namespace {

// Copies a test clip into the test's folder (analysis caches are written beside it).
QString Copy(const QTemporaryDir& dir, const QString& media, const QString& name = {}) {
  const QString target = dir.filePath(name.isEmpty() ? media : name);
  QFile::remove(target);
  if (!QFile::copy(TestMediaPath(media), target)) return {};
  return target;
}

QStringList ItemNames(TMpegFiles& files) {
  QStringList names;
  for (int i = 0; i < files.Count(); ++i) names << files.Item(i)->FileName();
  return names;
}

bool NoChildProcess() {
  QProcess ps;
  ps.start("ps", {"-o", "comm=", "--ppid", QString::number(QCoreApplication::applicationPid())});
  ps.waitForFinished(5000);
  const QString out = QString::fromLocal8Bit(ps.readAll());
  return !out.contains("vcdxminfo") && !out.contains("vcdxbuild");
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  TScriptedUserInterface* ui = nullptr;
  TCorvidaForm* window = nullptr;

  void WaitIdle(int ms = 60000) {
    QTRY_VERIFY_WITH_TIMEOUT(!window->IsRunning() && !window->AddBatchRunning(), ms);
  }

 private slots:
  void initTestCase() {
    InitLanguage(false);
    DeclareCorvidaSettings(GuiSettings());
    SoundEvents().RegisterStandardEvents();
    SoundEvents().AttachSettings(GuiSettings());
    SoundEvents().RegisterDefaults(GuiSettings());
  }

  void init() {
    ui = new TScriptedUserInterface;
    window = new TCorvidaForm;
    window->StartUp();
    window->show();
  }

  void cleanup() {
    delete window;
    delete ui;
  }

  // A wrong extension is dropped without a word; the first item's TV system is offered.
  void addFilesAndTvSystemOffer() {
    QVERIFY(window->CurrentTvSystem() == TvSystem::Pal);
    window->SetExpertMode(true, false);
    ui->Answers = {TMsgButton::Yes};  // switch the project to NTSC
    const QString ntsc = Copy(dir, "ntsc_vcd_6s.mpg");
    const QString text = dir.filePath("notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    window->MpegFilesVcdAddRequest({ntsc, text});
    WaitIdle();
    QCOMPARE(ItemNames(window->MpegFiles()), QStringList{"ntsc_vcd_6s.mpg"});
    QCOMPARE(window->CurrentTvSystem(), TvSystem::Ntsc);
    QVERIFY(!ui->Requests.isEmpty());
    QVERIFY(ui->Requests[0].Text.contains("The project is PAL while the MPEG file is NTSC"));
  }

  void reorderDeleteAndGoXmlOnly() {
    window->SetExpertMode(true, false);
    const QStringList files = {Copy(dir, "pal_vcd_6s.mpg"), Copy(dir, "still_vcd_352.mpg"),
                               Copy(dir, "pal_vcd_6s.mpg", "second.mpg")};
    window->MpegFilesVcdAddRequest(files);
    WaitIdle();
    TMpegFiles& list = window->MpegFiles();
    QCOMPARE(list.Count(), 3);
    list.Move(0, 2);
    QCOMPARE(ItemNames(list), (QStringList{"still_vcd_352.mpg", "second.mpg", "pal_vcd_6s.mpg"}));
    QCOMPARE(list.Item(2)->ItemNumberText(), QStringLiteral("0003"));
    list.Delete(1);
    QCOMPARE(ItemNames(list), (QStringList{"still_vcd_352.mpg", "pal_vcd_6s.mpg"}));

    window->SetXmlOnly(true);
    window->SetOutputName(dir.filePath("xmlonly.xml"));
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    WaitIdle();
    QVERIFY(QFileInfo::exists(dir.filePath("xmlonly.xml")));
    QVERIFY(!QFileInfo::exists(dir.filePath("xmlonly.bin")));
    QVERIFY(window->XmlPage() != nullptr);

    // The same project as a BIN/CUE image, read back by vcd-info.
    window->SetXmlOnly(false);
    window->SetOutputName(dir.filePath("image.bin"));
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    WaitIdle(120000);
    QVERIFY2(QFileInfo::exists(dir.filePath("image.bin")),
             qPrintable(window->LogPage()->LineText(0)));
    QVERIFY(QFileInfo::exists(dir.filePath("image.cue")));
    QProcess info;
    info.start("vcd-info", {"-B", "--cue-file=" + dir.filePath("image.cue")});
    QVERIFY(info.waitForFinished(60000));
    QCOMPARE(info.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(info.readAll());
    QVERIFY(out.contains("SEGMENT"));
  }

  // Each refusal before a run shows exactly its one message and starts nothing.
  void refusalsBeforeTheRun_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty project") << ""
                                   << "Please, add at least one MPEG file";
    QTest::newRow("still without PBC") << "nopbc"
                                       << "You need to activate Interactivity";
  }
  void refusalsBeforeTheRun() {
    QFETCH(QString, project);
    QFETCH(QString, message);
    window->SetExpertMode(true, false);
    if (!project.isEmpty()) {
      window->MpegFilesVcdAddRequest({Copy(dir, "pal_vcd_6s.mpg"), Copy(dir, "still_vcd_352.mpg")});
      WaitIdle();
      QCOMPARE(window->MpegFiles().Count(), 2);
      if (project == "nopbc") window->SetPbc(false);
    }
    window->SetOutputName(dir.filePath("refused.bin"));
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    QVERIFY(!window->IsRunning());
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY2(ui->Requests[0].Text.contains(message), qPrintable(ui->Requests[0].Text));
    QVERIFY(!QFileInfo::exists(dir.filePath("refused.xml")));
  }

  void cancelLongAddBatch() {
    window->SetExpertMode(true, false);
    QTemporaryDir batch;
    QStringList names;
    for (int i = 0; i < 200; ++i) {
      const QString name =
          batch.filePath(QStringLiteral("clip%1.mpg").arg(i, 3, 10, QLatin1Char('0')));
      QFile::copy(TestMediaPath("still_vcd_352.mpg"), name);
      names << name;
    }
    window->MpegFilesVcdAddRequest(names);
    QTRY_VERIFY_WITH_TIMEOUT(window->MpegFiles().Count() >= 3, 60000);
    window->ButtonGoCancelClick();  // "Cancel"
    WaitIdle();
    const int kept = window->MpegFiles().Count();
    QVERIFY2(kept >= 3 && kept < 200, qPrintable(QString::number(kept)));
    QVERIFY(NoChildProcess());
    // The items accepted before the cancel stay, in order.
    QCOMPARE(window->MpegFiles().Item(0)->FileName(), QStringLiteral("clip000.mpg"));
  }

  void logPageEmptiesPast500Lines() {
    TPageLog* log = window->LogPage();
    log->ClearLog();
    log->AddLog(TLogKind::Warning, "first\rsecond");  // one entry per line, same kind
    QCOMPARE(log->LineCount(), 2);
    QCOMPARE(log->LineKind(1), TLogKind::Warning);
    for (int i = 0; i < 498; ++i) log->AddLog(TLogKind::Information, QString::number(i));
    QCOMPARE(log->LineCount(), 500);
    log->AddLog(TLogKind::Error, "one too many");
    QCOMPARE(log->LineCount(), 0);
    // The log sink: protocol lines become entries of their kind.
    window->LogLine(R"(<log level="error">bad thing</log>)");
    QCOMPARE(log->LineText(0), QStringLiteral("bad thing"));
    QCOMPARE(log->LineKind(0), TLogKind::Error);
  }

  void xmlViewerReindentsAndPrintsToPdf() {
    TPageXmlViewer* xml = window->XmlPage();
    QVERIFY(xml->ShowXml("<videocd><info><album-id>A</album-id></info></videocd>"));
    QVERIFY(xml->Text().contains("\n  <info>\n    <album-id>A</album-id>"));
    QVERIFY(!xml->ShowXml("<videocd><info></videocd>"));
    QCOMPARE(xml->Text(),
             QStringLiteral("Error while parsing the XML document.\nSo no XML display..."));
    xml->ShowXml("<a><b>text</b></a>");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("viewer.pdf"));
    xml->Print(&printer);
    QVERIFY(QFileInfo(dir.filePath("viewer.pdf")).size() > 500);
    QVERIFY(xml->SaveAs(dir.filePath("viewer.txt")));
    QFile saved(dir.filePath("viewer.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), xml->Text());
  }

  void frenchAndBackToEnglish() {
    auto* add = window->findChild<QPushButton*>("ButtonAddMpg");
    auto* pbc = window->findChild<QCheckBox*>("CheckBoxAddPbc");
    QVERIFY(add && pbc);
    QCOMPARE(add->text(), QStringLiteral("Add Files"));
    window->SwitchLanguage(QStringLiteral("Français"));
    QCOMPARE(add->text(), QStringLiteral("Ajouter des fichiers"));
    QCOMPARE(pbc->text(), QStringLiteral("Interactivité (PlayBack Control)"));
    auto* logTitle = window->LogPage()->findChild<QLabel*>("LabelLogTitle");
    QVERIFY(logTitle);
    QCOMPARE(logTitle->text(), QStringLiteral("Messages du journal"));
    window->SwitchLanguage(QStringLiteral("English"));
    QCOMPARE(add->text(), QStringLiteral("Add Files"));
    QCOMPARE(pbc->text(), QStringLiteral("Interactivity (PlayBack Control)"));
  }

  void saveNewOpenRestoresTheProject() {
    window->SetExpertMode(true, false);
    window->MpegFilesVcdAddRequest({Copy(dir, "pal_vcd_6s.mpg"), Copy(dir, "still_vcd_352.mpg")});
    WaitIdle();
    window->SetVolumeLabel("MY HOLIDAYS");
    window->SetPbc(false);  // not the default: the file must carry it
    const QString project = dir.filePath("holidays.cpj");
    QVERIFY(window->SaveProjectAs(project));
    QVERIFY(!window->ProjectModified());
    QVERIFY(window->NewProject());
    QCOMPARE(window->MpegFiles().Count(), 0);
    QVERIFY(window->OpenProject(project));
    QCOMPARE(ItemNames(window->MpegFiles()), (QStringList{"pal_vcd_6s.mpg", "still_vcd_352.mpg"}));
    QCOMPARE(window->VolumeLabel(), QStringLiteral("MY HOLIDAYS"));
    QVERIFY(!window->ProjectModified());
    // Saving the reopened project gives the same file.
    QFile first(project);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();
    QVERIFY(window->SaveProject());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), before);
  }
};

int main(int argc, char* argv[]) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("XDG_RUNTIME_DIR", config.path().toUtf8());
  QApplication app(argc, argv);
  TestMainWindow test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
