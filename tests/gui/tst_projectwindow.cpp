#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "app/CorvidaForm.h"
#include "iso/IsoTree.h"
#include "pages/PageIsoFiles.h"
#include "pages/PageMain.h"
#include "pages/PageOptions.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"

// Projects through the real window: what Open reads, Save writes back unchanged and Go builds
// as corvida-cli does; files that moved are located or removed by the user's word; a project
// load is a run that Go and a project handed over by a second start wait for.
namespace {

QString RequestTexts(const TScriptedUserInterface& ui) {
  QStringList texts;
  for (const TDialogRequest& r : ui.Requests) texts << r.Text.simplified();
  return texts.join(QStringLiteral(" | "));
}

QString Copy(const QString& folder, const QString& media, const QString& name = {}) {
  const QString target = folder + QLatin1Char('/') + (name.isEmpty() ? media : name);
  QDir().mkpath(folder);
  QFile::remove(target);
  if (!QFile::copy(TestMediaPath(media), target)) return {};
  return target;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(text);
}

// The lines of a description that depend on the disc, not on who wrote it (the comment that
// names the program and its version is left out).
QStringList DescriptionLines(const QString& path) {
  QStringList lines;
  for (const QString& line : QString::fromUtf8(ReadAll(path)).split(QLatin1Char('\n')))
    if (!line.trimmed().startsWith(QLatin1String("<!--"))) lines << line.trimmed();
  return lines;
}

}  // namespace

