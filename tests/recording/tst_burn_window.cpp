// The window on the emulated writer: the start-up drive scan fills the drive pages, the main
// page's writer list and the status bar; a scan that hangs is stopped by its watchdog and
// start-up goes on; the CD Tools page burns an image; "Go" with Burn builds and burns a
// project, the disc holding exactly the image. Screenshots of the pages go to
// CORVIDA_SCREENSHOT_DIR when it is set.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "EmulatedWriter.h"
#include "TestSupport.h"
#include "app/CorvidaForm.h"
#include "pages/PageCdTools.h"
#include "pages/PageMain.h"
#include "pages/PageTools.h"
#include "platform/DiscoveryResults.h"
#include "recording/CommandsCd.h"
#include "settings/Language.h"
#include "settings/PageSettingsAuthoring.h"
#include "settings/PageSettingsCdDrives.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"
#include "settings/UsefulRegistry.h"

namespace {

QString Copy(const QTemporaryDir& dir, const QString& media, const QString& as = {}) {
  const QString target = dir.filePath(as.isEmpty() ? media : as);
  QFile::copy(TestMediaPath(media), target);
  return target;
}

void Shot(QWidget* widget, const QString& name) {
  const QString folder = qEnvironmentVariable("CORVIDA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  widget->grab().save(folder + QLatin1Char('/') + name);
}

}  // namespace

class TstBurnWindow : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  TScriptedUserInterface* m_ui = nullptr;
  TCorvidaForm* m_window = nullptr;
  std::unique_ptr<TEmulatedWriter> m_writer;

