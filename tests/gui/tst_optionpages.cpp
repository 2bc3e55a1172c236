/*
 * Exercises the disc options page and the ISO Files page of the main window. Each options control
 * must write its DiscOptions field and mark the project modified, panels must follow disc type and
 * expert mode, and the album name is filtered. CD-i files and ISO tree edits must reach the tree,
 * the size estimate and authoring. initTestCase points the data, user-data and config folders at
 * temporary directories, so CD-i files can be installed or removed per test. init() removes the
 * CD-i folder, builds a fresh window in expert mode and clears the modified flag, so each test
 * sees only the change it makes.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "TestSupport.h"
#include "app/CorvidaForm.h"
#include "iso/CdiFiles.h"
#include "iso/IsoItemModel.h"
#include "iso/IsoTree.h"
#include "model/EntryPointsList.h"
#include "model/MpegFile.h"
#include "model/PbcSelection.h"
#include "pages/PageIsoFiles.h"
#include "pages/PageOptions.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"

namespace {

// One field of the disc options by name, for the table of controls.
QVariant Field(const TDiscOptions& o, const QString& name) {
  // Builds a name-to-value table of the options fields on every call. An unknown name gives an
  // invalid QVariant, which then fails the comparison.
  const QHash<QString, QVariant> fields{
      {"AlbumId", o.AlbumId},
      {"VolumeNumber", o.VolumeNumber},
      {"VolumeCount", o.VolumeCount},
      {"NextVolumeUseSequence2", o.NextVolumeUseSequence2},
      {"NextVolumeUseLid2", o.NextVolumeUseLid2},
      {"PbcDefaultWait", o.PbcDefaultWait},
      {"PbcUseNumericKeys", o.PbcUseNumericKeys},
      {"AlwaysSegmentFolder", o.AlwaysSegmentFolder},
      {"RestrictionCategory", o.RestrictionCategory},
      {"SvcdVcd30Mpegav", o.SvcdVcd30Mpegav},
      {"UpdateScanOffsets", o.UpdateScanOffsets},
      {"CustomizeGaps", o.Gaps.CustomizeGaps},
      {"LeadoutPreGap", o.Gaps.LeadoutPreGap},
      {"TrackPreGap", o.Gaps.TrackPreGap},
      {"VcdTrackFrontMargin", o.Gaps.VcdTrackFrontMargin},
      {"VcdTrackRearMargin", o.Gaps.VcdTrackRearMargin},
      {"SvcdTrackFrontMargin", o.Gaps.SvcdTrackFrontMargin},
      {"SvcdTrackRearMargin", o.Gaps.SvcdTrackRearMargin},
      {"DefaultCdiApplication", o.DefaultCdiApplication},
      {"DefaultCdiConfigFile", o.DefaultCdiConfigFile},
      {"ApplicationId", o.ApplicationId},
  };
  return fields.value(name);
}

// Parent folders are created first. QVERIFY inside this void helper records a failure and returns
// from the helper only, so the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

// Uses four temporary folders: the data folder (CORVIDA_DATA_DIR), the user's data folder
// (XDG_DATA_HOME), source files for the ISO tree, and the config folder (XDG_CONFIG_HOME).
class TestOptionPages : public QObject {
  Q_OBJECT

  QTemporaryDir dataDir;
  QTemporaryDir userData;
  QTemporaryDir files;
  QTemporaryDir config;
  TScriptedUserInterface* ui = nullptr;
  TCorvidaForm* window = nullptr;
  // Found again from the new window in every init().
  TPageOptions* page = nullptr;

  template <typename T>
  T* Control(const QString& name) {
    // A wrong name gives nullptr and a warning in the log, not a test failure.
    T* control = page->findChild<T*>(name);
    if (!control) qWarning() << "no control" << name;
    return control;
  }

  // Writes every file that CdiFiles::ApplicationFiles() lists into the data folder's Cdi folder,
  // filled with filler bytes. withConfig also writes the configuration file whose "PLAY=AUTO" line
  // cdiFilesPresent looks for.
  void InstallCdiFiles(bool withConfig) {
    const QString cdi = dataDir.filePath("Cdi");
    QDir().mkpath(cdi);
    for (const QString& name : CdiFiles::ApplicationFiles())
      WriteFile(cdi + "/" + name, QByteArray(2336, 'x'));
    if (withConfig) WriteFile(cdi + "/" + CdiFiles::ConfigFile(), "CONTROLS=1\nPLAY=AUTO\n");
  }

 private slots:
  void initTestCase() {
    // The CD-i application is looked for in the data folder and the user's data folder: both
    // are the test's own.
    QDir().mkpath(dataDir.filePath("Lng"));
    // Set before any window exists, so every window looks for CD-i files only in the test's
    // folders.
    qputenv("CORVIDA_DATA_DIR", dataDir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
    // The windows save their preferences when closed: into the test's own folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    InitLanguage(false);
    DeclareCorvidaSettings(GuiSettings());
    SoundEvents().RegisterStandardEvents();
    SoundEvents().AttachSettings(GuiSettings());
    SoundEvents().RegisterDefaults(GuiSettings());
  }

  void init() {
    // Each test starts without CD-i files; only tests that call InstallCdiFiles have them.
    QDir(dataDir.filePath("Cdi")).removeRecursively();
    ui = new TScriptedUserInterface;
    window = new TCorvidaForm;
    window->StartUp();
    window->show();
    // Expert mode, so the expert panels and controls used by the tests are shown.
    window->SetExpertMode(true, false);
    page = window->OptionsPage();
    QVERIFY(page);
    // Cleared so each test's checks see only the change it makes.
    window->SetProjectModified(false);
  }

  void cleanup() {
    delete window;
    delete ui;
  }

  // Every control writes the one options value and marks the project changed.
  void controlReachesTheOptions_data() {
    // Each row names a control, the value to give it and the DiscOptions field it must set.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("album") << "DCharacterEditAlbumName" << QVariant("MY_ALBUM") << "AlbumId";
    QTest::newRow("count") << "ImprovedSpinEditVolumCount" << QVariant(3) << "VolumeCount";
    QTest::newRow("wait") << "ImprovedSpinEditWait" << QVariant(7) << "PbcDefaultWait";
    QTest::newRow("numkeys") << "CheckBoxIncludeNumKeyForChapters" << QVariant(false)
                             << "PbcUseNumericKeys";
    QTest::newRow("segment") << "CheckBoxEmptySegment" << QVariant(false) << "AlwaysSegmentFolder";
    QTest::newRow("restriction") << "ImprovedSpinEditRestriction" << QVariant(2)
                                 << "RestrictionCategory";
    QTest::newRow("svcd broken") << "CheckBoxSvcdBroken" << QVariant(true) << "SvcdVcd30Mpegav";
    QTest::newRow("scan data") << "CheckBoxUpdateScanData" << QVariant(true) << "UpdateScanOffsets";
    QTest::newRow("customize") << "CheckBoxCustomizeGaps" << QVariant(true) << "CustomizeGaps";
    QTest::newRow("leadout") << "ImprovedSpinEditLeadoutPreGap" << QVariant(15) << "LeadoutPreGap";
    QTest::newRow("pregap") << "ImprovedSpinEditTrackPreGap" << QVariant(200) << "TrackPreGap";
    QTest::newRow("vcd front") << "ImprovedSpinEditVcdTrackFrontMargin" << QVariant(20)
                               << "VcdTrackFrontMargin";
    QTest::newRow("vcd rear") << "ImprovedSpinEditVcdTrackRearMargin" << QVariant(21)
                              << "VcdTrackRearMargin";
    QTest::newRow("svcd front") << "ImprovedSpinEditSvcdTrackFrontMargin" << QVariant(22)
                                << "SvcdTrackFrontMargin";
    QTest::newRow("svcd rear") << "ImprovedSpinEditSvcdTrackRearMargin" << QVariant(23)
                               << "SvcdTrackRearMargin";
    QTest::newRow("cfg file") << "CheckBoxUseCdiCfgFile" << QVariant(false)
                              << "DefaultCdiConfigFile";
    QTest::newRow("application id")
        << "EditApplicationID" << QVariant("MYAPP;1") << "ApplicationId";
  }
  void controlReachesTheOptions() {
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QVERIFY(!window->ProjectModified());
    if (auto* spin = page->findChild<QSpinBox*>(control)) {
      spin->setValue(value.toInt());
    } else if (auto* box = page->findChild<QCheckBox*>(control)) {
      // The check box is first set to the opposite value and the flag cleared again. The final
      // setChecked is then a real change, and only its effect is checked.
      box->setChecked(!value.toBool());
      window->SetProjectModified(false);
      box->setChecked(value.toBool());
    } else if (auto* edit = page->findChild<QLineEdit*>(control)) {
      edit->setFocus();
      edit->selectAll();
      // Typed with the old text selected, so the value replaces it through the edit's key
      // handling.
      QTest::keyClicks(edit, value.toString());
    } else {
      QFAIL(qPrintable("no control " + control));
    }
    // Field() gives the options field as a QVariant, compared with the row's value.
    QCOMPARE(Field(window->DiscOptions(), field), value);
    QVERIFY(window->ProjectModified());
  }

  // The options value shown after a project was opened, and kept by the controls.
  void optionsShownInTheControls() {
    // The options are changed directly, not through the controls. ShowOptions then copies them
    // into the controls.
    TDiscOptions& o = window->DiscOptions();
    o.AlbumId = "SERIES";
    o.VolumeCount = 4;
    o.VolumeNumber = 2;
    o.Gaps.CustomizeGaps = true;
    o.Gaps.TrackPreGap = 222;
    o.RestrictionCategory = 3;
    page->ShowOptions();
    QCOMPARE(Control<QLineEdit>("DCharacterEditAlbumName")->text(), QString("SERIES"));
    QCOMPARE(Control<QSpinBox>("ImprovedSpinEditVolumNb")->value(), 2);
    QCOMPARE(Control<QSpinBox>("ImprovedSpinEditTrackPreGap")->value(), 222);
    // The pregap box is enabled because CustomizeGaps is on.
    QVERIFY(Control<QSpinBox>("ImprovedSpinEditTrackPreGap")->isEnabled());
    QCOMPARE(Control<QSpinBox>("ImprovedSpinEditRestriction")->value(), 3);
    // Showing the options does not mark the project modified.
    QVERIFY(!window->ProjectModified());
  }

  // Volume numbers and the next-volume boxes.
  void volumesAndNextVolume_data() {
    // The columns give album name, volume count, requested number, disc type, the number the spin
    // box must end with, and whether both next-volume boxes are enabled. In the rows they are
    // enabled only with an album name, more than one volume, a number below the count and a type
    // other than VCD 1.1.
    QTest::addColumn<QString>("album");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expectedNumber");
    QTest::addColumn<bool>("nextEnabled");
    const int vcd20 = int(VideoCdType::Vcd20), vcd11 = int(VideoCdType::Vcd11);
    QTest::newRow("second of three") << "SERIES" << 3 << 2 << vcd20 << 2 << true;
    QTest::newRow("last volume") << "SERIES" << 3 << 3 << vcd20 << 3 << false;
    QTest::newRow("no album") << "" << 3 << 2 << vcd20 << 2 << false;
    QTest::newRow("one volume") << "SERIES" << 1 << 1 << vcd20 << 1 << false;
    QTest::newRow("vcd 1.1") << "SERIES" << 3 << 2 << vcd11 << 2 << false;
    QTest::newRow("count below number") << "SERIES" << 2 << 5 << vcd20 << 2 << false;
  }
  void volumesAndNextVolume() {
    QFETCH(QString, album);
    QFETCH(int, count);
    QFETCH(int, number);
    QFETCH(int, type);
    QFETCH(int, expectedNumber);
    QFETCH(bool, nextEnabled);
    window->SetVideoCdType(VideoCdType(type));
    auto* nb = Control<QSpinBox>("ImprovedSpinEditVolumNb");
    auto* total = Control<QSpinBox>("ImprovedSpinEditVolumCount");
    Control<QLineEdit>("DCharacterEditAlbumName")->setText(album);
    // The count is first raised to 6 so numbers up to 6 can be entered. Lowering it afterwards
    // brings a higher number down: in "count below number", 5 becomes 2.
    total->setValue(6);
    nb->setValue(number);
    total->setValue(count);
    QCOMPARE(nb->value(), expectedNumber);
    QCOMPARE(window->DiscOptions().VolumeNumber, expectedNumber);
    QCOMPARE(window->DiscOptions().VolumeCount, count);
    QCOMPARE(Control<QCheckBox>("CheckBoxNextVolumeUseSequence2")->isEnabled(), nextEnabled);
    QCOMPARE(Control<QCheckBox>("CheckBoxNextVolumeUseLid2")->isEnabled(), nextEnabled);
  }

  // Which panels show for a type, PlayBack Control and the expert mode.
  void panelsFollowTheType_data() {
    // Each row gives type and expert mode, the panels that must be visible, and every other panel
    // of the list, which must be hidden.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList all{"PanelAlbumNextVolume", "PanelPBC",        "PanelSvcdBroken",
                          "PanelMiscOptions",     "PageOptionsGaps", "PageOptionsCdi"};
    // Returns the entries of all that are missing from shown, in the order of all.
    auto others = [&all](const QStringList& shown) {
      QStringList rest;
      for (const QString& name : all)
        if (!shown.contains(name)) rest << name;
      return rest;
    };
    const QStringList vcd20{"PanelAlbumNextVolume", "PanelPBC", "PanelMiscOptions",
                            "PageOptionsGaps", "PageOptionsCdi"};
    QTest::newRow("vcd 2.0 expert") << int(VideoCdType::Vcd20) << true << vcd20 << others(vcd20);
    const QStringList svcd{"PanelAlbumNextVolume", "PanelPBC", "PanelSvcdBroken",
                           "PanelMiscOptions", "PageOptionsGaps"};
    QTest::newRow("svcd expert") << int(VideoCdType::Svcd10) << true << svcd << others(svcd);
    const QStringList vcd11{"PanelMiscOptions", "PageOptionsGaps", "PageOptionsCdi"};
    QTest::newRow("vcd 1.1 expert") << int(VideoCdType::Vcd11) << true << vcd11 << others(vcd11);
    const QStringList plain{"PanelPBC"};
    // Outside expert mode an SVCD shows only the PlayBack Control panel.
    QTest::newRow("svcd plain") << int(VideoCdType::Svcd10) << false << plain << others(plain);
  }
  void panelsFollowTheType() {
    QFETCH(int, type);
    QFETCH(bool, expert);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    window->SetExpertMode(expert, false);
    window->SetVideoCdType(VideoCdType(type));
    window->ShowPage(TCorvidaForm::PageMain);
    auto* tabs = window->findChild<QTabWidget*>("PageControlVcd");
    // The options tab is made current, and isVisibleTo(page) then judges each panel relative to
    // the page itself.
    tabs->setCurrentWidget(page);
    for (const QString& name : shown)
      QVERIFY2(page->findChild<QWidget*>(name)->isVisibleTo(page), qPrintable(name));
    for (const QString& name : hidden)
      QVERIFY2(!page->findChild<QWidget*>(name)->isVisibleTo(page), qPrintable(name));
    // The SVCD margins replace the VCD ones.
    if (!expert) return;
    const bool svcdType = VideoCdType(type) == VideoCdType::Svcd10;
    QCOMPARE(page->findChild<QWidget*>("PanelSvcdMargins")->isVisibleTo(page), svcdType);
    QCOMPARE(page->findChild<QWidget*>("PanelVcdMargins")->isVisibleTo(page), !svcdType);
  }

  // Leaving the expert mode puts the expert options back to their defaults.
  void leavingExpertModeResetsExpertOptions() {
    Control<QCheckBox>("CheckBoxEmptySegment")->setChecked(false);
    Control<QCheckBox>("CheckBoxUpdateScanData")->setChecked(false);
    Control<QSpinBox>("ImprovedSpinEditRestriction")->setValue(3);
    Control<QCheckBox>("CheckBoxCustomizeGaps")->setChecked(true);
    // The album name is not an expert option and must survive the switch.
    Control<QLineEdit>("DCharacterEditAlbumName")->setText("KEPT");
    window->SetExpertMode(false, false);
    const TDiscOptions& o = window->DiscOptions();
    // Compared with a default-constructed TDiscOptions rather than a fixed value.
    QCOMPARE(o.AlwaysSegmentFolder, TDiscOptions{}.AlwaysSegmentFolder);
    QCOMPARE(o.RestrictionCategory, 0);
    QCOMPARE(o.Gaps.CustomizeGaps, false);
    QCOMPARE(o.AlbumId, QString("KEPT"));
    QCOMPARE(Control<QSpinBox>("ImprovedSpinEditRestriction")->value(), 0);
    // A new SVCD updates the scan data offsets by default.
    QVERIFY(o.UpdateScanOffsets);
    // The store's default for "SvcdUpdateScanData" is true, matching the option after the reset.
    QCOMPARE(GuiSettings().GetDefault(QStringLiteral("SvcdUpdateScanData")), QVariant(true));
  }

  // The album name keeps A-Z, 0-9 and "_".
  void albumName_data() {
    // Rows give keys typed one at a time, text pasted with insert(), and the expected result.
    // Typed letters are upper-cased, "é" becomes "E", a blank becomes "_", and "-" and "!" are
    // dropped. Pasted "my album-2" gives "MY_ALBUM_2". The 19 typed letters are cut to the first
    // 16.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accent typed") << QString::fromUtf8("caf\u00e9") << QString() << "CAFE";
    QTest::newRow("blank typed") << "a b" << QString() << "A_B";
    QTest::newRow("other key dropped") << "a-b!" << QString() << "AB";
    QTest::newRow("paste") << QString() << "my album-2"
                           << "MY_ALBUM_2";
    QTest::newRow("paste accents")
        << QString() << QString::fromUtf8("\u00c9t\u00e9 \u00c5") << "ETE__";
    QTest::newRow("cut to 16") << "abcdefghijklmnopqrs" << QString() << "ABCDEFGHIJKLMNOP";
  }
  void albumName() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    auto* edit = Control<QLineEdit>("DCharacterEditAlbumName");
    edit->clear();
    // Typed one key at a time, accented letters included.
    for (const QChar c : typed) {
      // The key code is 0 and the character is the event's text, so only the text reaches the
      // edit.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
    }
    // insert() stands for a paste.
    if (!pasted.isEmpty()) edit->insert(pasted);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(window->DiscOptions().AlbumId, expected);
  }

  // TOAST forces a track pregap of 152 and keeps the user's value for the options.
  void toastKeepsTheUsersPregap() {
    auto* pregap = Control<QSpinBox>("ImprovedSpinEditTrackPreGap");
    Control<QCheckBox>("CheckBoxCustomizeGaps")->setChecked(true);
    pregap->setValue(180);
    // The TOAST image type shows 152 and disables the box.
    window->SetImageType(CdImageType::Toast);
    QCOMPARE(pregap->value(), 152);
    QVERIFY(!pregap->isEnabled());
    // The options keep the user's 180 meanwhile.
    QCOMPARE(window->DiscOptions().Gaps.TrackPreGap, 180);
    // Back on CUE, the box shows the user's value again and is enabled.
    window->SetImageType(CdImageType::Cue);
    QCOMPARE(pregap->value(), 180);
    QVERIFY(pregap->isEnabled());
  }

  // Without its files the CD-i application cannot be chosen, the page names the folders read,
  // and authoring refuses a project that asks for it.
  void cdiFilesMissing() {
    auto* box = Control<QCheckBox>("CheckBoxCdiDefault");
    QVERIFY(!box->isEnabled());
    QVERIFY(!box->isChecked());
    // The label names both folders searched, path-cleaned, and the application's file name.
    const QString text = Control<QLabel>("LabelCdiFolders")->text();
    QVERIFY2(text.contains(QDir::cleanPath(dataDir.filePath("Cdi"))), qPrintable(text));
    QVERIFY2(text.contains(QDir::cleanPath(userData.filePath("corvida/Cdi"))), qPrintable(text));
    QVERIFY(text.contains("CDI_VCD.APP"));

    // A project that asks for it keeps the box ticked, so the user can take it back.
    window->DiscOptions().DefaultCdiApplication = true;
    // When the project asks for the application, the box stays ticked and enabled even without the
    // files.
    page->ShowOptions();
    QVERIFY(box->isChecked());
    QVERIFY(box->isEnabled());

    TAuthoringInput in = window->CollectAuthoringInput();
    // TAuthoringInput is reached as a TDiscOptions through a reference. Its options part is
    // overwritten with the window's, so DefaultCdiApplication = true reaches Prepare.
    static_cast<TDiscOptions&>(in) = window->DiscOptions();
    QVERIFY(!window->Authoring().Prepare(window->MpegFiles(), in));
    QVERIFY(!ui->Requests.isEmpty());
    // The refusal names the "default cdi application" option and the data folder.
    QVERIFY2(ui->Requests.last().Text.contains("\"default cdi application\""),
             qPrintable(ui->Requests.last().Text));
    QVERIFY(ui->Requests.last().Text.contains(QDir::cleanPath(dataDir.filePath("Cdi"))));

    // An SVCD carries no CD-i application: nothing to refuse there.
    in.VideoCdType = VideoCdType::Svcd10;
    ui->Requests.clear();
    // Prepare may refuse for other reasons; the test fails only if the last message names cdi.
    window->Authoring().Prepare(window->MpegFiles(), in);
    QVERIFY(ui->Requests.isEmpty() || !ui->Requests.last().Text.contains("cdi"));
  }

  void cdiFilesPresent() {
    InstallCdiFiles(true);
    page->CdiPage()->RefreshCdi();
    auto* box = Control<QCheckBox>("CheckBoxCdiDefault");
    auto* cfg = Control<QCheckBox>("CheckBoxUseCdiCfgFile");
    auto* id = Control<QLineEdit>("EditApplicationID");
    QVERIFY(box->isEnabled());
    // The configuration-file box is enabled only once the default application is chosen.
    QVERIFY(!cfg->isEnabled());
    box->setChecked(true);
    QVERIFY(window->DiscOptions().DefaultCdiApplication);
    // The application id becomes the installed application's path, and its edit is disabled.
    QCOMPARE(window->DiscOptions().ApplicationId, QString("CDI/CDI_VCD.APP;1"));
    QVERIFY(window->ProjectModified());
    QVERIFY(cfg->isEnabled());
    QCOMPARE(id->text(), QString("CDI/CDI_VCD.APP;1"));
    QVERIFY(!id->isEnabled());
    QVERIFY(Control<QPlainTextEdit>("CdiCfgFileMemo")->toPlainText().contains("PLAY=AUTO"));
    // With every file present, MissingFilesRefusal() has nothing to say.
    QVERIFY(CdiFiles::MissingFilesRefusal().isEmpty());

    TAuthoringInput in = window->CollectAuthoringInput();
    static_cast<TDiscOptions&>(in) = window->DiscOptions();
    // Prepare still refuses this project, but its last message no longer names the CD-i
    // application.
    QVERIFY(!window->Authoring().Prepare(window->MpegFiles(), in));
    QVERIFY(!ui->Requests.last().Text.contains("cdi application"));

    // A changed configuration file shows at the next refresh.
    QTest::qWait(20);
    WriteFile(dataDir.filePath("Cdi/CDI_VCD.CFG"), "CONTROLS=2\n");
    // The rewritten file gets a modification time 5 s ahead, newer than the copy read before.
    // After the refresh the memo shows its one line without the newline.
    QFile(dataDir.filePath("Cdi/CDI_VCD.CFG"))
        .setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    page->CdiPage()->RefreshCdi();
    QCOMPARE(Control<QPlainTextEdit>("CdiCfgFileMemo")->toPlainText(), QString("CONTROLS=2"));
  }
  // The ISO Files page shows the generated folders, protected, next to the user's own.
  void isoPageShowsTheGeneratedFolders() {
    window->ShowPage(TCorvidaForm::PageIsoFilesCode);
    TPageIsoFiles* iso = window->IsoFilesPage();
    QVERIFY(iso->isVisible());
    TIsoTree& tree = window->IsoTree();
    TIsoTreeNode* root = tree.RootNode();
    QVERIFY(root);
    // Each generated folder exists under the root and reports BuiltIn().
    for (const char* name : {"EXT", "VCD", "MPEGAV", "SEGMENT"})
      QVERIFY2(tree.FindChild(root, name) && tree.FindChild(root, name)->BuiltIn(), name);
    // A generated folder can be neither removed nor renamed.
    TIsoTreeNode* vcd = tree.FindChild(root, "VCD");
    iso->Select(vcd);
    // Delete on the selected VCD folder leaves it in place.
    QTest::keyClick(iso->View(), Qt::Key_Delete);
    QVERIFY(tree.FindChild(root, "VCD"));
    // No ItemIsEditable flag, so it cannot be renamed either.
    QVERIFY(!(iso->Model()->flags(iso->Model()->IndexOf(vcd)) & Qt::ItemIsEditable));
    QVERIFY(!window->ProjectModified());
    // Another type brings its own folders.
    window->SetVideoCdType(VideoCdType::Svcd10);
    QVERIFY(tree.FindChild(tree.RootNode(), "SVCD"));
    QVERIFY(!tree.FindChild(tree.RootNode(), "VCD"));
  }

  // Adds, new folders, drops and removals reach the tree, the project flag and the disc
  // estimate's share of the user's files.
  void isoPageEditsTheTree() {
    TPageIsoFiles* iso = window->IsoFilesPage();
    window->ShowPage(TCorvidaForm::PageIsoFilesCode);
    TIsoTree& tree = window->IsoTree();
    QCOMPARE(iso->UserFilesSectors(), 0);
    const QString notes = files.filePath("notes.txt");
    WriteFile(notes, QByteArray(5000, 'n'));
    iso->Select(tree.RootNode());
    QVERIFY(iso->AddFiles({notes}));
    QVERIFY(window->ProjectModified());
    // A 5000-byte file counts as 3 sectors in the estimate.
    QCOMPARE(iso->UserFilesSectors(), 3);
    QVERIFY(iso->findChild<QLabel*>("LabelIsoSize")->text().contains("ISO File System size"));

    window->SetProjectModified(false);
    // Stored as "DOCS"; the names below (EXTRAS, DEEP, B.TXT) are upper case as well.
    QVERIFY(iso->CreateFolder("Docs"));
    QVERIFY(window->ProjectModified());
    TIsoTreeNode* docs = tree.FindChild(tree.RootNode(), "DOCS");
    QVERIFY(docs);
    iso->Select(docs);
    WriteFile(files.filePath("Extras/a.txt"), QByteArray(100, 'a'));
    WriteFile(files.filePath("Extras/deep/b.txt"), QByteArray(100, 'b'));
    // What is neither a file nor a folder is left out, and the page says so once the add ends.
    QVERIFY(::mkfifo(QFile::encodeName(files.filePath("Extras/pipe")).constData(), 0644) == 0);
    ui->Requests.clear();
    QVERIFY(iso->AddFolder(files.filePath("Extras"), false));
    QCOMPARE(ui->Requests.size(), 1);
    QCOMPARE(ui->Requests[0].Kind, TMsgKind::Warning);
    QVERIFY2(ui->Requests[0].Text.contains("pipe\" is left out: it is a named pipe (FIFO)"),
             qPrintable(ui->Requests[0].Text));
    TIsoTreeNode* extras = tree.FindChild(docs, "EXTRAS");
    QVERIFY(extras);
    QVERIFY(tree.FindChild(tree.FindChild(extras, "DEEP"), "B.TXT"));
    // Each 100-byte file counts as one sector: 3 + 1 + 1.
    QCOMPARE(iso->UserFilesSectors(), 3 + 1 + 1);

    // A drop from a file manager on the folder.
    window->SetProjectModified(false);
    const QString dropped = files.filePath("dropped.bin");
    WriteFile(dropped, QByteArray(2336 * 2, 'd'));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped)});
    // Row and column -1 drop onto the DOCS index itself, as a drop on the folder does.
    QVERIFY(iso->Model()->dropMimeData(&mime, Qt::CopyAction, -1, -1, iso->Model()->IndexOf(docs)));
    QVERIFY(window->ProjectModified());
    QVERIFY(tree.FindChild(docs, "DROPPED.BIN"));

    // The same name again is a conflict the user is asked about.
    WriteFile(files.filePath("other/notes.txt"), QByteArray(10, 'o'));
    iso->Select(tree.RootNode());
    // No answers the conflict question, and AddFiles returns false.
    ui->Answers = {TMsgButton::No};
    QVERIFY(!iso->AddFiles({files.filePath("other/notes.txt")}));
    QVERIFY(ui->Requests.last().Text.contains("1 conflict occured"));

    // Delete removes what the user added; the parent is selected afterwards.
    window->SetProjectModified(false);
    iso->Select(extras);
    QTest::keyClick(iso->View(), Qt::Key_Delete);
    QVERIFY(!tree.FindChild(docs, "EXTRAS"));
    // After EXTRAS is deleted, DOCS, its parent, is current.
    QCOMPARE(iso->Model()->NodeOf(iso->View()->currentIndex()), docs);
    QVERIFY(window->ProjectModified());
    // EXTRAS' two sectors go: 5 plus the dropped file, minus 2, gives 3 + 3, so the dropped file
    // counts 3 sectors.
    QCOMPARE(iso->UserFilesSectors(), 3 + 3);
  }

  // A long folder scan keeps the window painting; meanwhile only Stop takes input: a Delete
  // key on the tree does nothing, Stop ends the scan, and the estimate is told once at its end.
  void longScanTakesOnlyStop() {
    TPageIsoFiles* iso = window->IsoFilesPage();
    window->ShowPage(TCorvidaForm::PageIsoFilesCode);
    TIsoTree& tree = window->IsoTree();
    const QString big = files.filePath("big");
    // 20000 one-byte files make the scan long.
    for (int i = 0; i < 20000; ++i) WriteFile(big + QStringLiteral("/f%1.txt").arg(i), "x");
    // The folder that the Delete key pressed during the scan must not remove.
    TIsoTreeNode* docs = tree.AddVirtualFolder(tree.RootNode(), "KEEP", false, false);
    QVERIFY(docs);
    iso->Select(tree.RootNode());
    int estimates = 0;
    connect(iso, &TPageIsoFiles::UserFilesChanged, this, [&estimates] { ++estimates; });
    bool pressed = false;
    // A zero timer fires only when events are processed, which AddFolder does while it scans. From
    // inside the scan it tries Delete on KEEP and clicks Stop.
    QTimer::singleShot(0, this, [&] {
      iso->Select(docs);
      QTest::keyClick(iso->View(), Qt::Key_Delete);
      QTest::mouseClick(iso->findChild<QPushButton*>("ButtonStopAdd"), Qt::LeftButton);
      pressed = true;
    });
    const int before = tree.NodeCount();
    iso->AddFolder(big, false);
    // pressed shows the timer ran before AddFolder returned.
    QVERIFY(pressed);
    QVERIFY(tree.FindChild(tree.RootNode(), "KEEP"));
    // A full scan would add 20001 nodes (the folder and its files), so fewer shows Stop ended it
    // early.
    QVERIFY2(tree.NodeCount() - before < 20001, qPrintable(QString::number(tree.NodeCount())));
    // UserFilesChanged is emitted once, at the end of the add.
    QCOMPARE(estimates, 1);
  }

  // Choosing the CD-i application puts its files into the disc's CDI folder.
  void cdiChoiceReachesTheTree() {
    InstallCdiFiles(false);
    page->CdiPage()->RefreshCdi();
    Control<QCheckBox>("CheckBoxCdiDefault")->setChecked(true);
    TIsoTree& tree = window->IsoTree();
    TIsoTreeNode* cdi = tree.FindChild(tree.RootNode(), "CDI");
    QVERIFY(cdi);
    // The CDI folder holds three entries.
    QCOMPARE(cdi->ChildCount(), 3);
    Control<QCheckBox>("CheckBoxCdiDefault")->setChecked(false);
    // Unticking removes the CDI folder.
    QVERIFY(!tree.FindChild(tree.RootNode(), "CDI"));
  }

  // The default wait and numeric-keys mode reach the selections that follow the defaults;
  // a wait or a key table the user set stays.
  void defaultsReachTheSelections() {
    const QString clip = files.filePath("clip.mpg");
    QFile::remove(clip);
    QVERIFY(QFile::copy(TestMediaPath("pal_vcd_6s.mpg"), clip));
    window->MpegFilesVcdAddRequest({clip});
    // Same condition as WaitIdle in the other test file.
    QTRY_VERIFY_WITH_TIMEOUT(!window->IsRunning() && !window->AddBatchRunning(), 60000);
    QCOMPARE(window->MpegFiles().Count(), 1);
    TEntryPointsList* entries = window->MpegFiles().Item(0)->EntryPoints();
    QVERIFY(entries && entries->Count() >= 1);
    TPbcSelection* selection = entries->Selection(0);
    // While the selection follows the defaults, the new default wait reaches it and
    // TPbcSelection::DefaultWait().
    Control<QSpinBox>("ImprovedSpinEditWait")->setValue(9);
    QCOMPARE(selection->Wait(), 9);
    QCOMPARE(TPbcSelection::DefaultWait(), 9);
    // A wait set on the selection is kept when the default changes later.
    selection->SetWait(4);
    Control<QSpinBox>("ImprovedSpinEditWait")->setValue(5);
    QCOMPARE(selection->Wait(), 4);

    Control<QCheckBox>("CheckBoxIncludeNumKeyForChapters")->setChecked(false);
    // Unticked gives None, ticked gives Auto. A Custom mode set on the selection stays.
    QCOMPARE(selection->NumericKeysMode(), NumericKeysMode::None);
    Control<QCheckBox>("CheckBoxIncludeNumKeyForChapters")->setChecked(true);
    QCOMPARE(selection->NumericKeysMode(), NumericKeysMode::Auto);
    selection->SetNumericKeysMode(NumericKeysMode::Custom);
    Control<QCheckBox>("CheckBoxIncludeNumKeyForChapters")->setChecked(false);
    QCOMPARE(selection->NumericKeysMode(), NumericKeysMode::Custom);
  }

  // Pictures of both pages for the documentation (only when a folder is given).
  void screenshots() {
    const QString folder = qEnvironmentVariable("CORVIDA_SCREENSHOT_DIR");
    // Skipped unless a folder is given.
    if (folder.isEmpty()) QSKIP("CORVIDA_SCREENSHOT_DIR not set");
    InstallCdiFiles(true);
    window->resize(1000, 1060);
    Control<QLineEdit>("DCharacterEditAlbumName")->setText("HOLIDAYS_2026");
    Control<QSpinBox>("ImprovedSpinEditVolumCount")->setValue(2);
    window->ShowPage(TCorvidaForm::PageOptionsCode);
    page->CdiPage()->RefreshCdi();
    QTest::qWait(200);
    QVERIFY(window->grab().save(folder + "/options-page.png"));

    TPageIsoFiles* iso = window->IsoFilesPage();
    WriteFile(files.filePath("shots/Photos/Plage d'été.jpg"), QByteArray(150000, 'p'));
    WriteFile(files.filePath("shots/Photos/Montagne.jpg"), QByteArray(90000, 'm'));
    WriteFile(files.filePath("shots/Lisez-moi.txt"), QByteArray(1200, 'r'));
    WriteFile(files.filePath("shots/track.dat"), QByteArray(2336 * 10, 'x'));
    window->IsoTree().ImagerVariant = 2;
    window->ShowPage(TCorvidaForm::PageIsoFilesCode);
    iso->Select(window->IsoTree().RootNode());
    iso->AddFolder(files.filePath("shots/Photos"), false);
    iso->Select(window->IsoTree().RootNode());
    iso->AddFiles({files.filePath("shots/Lisez-moi.txt"), files.filePath("shots/track.dat")});
    TIsoTreeNode* track = window->IsoTree().FindChild(window->IsoTree().RootNode(), "TRACK.DAT");
    // One file is marked mixed mode so the picture shows that state.
    window->IsoTree().SetMixedMode(track, true);
    // Expanded so the whole tree appears in the picture.
    iso->View()->expandAll();
    QTest::qWait(200);
    window->resize(1000, 760);
    QTest::qWait(100);
    QVERIFY(window->grab().save(folder + "/iso-files-page.png"));
  }
};

// QTEST_MAIN builds the application. The environment is set in initTestCase, before any window.
QTEST_MAIN(TestOptionPages)
#include "tst_optionpages.moc"