class TestProjectWindow : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  TScriptedUserInterface* ui = nullptr;
  TCorvidaForm* window = nullptr;

  // A new VCD 2.0 PAL project with PlayBack Control, whatever the last window left in the
  // settings.
  void NewVcd20() {
    ui->Answers.prepend(TMsgButton::No);  // changes to the last project are not saved
    QVERIFY(window->NewProject());
    ui->Answers.clear();
    window->SetVideoCdType(VideoCdType::Vcd20);
    window->SetTvSystem(TvSystem::Pal);
    window->SetPbc(true);
  }

  void WaitIdle(int ms = 120000) {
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

  // Open then Save gives the identical file for projects that use every disc value and an ISO
  // tree; Go after Open writes the description corvida-cli author writes from the same file.
  void openSaveAndGoKeepEveryOption_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("values");
    QTest::addColumn<bool>("isoFiles");
    QTest::newRow("VCD 2.0 defaults") << int(VideoCdType::Vcd20) << false << false;
    QTest::newRow("VCD 2.0 every disc value and an ISO tree")
        << int(VideoCdType::Vcd20) << true << true;
    QTest::newRow("SVCD options") << int(VideoCdType::Svcd10) << true << false;
    QTest::newRow("VCD 1.1 with ISO files") << int(VideoCdType::Vcd11) << true << true;
  }
  void openSaveAndGoKeepEveryOption() {
    QFETCH(int, type);
    QFETCH(bool, values);
    QFETCH(bool, isoFiles);
    const QString folder = dir.filePath(QTest::currentDataTag()).replace(' ', '_');
    const bool svcd = VideoCdType(type) == VideoCdType::Svcd10;

    NewVcd20();
    window->SetExpertMode(true, false);
    window->SetVideoCdType(VideoCdType(type));
    window->SetPbc(VideoCdType(type) != VideoCdType::Vcd11);
    // Two videos: a VCD 1.1 takes no still.
    const char* clip = svcd ? "pal_svcd_6s.mpg" : "pal_vcd_6s.mpg";
    window->MpegFilesVcdAddRequest({Copy(folder, clip), Copy(folder, clip, "second.mpg")});
    WaitIdle();
    QVERIFY2(window->MpegFiles().Count() == 2, qPrintable(RequestTexts(*ui)));
    window->SetVolumeLabel(QStringLiteral("MY_HOLIDAYS"));
    if (values) {
      TDiscOptions& o = window->DiscOptions();
      o.AlbumId = QStringLiteral("SUMMER");
      o.VolumeCount = 3;
      o.VolumeNumber = 2;
      o.NextVolumeUseSequence2 = true;
      o.NextVolumeUseLid2 = true;
      o.RestrictionCategory = 2;
      o.ApplicationId = QStringLiteral("APP");
      o.Gaps.CustomizeGaps = true;
      o.Gaps.LeadoutPreGap = 160;
      o.Gaps.TrackPreGap = 170;
      o.Gaps.VcdTrackFrontMargin = o.Gaps.SvcdTrackFrontMargin = 20;
      o.Gaps.VcdTrackRearMargin = o.Gaps.SvcdTrackRearMargin = 40;
      o.PbcDefaultWait = 7;
      o.PbcUseNumericKeys = false;
      o.IsoLevel2 = true;
      if (svcd) {
        o.SvcdVcd30Mpegav = true;
        o.UpdateScanOffsets = true;
      }
    }
    if (isoFiles) {
      TIsoTree& tree = window->IsoTree();
      WriteText(folder + "/iso/readme.txt", "read me\n");
      WriteText(folder + "/iso/guide.txt", "a guide\n");
      tree.AddFile(tree.RootNode(), folder + "/iso/readme.txt", false, false, false);
      TIsoTreeNode* docs =
          tree.AddVirtualFolder(tree.RootNode(), QStringLiteral("DOCS"), false, false);
      QVERIFY(docs);
      tree.AddFile(docs, folder + "/iso/guide.txt", false, false, false);
    }
    const QString first = folder + "/first.cpj";
    QVERIFY(window->SaveProjectAs(first));

    QVERIFY(window->NewProject());
    QCOMPARE(window->DiscOptions().AlbumId, QString());
    QVERIFY(window->OpenProject(first));
    WaitIdle();
    QCOMPARE(window->MpegFiles().Count(), 2);
    QVERIFY(!window->ProjectModified());
    const QString second = folder + "/second.cpj";
    QVERIFY(window->SaveProjectAs(second));
    QCOMPARE(ReadAll(second), ReadAll(first));

    // Go after Open describes the disc exactly as corvida-cli author does from the file.
    window->SetXmlOnly(true);
    window->SetOutputName(folder + "/window.xml");
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    WaitIdle();
    QVERIFY2(QFileInfo::exists(folder + "/window.xml"),
             qPrintable(ui->Requests.isEmpty() ? QString() : ui->Requests.last().Text));
    QProcess cli;
    cli.start(QStringLiteral(CORVIDA_CLI_PATH),
              {"author", first, "--xml-only", "-o", folder + "/cli", "--yes"});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QCOMPARE(DescriptionLines(folder + "/window.xml"), DescriptionLines(folder + "/cli.xml"));
    if (values) {
      const QString xml = QString::fromUtf8(ReadAll(folder + "/window.xml"));
      QVERIFY(xml.contains("SUMMER"));
      if (isoFiles) QVERIFY(xml.contains("guide.txt"));
    }

    // The disc of that description, read back by vcd-info.
    QProcess image;
    image.start(QStringLiteral(CORVIDA_CLI_PATH),
                {"build", folder + "/window.xml", "-o", folder + "/disc"});
    QVERIFY(image.waitForFinished(120000));
    QVERIFY2(image.exitCode() == 0, image.readAllStandardError().constData());
    QProcess info;
    info.start(QStringLiteral("vcd-info"), {"-B", "--cue-file=" + folder + "/disc.cue"});
    QVERIFY(info.waitForFinished(60000));
    const QString shown = QString::fromUtf8(info.readAllStandardOutput());
    QStringList expected{"volume id: `MY_HOLIDAYS'", "ENTRY[01]: track#  2"};
    // vcd-info shows the album values of a VCD 2.0 and an SVCD only; the builder leaves an
    // SVCD's application id empty.
    if (values && VideoCdType(type) != VideoCdType::Vcd11)
      expected << "album id: `SUMMER'"
               << "volume count: 3"
               << "volume number: 2"
               << "restriction: 2";
    if (values && !svcd) expected << "application id: `APP'";
    if (isoFiles)
      expected << "README.TXT;1"
               << "GUIDE.TXT;1";
    if (svcd && values) expected << "/MPEGAV/:";
    for (const QString& e : expected) QVERIFY2(shown.contains(e), qPrintable(e + "\n" + shown));
  }

  // A project whose MPEG file was moved: the user locates it, the project opens whole and is
  // marked changed; one that is removed instead makes Save ask before the file is replaced.
  void movedFilesAreLocatedOrRemoved() {
    const QString folder = dir.filePath("moved");
    NewVcd20();
    window->MpegFilesVcdAddRequest(
        {Copy(folder, "pal_vcd_6s.mpg"), Copy(folder, "still_vcd_352.mpg")});
    WaitIdle();
    const QString project = folder + "/moved.cpj";
    QVERIFY(window->SaveProjectAs(project));
    const QByteArray saved = ReadAll(project);
    QDir().mkpath(folder + "/new");
    QVERIFY(QFile::rename(folder + "/pal_vcd_6s.mpg", folder + "/new/pal_vcd_6s.mpg"));

    // Located: the project comes back whole, changed (the file now points elsewhere).
    QVERIFY(window->NewProject());
    ui->Requests.clear();
    ui->Answers = {TMsgButton::Yes};
    ui->ChosenFiles = {folder + "/new/pal_vcd_6s.mpg"};
    QVERIFY(window->OpenProject(project));
    WaitIdle();
    QVERIFY2(window->MpegFiles().Count() == 2, qPrintable(RequestTexts(*ui)));
    QCOMPARE(window->MpegFiles().Item(0)->FullPath(), folder + "/new/pal_vcd_6s.mpg");
    QVERIFY(window->ProjectModified());

    // Removed: one item left, and Save asks first; a No leaves the file as it was.
    ui->Answers = {TMsgButton::No};  // do not save the changes
    QVERIFY(window->NewProject());
    QVERIFY(QFile::rename(folder + "/new/pal_vcd_6s.mpg", folder + "/gone.mpg"));
    ui->Requests.clear();
    ui->Answers = {TMsgButton::No};
    QVERIFY(window->OpenProject(project));
    WaitIdle();
    QCOMPARE(window->MpegFiles().Count(), 1);
    QVERIFY(window->ProjectModified());
    ui->Requests.clear();
    ui->Answers = {TMsgButton::No};
    QVERIFY(!window->SaveProject());
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY(ui->Requests[0].Text.contains("left out"));
    QCOMPARE(ReadAll(project), saved);

    // Nobody answers: the opening stops and the current project stays.
    ui->Answers = {TMsgButton::No};  // do not save the changes
    QVERIFY(window->NewProject());
    window->MpegFilesVcdAddRequest({Copy(folder, "still_vcd_352.mpg", "kept.mpg")});
    WaitIdle();
    ui->Requests.clear();
    ui->Answers = {TMsgButton::No};  // do not save the changes; the file question is unanswered
    QSignalSpy ended(window, &TCorvidaForm::ProjectLoadEnded);
    QVERIFY(!window->OpenProject(project));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toBool(), false);
    QCOMPARE(window->MpegFiles().Count(), 1);
    QCOMPARE(window->MpegFiles().Item(0)->FileName(), QStringLiteral("kept.mpg"));
  }

  // corvida-cli changed the project after the window saved it: Save asks before replacing
  // that change; No keeps it, Yes replaces it, and the next Save asks nothing.
  void saveNoticesAChangeByCorvidaCli() {
    const QString folder = dir.filePath("otherwriter");
    NewVcd20();
    window->MpegFilesVcdAddRequest({Copy(folder, "pal_vcd_6s.mpg")});
    WaitIdle();
    const QString project = folder + "/other.cpj";
    QVERIFY(window->SaveProjectAs(project));
    QProcess cli;
    cli.start(QStringLiteral(CORVIDA_CLI_PATH), {"options", "--album", "FROMCLI", project});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QByteArray changed = ReadAll(project);
    QVERIFY(changed.contains("FROMCLI"));

    ui->Requests.clear();
    ui->Answers = {TMsgButton::No};
    QVERIFY(!window->SaveProject());
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY2(ui->Requests[0].Text.contains("was changed by another program"),
             qPrintable(RequestTexts(*ui)));
    QCOMPARE(ReadAll(project), changed);

    ui->Requests.clear();
    ui->Answers = {TMsgButton::Yes};
    QVERIFY(window->SaveProject());
    QVERIFY(!ReadAll(project).contains("FROMCLI"));
    ui->Requests.clear();
    QVERIFY(window->SaveProject());
    QVERIFY2(ui->Requests.isEmpty(), qPrintable(RequestTexts(*ui)));
  }

  // A load is a run: Go waits, and a project handed over meanwhile opens after it, once.
  void handOverDuringALoadWaitsItsTurn() {
    const QString folder = dir.filePath("handover");
    NewVcd20();
    window->MpegFilesVcdAddRequest({Copy(folder, "pal_vcd_6s.mpg")});
    WaitIdle();
    QVERIFY(window->SaveProjectAs(folder + "/a.cpj"));
    QVERIFY(window->NewProject());
    window->MpegFilesVcdAddRequest({Copy(folder, "still_vcd_352.mpg")});
    WaitIdle();
    QVERIFY(window->SaveProjectAs(folder + "/b.cpj"));
    // No cached analysis: the load runs the analysis tool.
    for (const QString& cache : QDir(folder).entryList({"*.vxm", "*.vxr"}))
      QFile::remove(folder + "/" + cache);

    QSignalSpy ended(window, &TCorvidaForm::ProjectLoadEnded);
    QVERIFY(window->OpenProject(folder + "/a.cpj"));
    QVERIFY(window->IsRunning());
    window->OpenPendingFile(folder + "/b.cpj");  // a second start hands this one over
    auto* go = window->findChild<QPushButton*>("ButtonGoCancel");
    QVERIFY(go);
    QVERIFY(!go->isEnabled() || go->text() != QStringLiteral("Go"));
    window->ButtonGoCancelClick();  // Cancel of the load, or nothing: never an authoring run
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() >= 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(window->ProjectFileName().endsWith("b.cpj"), 60000);
    WaitIdle();
    QVERIFY2(window->MpegFiles().Count() == 1, qPrintable(RequestTexts(*ui)));
    QCOMPARE(window->MpegFiles().Item(0)->FileName(), QStringLiteral("still_vcd_352.mpg"));
    QVERIFY(!QFileInfo::exists(folder + "/a.xml"));
  }

  // A project without MPEG items still holds the user's album, options and ISO files: New,
  // Open and closing the window ask before dropping them, and Cancel keeps them.
  void changesWithoutItemsAreAskedFor_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("album") << "album";
    QTest::newRow("restriction") << "restriction";
    QTest::newRow("ISO file") << "iso";
  }
  void changesWithoutItemsAreAskedFor() {
    QFETCH(QString, change);
    const QString folder = dir.filePath("noitems-" + change);
    QDir().mkpath(folder);
    NewVcd20();
    QVERIFY(window->SaveProjectAs(folder + "/other.cpj"));
    QVERIFY(window->NewProject());
    QVERIFY(!window->ProjectModified());
    if (change == "album") {
      auto* album = window->OptionsPage()->findChild<QLineEdit*>("DCharacterEditAlbumName");
      QVERIFY(album);
      album->setText("SUMMER");
    } else if (change == "restriction") {
      auto* restriction =
          window->OptionsPage()->findChild<QSpinBox*>("ImprovedSpinEditRestriction");
      QVERIFY(restriction);
      restriction->setValue(2);
    } else {
      WriteText(folder + "/readme.txt", "read me\n");
      QVERIFY(window->IsoFilesPage()->AddFiles({folder + "/readme.txt"}));
    }
    QVERIFY(window->ProjectModified());
    QCOMPARE(window->MpegFiles().Count(), 0);
    const TDiscOptions before = window->DiscOptions();
    const int nodes = window->IsoTree().NodeCount();

    ui->Requests.clear();
    ui->Answers = {TMsgButton::Cancel};
    QVERIFY(!window->NewProject());
    ui->Answers = {TMsgButton::Cancel};
    QVERIFY(!window->OpenProject(folder + "/other.cpj"));
    ui->Answers = {TMsgButton::Cancel};
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(ui->Requests.size(), 3);
    for (const TDialogRequest& r : ui->Requests)
      QVERIFY2(r.Text.contains("Do you want to save the changes"), qPrintable(r.Text));
    QVERIFY(window->ProjectModified());
    QCOMPARE(window->DiscOptions().AlbumId, before.AlbumId);
    QCOMPARE(window->DiscOptions().RestrictionCategory, before.RestrictionCategory);
    QCOMPARE(window->IsoTree().NodeCount(), nodes);
  }

  // "Yes" to the question on closing saves a named project where it is, without a dialog.
  void yesOnCloseSavesTheNamedProject() {
    const QString folder = dir.filePath("closesave");
    QDir().mkpath(folder);
    NewVcd20();
    const QString project = folder + "/named.cpj";
    QVERIFY(window->SaveProjectAs(project));
    auto* album = window->OptionsPage()->findChild<QLineEdit*>("DCharacterEditAlbumName");
    QVERIFY(album);
    album->setText("WINTER");
    QVERIFY(window->ProjectModified());
    // A save dialog would wait for nobody: it is closed (cancelled), and the test fails.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    watchdog.start(500);
    ui->Requests.clear();
    ui->Answers = {TMsgButton::Yes};
    QVERIFY(window->close());
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY(!window->ProjectModified());
    QCOMPARE(window->ProjectFileName(), project);
    QVERIFY(QString::fromUtf8(ReadAll(project)).contains("WINTER"));
  }

  // The ISO tree's root is the disc: it shows the volume label from the start and follows it;
  // after the project is reopened the root and the names the user gave read the same.
  void isoRootAndNamesRoundTrip() {
    const QString folder = dir.filePath("isonames");
    TIsoTree& tree = window->IsoTree();
    QCOMPARE(tree.RootNode()->Text(), window->VolumeLabel());
    NewVcd20();
    QCOMPARE(tree.RootNode()->Text(), QStringLiteral("VIDEOCD"));
    auto* edit = window->findChild<QLineEdit*>("EditVolumeLabel");
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("SUMMER"));
    QCOMPARE(tree.RootNode()->Text(), QStringLiteral("SUMMER"));
    window->MpegFilesVcdAddRequest({Copy(folder, "pal_vcd_6s.mpg")});
    WaitIdle();
    TIsoTreeNode* typed =
        tree.AddVirtualFolder(tree.RootNode(), QStringLiteral("isofolder"), false, false);
    QVERIFY(typed);
    QCOMPARE(typed->Text(), QStringLiteral("ISOFOLDE"));
    WriteText(folder + "/notes.txt", "notes\n");
    TIsoTreeNode* file = tree.AddFile(typed, folder + "/notes.txt", false, false, false);
    QVERIFY(file);
    QVERIFY(tree.Rename(file, QStringLiteral("Read me first.txt")));
    QVERIFY(tree.AddFile(tree.RootNode(), folder + "/notes.txt", false, false, false));
    const QString first = folder + "/first.cpj";
    QVERIFY(window->SaveProjectAs(first));

    QVERIFY(window->NewProject());
    QCOMPARE(tree.RootNode()->Text(), QStringLiteral("VIDEOCD"));
    QVERIFY(window->OpenProject(first));
    WaitIdle();
    QCOMPARE(tree.RootNode()->Text(), QStringLiteral("SUMMER"));
    const TIsoTreeNode* folderBack = tree.FindChild(tree.RootNode(), QStringLiteral("ISOFOLDE"));
    QVERIFY(folderBack);
    QCOMPARE(folderBack->Name(), QStringLiteral("isofolder"));
    const TIsoTreeNode* fileBack = tree.FindChild(folderBack, QStringLiteral("READ_ME_.TXT"));
    QVERIFY(fileBack);
    QCOMPARE(fileBack->Name(), QStringLiteral("Read me first.txt"));
    QCOMPARE(tree.FindChild(tree.RootNode(), QStringLiteral("NOTES.TXT"))->Name(),
             QStringLiteral("notes.txt"));
    const QString second = folder + "/second.cpj";
    QVERIFY(window->SaveProjectAs(second));
    QCOMPARE(ReadAll(second), ReadAll(first));
  }

  // The label rules: without "fill in the label", the first item leaves it alone and a typed
  // label is kept (as d-characters); the bin file's bare name goes into the cue sheet.
  void labelRulesAndBareBinName() {
    const QString folder = dir.filePath("label");
    NewVcd20();
    QCOMPARE(window->VolumeLabel(), QStringLiteral("VIDEOCD"));
    window->MpegFilesVcdAddRequest({Copy(folder, "pal_vcd_6s.mpg")});
    WaitIdle();
    QCOMPARE(window->VolumeLabel(), QStringLiteral("VIDEOCD"));
    auto* edit = window->findChild<QLineEdit*>("EditVolumeLabel");
    QVERIFY(edit);
    edit->setText(QStringLiteral("été 2026"));
    emit edit->editingFinished();
    QCOMPARE(window->VolumeLabel(), QStringLiteral("ETE_2026"));
    window->SetVideoCdType(VideoCdType::Vcd20);
    QCOMPARE(window->VolumeLabel(), QStringLiteral("ETE_2026"));

    window->SetExpertMode(true, false);
    window->SetXmlOnly(false);
    window->SetOutputName(folder + "/disc.bin");
    window->ButtonGoCancelClick();
    WaitIdle();
    const QString cue = QString::fromUtf8(ReadAll(folder + "/disc.cue"));
    QVERIFY2(cue.contains("FILE \"disc.bin\""), qPrintable(cue));
  }
};

QTEST_MAIN(TestProjectWindow)
#include "tst_projectwindow.moc"