  // No run and no add batch: an add batch's analyses may still be going when no run is.
  void WaitIdle(int ms = 120000) {
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsRunning() && !m_window->AddBatchRunning(), ms);
  }

 private slots:
  void initTestCase() {
    if (!TEmulatedWriter::ScanUnavailableReason().isEmpty())
      QSKIP(qPrintable(TEmulatedWriter::ScanUnavailableReason()));
    InitLanguage(false);
    DeclareCorvidaSettings(GuiSettings());
    SoundEvents().RegisterStandardEvents();
    SoundEvents().AttachSettings(GuiSettings());
    SoundEvents().RegisterDefaults(GuiSettings());
    SetRegistryFileName(m_dir.filePath(QStringLiteral("Registry.ini")));
    TToolDiscovery& tools = DiscoveryForStartup();
    tools.Cdrdao = TEmulatedWriter::Wrapper();
    tools.CdrdaoKind = 2;
    tools.BurningEnabled = true;
    tools.CdrdaoVersionText = QStringLiteral("Cdrdao 1.2.4");
    if (tools.VcdxBuild.isEmpty())
      tools.VcdxBuild = QStandardPaths::findExecutable(QStringLiteral("vcdxbuild"));
  }

  void init() {
    m_writer = std::make_unique<TEmulatedWriter>();
    m_writer->Apply();
    m_ui = new TScriptedUserInterface;
    m_window = new TCorvidaForm;
    m_window->StartUp();
    m_window->show();
  }

  void cleanup() {
    delete m_window;
    delete m_ui;
    m_writer.reset();
  }

  void scanFillsTheDrivePages() {
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    TPageSettingsCdWriter* writer = m_window->CdWriterPage();
    QCOMPARE(writer->Drives()->count(), 2);
    QCOMPARE(writer->DeviceNode(), TEmulatedWriter::Device());
    // A drive in no table gets the generic MMC driver.
    QCOMPARE(writer->Drivers()->currentText(), QStringLiteral("generic-mmc"));
    // The read-only drivers are offered for the reader only.
    auto* reader = m_window->findChild<TPageSettingsCdReader*>();
    QCOMPARE(writer->Drivers()->findText(QStringLiteral("plextor")), -1);
    QVERIFY(reader->Drivers()->findText(QStringLiteral("plextor-scan")) > 0);
    QCOMPARE(writer->Drivers()->itemText(0), QStringLiteral(" default"));
    auto* mainWriter = m_window->findChild<QComboBox*>(QStringLiteral("ImgComboBoxCdWriterMain"));
    QVERIFY(mainWriter && mainWriter->isEnabled());
    QCOMPARE(mainWriter->currentText(),
             QStringLiteral("/dev/fakecd: FAKEVEND, FAKE CD-RW 48X , 1.00"));
    auto* status = m_window->findChild<QLabel*>(QStringLiteral("StatusPanel2"));
    QVERIFY(status->text().contains(TEmulatedWriter::Device()));
    // The writer chosen on the main page is the settings page's writer, and back.
    mainWriter->setCurrentIndex(0);
    QVERIFY(!writer->DriveSelected());
    QVERIFY(!m_window->WriterForRun());
    mainWriter->setCurrentIndex(1);
    QVERIFY(writer->DriveSelected());
    QCOMPARE(m_window->WriterForRun()->WriterDevice, TEmulatedWriter::Device());
    writer->Drives()->setCurrentIndex(0);
    QCOMPARE(mainWriter->currentIndex(), 0);
    writer->Drives()->setCurrentIndex(1);
    // "Use the internal burning engine": shows that this run burns; clearing it switches
    // burning off from the next start, ticking it on again, each with the restart notice.
    auto* devices = m_window->findChild<TPageSettingsDevices*>();
    QCheckBox* engine = devices->UseCdrdao();
    QVERIFY(engine->isChecked() && engine->isEnabled());
    for (const bool on : {false, true}) {
      const qsizetype before = m_ui->Requests.size();
      engine->click();
      QCOMPARE(engine->isChecked(), on);
      QCOMPARE(GuiSettings().GetBool(QStringLiteral("ForceNoCdrdao")), !on);
      QCOMPARE(GuiSettings().GetBool(QStringLiteral("ForceCdrdao")), on);
      QCOMPARE(m_ui->Requests.size(), before + 1);
      QVERIFY(m_ui->Requests.last().Text.contains(QStringLiteral("You need to restart Corvida")));
    }
    m_window->ShowPage(TCorvidaForm::PageMain);
    Shot(m_window, QStringLiteral("main-window-writer.png"));
    writer->resize(560, 460);
    Shot(writer, QStringLiteral("settings-cd-writer.png"));
  }

  // The writer and reader pages' choices come back after a restart and reach cdrdao: the
  // write's exact arguments after the window was closed and started again. Entry -1 leaves
  // the drive as the scan chose it.
  void drivesSettingsSurviveRestart_data() {
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("buffers");
    QTest::addColumn<bool>("burnProofOff");
    QTest::addColumn<int>("writerEntry");
    QTest::addColumn<int>("readerEntry");
    QTest::addColumn<QStringList>("arguments");
    const QString image = QStringLiteral("/tmp/x.cue");
    const auto write = [&](const QStringList& middle) {
      return QStringList{QStringLiteral("write"), QStringLiteral("-v"), QStringLiteral("2"),
                         QStringLiteral("--reload")} +
             middle + QStringList{QStringLiteral("--eject"), image};
    };
    const QStringList device = {QStringLiteral("--device"), TEmulatedWriter::Device(),
                                QStringLiteral("-n"), QStringLiteral("--driver"),
                                QStringLiteral("generic-mmc")};
    QTest::newRow("speed and buffers")
        << "8x"
        << "64" << false << -1 << -1
        << write(QStringList{QStringLiteral("--speed"), QStringLiteral("8")} + device +
                 QStringList{QStringLiteral("--buffers"), QStringLiteral("64")});
    // The BURN-Proof choice is applied whatever the locked window did to the page meanwhile.
    QTest::newRow("BURN-Proof off")
        << "4x"
        << "512" << true << -1 << -1
        << write(QStringList{QStringLiteral("--speed"), QStringLiteral("4")} + device +
                 QStringList{QStringLiteral("--buffers"), QStringLiteral("512"),
                             QStringLiteral("--buffer-under-run-protection"), QStringLiteral("0")});
    // No writer, no reader: kept, not replaced by the drive the scan finds.
    QTest::newRow("image recorder, no reader") << "4x"
                                               << "512" << false << 0 << 0 << QStringList();
    QTest::newRow("maximum speed")
        << "MAX"
        << "1024" << false << -1 << -1
        << write(QStringList{QStringLiteral("--speed"), QStringLiteral("0")} + device +
                 QStringList{QStringLiteral("--buffers"), QStringLiteral("1024")});
  }
  void drivesSettingsSurviveRestart() {
    QFETCH(QString, speed);
    QFETCH(QString, buffers);
    QFETCH(bool, burnProofOff);
    QFETCH(int, writerEntry);
    QFETCH(int, readerEntry);
    QFETCH(QStringList, arguments);
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    TPageSettingsCdWriter* writer = m_window->CdWriterPage();
    auto* reader = m_window->findChild<TPageSettingsCdReader*>();
    writer->Speeds()->setCurrentIndex(writer->Speeds()->findText(speed));
    writer->Buffers()->setCurrentIndex(writer->Buffers()->findText(buffers));
    writer->Drivers()->setCurrentIndex(writer->Drivers()->findText(QStringLiteral("generic-mmc")));
    writer->BurnProof()->setChecked(burnProofOff);
    if (writerEntry >= 0) writer->Drives()->setCurrentIndex(writerEntry);
    if (readerEntry >= 0) reader->Drives()->setCurrentIndex(readerEntry);
    QVERIFY(m_window->close());
    delete m_window;
    m_window = new TCorvidaForm;
    m_window->StartUp();
    m_window->show();
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    writer = m_window->CdWriterPage();
    reader = m_window->findChild<TPageSettingsCdReader*>();
    QCOMPARE(writer->Speeds()->currentText(), speed);
    QCOMPARE(writer->Buffers()->currentText(), buffers);
    QCOMPARE(writer->BurnProof()->isChecked(), burnProofOff);
    if (writerEntry >= 0) QCOMPARE(writer->Drives()->currentIndex(), writerEntry);
    if (readerEntry >= 0) QCOMPARE(reader->Drives()->currentIndex(), readerEntry);
    const auto drives = m_window->WriterForRun();
    QCOMPARE(drives != nullptr, !arguments.isEmpty());
    if (drives) {
      QVERIFY(writer->BurnProof()->isEnabled());
      auto info = std::make_shared<TCdWriteInfo>();
      info->ImageFile = QStringLiteral("/tmp/x.cue");
      info->Simulate = false;
      TCommandCdWrite write(nullptr, info, drives, TCommandCdWrite::WriteOptions(false));
      QCOMPARE(write.GetParameters(), arguments);
    }
    // The next tests start from the drive and the page's defaults.
    writer->Drives()->setCurrentIndex(1);
    reader->Drives()->setCurrentIndex(1);
    writer->Speeds()->setCurrentIndex(writer->Speeds()->findText(QStringLiteral("4x")));
    writer->Buffers()->setCurrentIndex(writer->Buffers()->findText(QStringLiteral("512")));
    writer->BurnProof()->setChecked(false);
    QVERIFY(m_window->close());
  }

  // Started with a file (as a file manager starts it), the window scans the drives all the
  // same, then opens a project, or shows an image in the CD Tools page's burn box and a
  // VideoCD description in the build box of the (S)VCD Build/Rip page.
  void startedWithAFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("box");
    QTest::newRow("project") << "start.cpj"
                             << ""
                             << "";
    QTest::newRow("cue image") << "vcd.cue"
                               << "PageCdTools"
                               << "EditBurnImage";
    QTest::newRow("toc image") << "vcdimg.toc"
                               << "PageCdTools"
                               << "EditBurnImage";
    QTest::newRow("description") << "videocd.xml"
                                 << "PageToolsBuildRip"
                                 << "EditXmlFile";
  }
  void startedWithAFile() {
    QFETCH(QString, file);
    QFETCH(QString, page);
    QFETCH(QString, box);
    const QString folder = m_dir.filePath(QStringLiteral("start"));
    if (!QFileInfo::exists(folder + QStringLiteral("/start.cpj"))) {
      QDir().mkpath(folder);
      QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")),
                          folder + QStringLiteral("/clip.mpg")));
      // The image (vcd.cue, vcdimg.toc) and its description (videocd.xml).
      const QString error = MakeVcdImage(folder, {QStringLiteral("clip.mpg")});
      QVERIFY2(error.isEmpty(), qPrintable(error));
      m_window->MpegFilesVcdAddRequest({folder + QStringLiteral("/clip.mpg")});
      WaitIdle();
      QCOMPARE(m_window->MpegFiles().Count(), 1);
      QVERIFY(m_window->SaveProjectAs(folder + QStringLiteral("/start.cpj")));
      // A fresh window, as at start-up.
      delete m_window;
      m_window = new TCorvidaForm;
      m_window->StartUp();
      m_window->show();
    }
    const QString path = folder + QLatin1Char('/') + file;
    const bool project = file.endsWith(QStringLiteral(".cpj"));
    m_window->RunCommandsAtStart(project ? path : QString(), project ? QString() : path);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    QVERIFY(m_window->DevicesFound());
    QVERIFY(m_window->CdWriterPage()->DriveSelected());
    if (project) {
      QTRY_COMPARE_WITH_TIMEOUT(m_window->ProjectFileName(), path, 30000);
      WaitIdle();
      QCOMPARE(m_window->MpegFiles().Count(), 1);
      QVERIFY(m_window->findChild<QCheckBox*>(QStringLiteral("CheckBoxBurn"))->isEnabled());
      return;
    }
    auto* shown = m_window->findChild<QWidget*>(page);
    QVERIFY(shown);
    auto* edit = shown->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), path, 10000);
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("PageControlTools"));
    QCOMPARE(tabs->currentWidget(), shown);
    QVERIFY(shown->isVisible());
    if (page == QLatin1String("PageCdTools"))
      QVERIFY(shown->findChild<QPushButton*>(QStringLiteral("ButtonBurnImage"))->isEnabled());
  }

  // A scan that never answers is stopped by its watchdog; start-up goes on without drives.
  void hungScanIsStopped() {
    const QString folder = m_dir.filePath(QStringLiteral("hang"));
    QDir().mkpath(folder);
    QFile script(folder + QStringLiteral("/cdrdao"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 600\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TToolDiscovery& tools = DiscoveryForStartup();
    const QString saved = tools.Cdrdao;
    tools.Cdrdao = script.fileName();
    TCorvidaForm::ScanHangSeconds = 2;
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 20000);
    tools.Cdrdao = saved;
    TCorvidaForm::ScanHangSeconds = 30;
    QVERIFY(!m_window->DevicesFound());
    QVERIFY(!m_window->CdWriterPage()->DriveSelected());
    auto* burn =
        m_window->CdToolsPage()->findChild<QPushButton*>(QStringLiteral("ButtonBurnImage"));
    QVERIFY(!burn->isEnabled());
  }

  // The CD Tools page burns an image; the captured sectors are the image's.
  void cdToolsBurn() {
    const QString images = m_dir.filePath(QStringLiteral("tools"));
    QDir().mkpath(images);
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd.mpg")),
                        images + QStringLiteral("/clip.mpg")));
    const QString error = MakeVcdImage(images, {QStringLiteral("clip.mpg")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    TPageCdTools* tools = m_window->CdToolsPage();
    tools->ImageFile()->setText(images + QStringLiteral("/vcdimg.toc"));
    tools->findChild<QCheckBox*>(QStringLiteral("CheckBoxBurnSimulate"))->setChecked(false);
    tools->BurnImage();
    WaitIdle();
    QVERIFY(m_writer->Written() ==
            ExpectedSectors(TocImageBytes(images + QStringLiteral("/vcdimg.toc"))));
    QCOMPARE(m_writer->Disc(), QStringLiteral("cdr-written"));
    // The toolbar's "Disc Info" asks the writer through the CD Tools page.
    auto* discInfo = m_window->findChild<QAction*>(QStringLiteral("ActionDiscInfo"));
    QVERIFY(discInfo && discInfo->isEnabled());
    discInfo->trigger();
    WaitIdle();
    QCOMPARE(tools->DiscState()->text(), QStringLiteral("ReWritable disc: No   Disc empty: No"));
    tools->BinFile()->setText(m_dir.filePath(QStringLiteral("tools/read.bin")));
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("PageControlTools"));
    tabs->setCurrentWidget(tools);
    qobject_cast<QStackedWidget*>(tabs->parentWidget())->setCurrentWidget(tabs);
    m_window->resize(1000, 700);
    Shot(m_window, QStringLiteral("tools-cd.png"));
  }

  // Go + Burn outside expert mode: after a burn the temporary image is gone and the window
  // offers no folder; with no disc the burn fails, the box gives the plain advice instead of
  // cdrdao's words and says where the image is kept.
  void goOutsideExpertModeOffersWhatExists() {
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    QTemporaryDir temp;
    auto* authoring = m_window->findChild<TPageSettingsAuthoring*>();
    QVERIFY(authoring);
    authoring->SetTempFolder(temp.path());
    GuiSettings().SetValue(QStringLiteral("LastTempFolder"), authoring->TempFolder());
    m_window->SetExpertMode(false, false);
    QStringList opened;
    m_window->OpenFolder = [&opened](const QString& folder) {
      opened << folder;
      return true;
    };
    QTemporaryDir project;
    m_window->MpegFilesVcdAddRequest({Copy(project, QStringLiteral("pal_vcd_6s.mpg"))});
    WaitIdle();
    auto* burn = m_window->findChild<QCheckBox*>(QStringLiteral("CheckBoxBurn"));
    QVERIFY(burn->isEnabled());
    burn->setChecked(true);

    // No disc in the drive.
    m_writer->SetDisc(QStringLiteral("none"));
    m_ui->Requests.clear();
    m_window->ButtonGoCancelClick();
    WaitIdle(300000);
    QStringList texts;
    for (const TDialogRequest& r : m_ui->Requests) texts << r.Text;
    const QString all = texts.join(QStringLiteral("\n---\n"));
    QVERIFY2(!all.contains(QStringLiteral("Unit not ready")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("A CD is required")), qPrintable(all));
    const QStringList kept = QDir(temp.path()).entryList({QStringLiteral("*.cue")}, QDir::Files);
    QVERIFY2(kept.size() == 1, qPrintable(all));
    QVERIFY2(all.contains(QDir(temp.path()).filePath(kept.first())), qPrintable(all));
    QVERIFY(opened.isEmpty());

    // A disc: the burn succeeds, the temporary image is removed, and no folder is offered.
    m_writer->SetDisc(QStringLiteral("cdr-empty"));
    m_ui->Requests.clear();
    m_window->ButtonGoCancelClick();
    WaitIdle(300000);
    QCOMPARE(m_writer->Disc(), QStringLiteral("cdr-written"));
    texts.clear();
    for (const TDialogRequest& r : m_ui->Requests) texts << r.Text;
    QVERIFY2(!texts.join('\n').contains(QStringLiteral("open this folder")),
             qPrintable(texts.join('\n')));
    QTest::qWait(200);
    QVERIFY(opened.isEmpty());
    // The image of the failed burn only.
    QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("*.cue")}, QDir::Files), kept);
  }

  // The CD Tools tab shows once drives are found; its notes follow their buttons; a blank
  // reads the disc's facts again; looking at the disc and unlocking play no sound; the
  // writer page's hints are there.
  void cdToolsPage() {
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("PageControlTools"));
    TPageCdTools* tools = m_window->CdToolsPage();
    QVERIFY(!tabs->isTabVisible(tabs->indexOf(tools)));
    m_writer->SetDisc(QStringLiteral("cdrw-written"));
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    QVERIFY(tabs->isTabVisible(tabs->indexOf(tools)));
    for (const char* note : {"LabelUnlockNote", "LabelCreateBinNote"}) {
      auto* label = tools->findChild<QLabel*>(QLatin1String(note));
      QVERIFY(label && !label->text().isEmpty() && label->isEnabled());
    }
    QCOMPARE(tools->findChild<QLabel*>(QStringLiteral("LabelUnlockNote"))->text(),
             QStringLiteral("May be needed to be able to eject the CD after a burning failure"));
    tools->InfoFromWriter()->setChecked(true);
    // Code 0 is the manager's "no sound".
    const auto sounds = [this] {
      return m_ui->SoundCodes.size() - m_ui->SoundCodes.count(0) + m_ui->SoundNames.size();
    };
    const qsizetype before = sounds();
    tools->ShowDiscInfo();
    WaitIdle();
    QCOMPARE(tools->DiscState()->text(), QStringLiteral("ReWritable disc: Yes   Disc empty: No"));
    tools->Unlock();
    WaitIdle();
    QCOMPARE(sounds(), before);
    m_ui->Answers = {TMsgButton::Yes};
    tools->findChild<QCheckBox*>(QStringLiteral("CheckBoxQuickBlank"))->setChecked(false);
    tools->Blank();
    QTRY_COMPARE_WITH_TIMEOUT(tools->DiscState()->text(),
                              QStringLiteral("ReWritable disc: Yes   Disc empty: Yes"), 60000);
    WaitIdle();
    QCOMPARE(m_writer->Disc(), QStringLiteral("cdrw-empty"));
    TPageSettingsCdWriter* writer = m_window->CdWriterPage();
    QVERIFY(writer->findChild<QCheckBox*>(QStringLiteral("CheckBoxForce"))
                ->toolTip()
                .startsWith(QStringLiteral("Force execution")));
    QVERIFY(writer->Speeds()->toolTip().contains(QStringLiteral("DVD Player")));
    QVERIFY(writer->Drivers()->toolTip().contains(QStringLiteral("unreadable CDR")));
    QVERIFY(writer->findChild<QCheckBox*>(QStringLiteral("CheckBoxOverburn"))
                ->toolTip()
                .startsWith(QStringLiteral("By default Corvida will not allow")));
  }

  // While a disc is written, closing the window (even confirmed) and the end of the session
  // are refused with the reason: the write goes on to its end and the disc is whole.
  void quittingWaitsForTheWrite() {
    const QString images = m_dir.filePath(QStringLiteral("quit"));
    QDir().mkpath(images);
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")),
                        images + QStringLiteral("/clip.mpg")));
    const QString error = MakeVcdImage(images, {QStringLiteral("clip.mpg")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A slow drive: the write lasts a few seconds.
    m_writer->Switches.insert(QStringLiteral("FAKESG_KBPS"), QStringLiteral("400"));
    m_writer->Apply();
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    TPageCdTools* tools = m_window->CdToolsPage();
    tools->ImageFile()->setText(images + QStringLiteral("/vcd.cue"));
    tools->findChild<QCheckBox*>(QStringLiteral("CheckBoxBurnSimulate"))->setChecked(false);
    tools->BurnImage();
    QTRY_VERIFY_WITH_TIMEOUT(m_writer->Written().size() > 200 * 2336, 60000);
    QVERIFY(m_window->IsRunning());
    QCOMPARE(m_window->DiscChangeInProgress(), QStringLiteral("CD Write"));
    m_ui->Requests.clear();
    m_ui->Answers = {TMsgButton::Ok, TMsgButton::Ok};  // a user who confirms whatever is asked
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->SessionMayEnd(true));
    QCOMPARE(m_ui->Requests.size(), 2);
    for (const TDialogRequest& r : m_ui->Requests)
      QVERIFY2(r.Text.contains(QStringLiteral("\"CD Write\" is in progress")) &&
                   r.Text.contains(QStringLiteral("ruin the disc")),
               qPrintable(r.Text));
    WaitIdle(120000);
    QFile bin(images + QStringLiteral("/vcd.bin"));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    QVERIFY(m_writer->Written() == ExpectedSectors(bin.readAll()));
    QCOMPARE(m_writer->Disc(), QStringLiteral("cdr-written"));
    QVERIFY(m_window->DiscChangeInProgress().isEmpty());
    QVERIFY(m_window->SessionMayEnd(true));
    m_ui->Answers.clear();
    QVERIFY(m_window->close());
  }

  // The Tools page rips a disc from the reader: cdrdao reads it beside the description, then
  // vcdxrip takes it apart; the MPEG files are those the disc's image was made of. The source
  // chosen comes back once drives are found.
  void ripFromDisc() {
    const QString images = m_dir.filePath(QStringLiteral("ripdisc"));
    QDir().mkpath(images + QStringLiteral("/out"));
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd.mpg")),
                        images + QStringLiteral("/clip.mpg")));
    const QString error = MakeVcdImage(images, {QStringLiteral("clip.mpg")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_writer->ServeImage(images + QStringLiteral("/vcd.bin"), images + QStringLiteral("/vcd.cue"));
    m_writer->Apply();
    const int variant = DiscoveryForStartup().ImagerVariant;
    DiscoveryForStartup().ImagerVariant = 1;
    TPageToolsBuildRip* page = m_window->ToolsBuildRipPage();
    auto* fromReader = page->findChild<QRadioButton*>(QStringLiteral("RadioRipReader"));
    QVERIFY(!fromReader->isEnabled());
    GuiSettings().SetValue(QStringLiteral("RipFrom"), QStringLiteral("reader"));
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    QVERIFY(fromReader->isEnabled() && fromReader->isChecked());
    page->findChild<QLineEdit*>(QStringLiteral("EditRipXml"))
        ->setText(images + QStringLiteral("/out/disc.xml"));
    page->Rip();
    WaitIdle(300000);
    QFile ripped(images + QStringLiteral("/out/avseq01.mpg"));
    QFile source(images + QStringLiteral("/clip.mpg"));
    QVERIFY(ripped.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QVERIFY(ripped.readAll() == source.readAll());
    QVERIFY(QFileInfo::exists(images + QStringLiteral("/out/disc.xml")));
    // No reader chosen: the writer serves.
    m_window->findChild<TPageSettingsCdReader*>()->Drives()->setCurrentIndex(0);
    QVERIFY(!fromReader->isEnabled());
    QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("RadioRipWriter"))->isChecked());
    m_window->findChild<TPageSettingsCdReader*>()->Drives()->setCurrentIndex(1);
    DiscoveryForStartup().ImagerVariant = variant;
  }

  // The CD Tools page reads from the drive chosen: the writer or the reader, each choice
  // enabled only while that drive is chosen in the settings; a disabled choice gives way.
  void cdToolsDriveChoice() {
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    TPageCdTools* tools = m_window->CdToolsPage();
    TPageSettingsCdWriter* writer = m_window->CdWriterPage();
    auto* reader = m_window->findChild<TPageSettingsCdReader*>();
    QVERIFY(reader && reader->DriveSelected() && writer->DriveSelected());
    auto* show = tools->findChild<QPushButton*>(QStringLiteral("ButtonDiscInfo"));
    auto* create = tools->findChild<QPushButton*>(QStringLiteral("ButtonCreateBin"));
    auto* burn = tools->findChild<QPushButton*>(QStringLiteral("ButtonBurnImage"));
    auto* discInfo = m_window->findChild<QAction*>(QStringLiteral("ActionDiscInfo"));
    QVERIFY(tools->InfoFromWriter()->isEnabled() && tools->InfoFromReader()->isEnabled());

    // The choices are stored and come back once drives are found.
    tools->InfoFromWriter()->setChecked(true);
    tools->CreateFromReader()->setChecked(true);
    tools->WriteSettings();
    QVERIFY(GuiSettings().GetBool(QStringLiteral("DiscInfoFromWriter")));
    QVERIFY(!GuiSettings().GetBool(QStringLiteral("CreateBinFromWriter")));
    tools->InfoFromReader()->setChecked(true);
    tools->CreateFromWriter()->setChecked(true);
    tools->SetDevicesFound(true);
    QVERIFY(tools->InfoFromWriter()->isChecked());
    QVERIFY(tools->CreateFromReader()->isChecked());

    // No writer: the reader serves, the writer's operations are off.
    writer->Drives()->setCurrentIndex(0);
    QVERIFY(!tools->InfoFromWriter()->isEnabled() && !tools->CreateFromWriter()->isEnabled());
    QVERIFY(tools->InfoFromReader()->isChecked());
    QVERIFY(show->isEnabled() && create->isEnabled() && !burn->isEnabled());
    QVERIFY(!discInfo->isEnabled());
    tools->ShowDiscInfo();
    WaitIdle();
    QVERIFY2(tools->DiscState()->text().startsWith(QStringLiteral("ReWritable disc: ")),
             qPrintable(tools->DiscState()->text()));

    // No reader: the writer serves.
    writer->Drives()->setCurrentIndex(1);
    reader->Drives()->setCurrentIndex(0);
    QVERIFY(!tools->InfoFromReader()->isEnabled() && !tools->CreateFromReader()->isEnabled());
    QVERIFY(tools->InfoFromWriter()->isChecked() && tools->CreateFromWriter()->isChecked());
    QVERIFY(show->isEnabled() && burn->isEnabled() && discInfo->isEnabled());

    // No drive chosen at all: nothing reads a disc.
    writer->Drives()->setCurrentIndex(0);
    QVERIFY(!show->isEnabled() && !create->isEnabled());
    tools->DiscState()->clear();
    tools->ShowDiscInfo();
    QVERIFY(!m_window->IsRunning());
    reader->Drives()->setCurrentIndex(1);
    writer->Drives()->setCurrentIndex(1);
  }

  // "Go" with Burn ticked: the project is built and burned in one run; the disc holds the
  // image (kept in expert mode), the source MPEG stays.
  void goBuildsAndBurns() {
    m_window->StartDeviceScan();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceScanDone(), 30000);
    WaitIdle();
    m_window->SetExpertMode(true, false);
    QTemporaryDir project;
    const QString mpeg = Copy(project, QStringLiteral("pal_vcd_6s.mpg"));
    m_window->MpegFilesVcdAddRequest({mpeg});
    WaitIdle();
    m_window->SetOutputName(project.filePath(QStringLiteral("go.bin")));
    auto* burn = m_window->findChild<QCheckBox*>(QStringLiteral("CheckBoxBurn"));
    auto* simulate = m_window->findChild<QCheckBox*>(QStringLiteral("CheckBoxSimulate"));
    QVERIFY(burn->isEnabled());
    burn->setChecked(true);
    simulate->setChecked(true);
    m_window->ButtonGoCancelClick();
    WaitIdle(300000);
    QFile bin(project.filePath(QStringLiteral("go.bin")));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    QVERIFY(m_writer->Written() == ExpectedSectors(bin.readAll()));
    QCOMPARE(m_writer->Disc(), QStringLiteral("cdr-written"));
    QVERIFY(QFileInfo::exists(mpeg));
  }
};

QTEST_MAIN(TstBurnWindow)
#include "tst_burn_window.moc"
