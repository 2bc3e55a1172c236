#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include "../settings/LocalHttpServer.h"
#include "TestSupport.h"
#include "app/CorvidaForm.h"
#include "app/ShellDialogs.h"
#include "pages/PageLog.h"
#include "settings/DlgSettings.h"
#include "settings/Language.h"
#include "settings/PageSettingsAuthoring.h"
#include "settings/PageSettingsCdImage.h"
#include "settings/PageSettingsExpert.h"
#include "settings/PageSettingsInternet.h"
#include "settings/PageSettingsLog.h"
#include "settings/PageSettingsSounds.h"
#include "settings/PageSettingsThemes.h"
#include "settings/PageSettingsWarnings.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"
#include "settings/TypedSettings.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

// Records what the sound events play; says whether an audio output is present as told.
class TRecordingBackend : public TSoundBackend {
 public:
  TRecordingBackend(QStringList* played, bool output) : m_played(played), m_output(output) {}
  void Play(const QString& name, const QByteArray&) override { *m_played << name; }
  void Stop() override {}
  bool OutputAvailable() const override { return m_output; }

 private:
  QStringList* m_played;
  bool m_output;
};

QString IniText() {
  QFile file(GuiSettings().IniFileName());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

class TestSettingsDialog : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  TScriptedUserInterface* ui = nullptr;
  TCorvidaForm* window = nullptr;

  TDlgSettings* Dialog() const { return window->SettingsDialog(); }
  template <typename T>
  T* Page(const char* name) const {
    return qobject_cast<T*>(Dialog()->Page(QLatin1String(name)));
  }
  void OpenThroughMenu() {
    QAction* action = window->findChild<QAction*>(QStringLiteral("ActionSettings"));
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    QVERIFY(Dialog()->isVisible());
  }
  // Closes the window (which saves the preferences), spoils the values held in memory, and
  // starts a new window, which loads them back from Corvida.ini.
  void Restart(const QStringList& spoil = {}) {
    Dialog()->accept();
    window->close();
    delete window;
    for (const QString& key : spoil) {
      const QVariant v = GuiSettings().GetValue(key);
      GuiSettings().SetValue(key, v.typeId() == QMetaType::Bool ? QVariant(!v.toBool())
                                                                : QVariant(QStringLiteral("x")));
    }
    window = new TCorvidaForm;
    window->StartUp();
    window->show();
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
    if (auto* themes = Page<TPageSettingsThemes>("PageSettingsThemes"))
      themes->SelectTheme(QStringLiteral("Default"));
    Dialog()->accept();
    window->close();
    delete window;
    window = nullptr;
    delete ui;
    ui = nullptr;
    SoundEvents().SetBackend(nullptr);
  }

  // The tree follows expert mode at the next opening; "General" opens first; the dialog has
  // its minimum size and only "Ok".
  void treeAndFrame() {
    window->SetExpertMode(false, false);
    OpenThroughMenu();
    const QStringList plain{"General", "CD Images", "Warnings", "Log",
                            "Sounds",  "Themes",    "Internet"};
    QCOMPARE(Dialog()->NodeTexts(), plain);
    QCOMPARE(Dialog()->EmbeddedFormName(), QStringLiteral("PageSettingsAuthoring"));
    QCOMPARE(Dialog()->PageTitle(), QStringLiteral("Authoring"));
    QVERIFY(Dialog()->TitleShown());
    QCOMPARE(Dialog()->windowTitle(), QStringLiteral("Settings"));
    QVERIFY(Dialog()->isModal());
    QCOMPARE(Dialog()->minimumSize(), QSize(650, 420));
    QCOMPARE(Dialog()->size(), QSize(650, 420));
    QStringList dialogButtons;
    for (const QPushButton* b : Dialog()->findChildren<QPushButton*>())
      if (b->parentWidget() == Dialog()) dialogButtons << b->objectName();
    QCOMPARE(dialogButtons, QStringList{"SettingsButtonOk"});

    // Switching the mode while the dialog is open changes the tree only at the next opening.
    window->SetExpertMode(true, false);
    QCOMPARE(Dialog()->NodeTexts(), plain);
    Dialog()->accept();
    OpenThroughMenu();
    QCOMPARE(Dialog()->NodeTexts().mid(0, 3), (QStringList{"General", "Expert", "CD Images"}));
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsExpert")));
    QCOMPARE(Dialog()->PageTitle(), QStringLiteral("Options for experts"));
    window->SetExpertMode(false, false);
  }

  // Each page hears PageShow and PageHide as the tree's selection moves; the shell's tab
  // changes do not touch them.
  void pagesShownAndHidden() {
    OpenThroughMenu();
    auto* general = Page<TSettingsPage>("PageSettingsAuthoring");
    auto* log = Page<TSettingsPage>("PageSettingsLog");
    QVERIFY(!general->IsHiddenPage());
    QVERIFY(log->IsHiddenPage());
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsLog")));
    QVERIFY(general->IsHiddenPage());
    QVERIFY(!log->IsHiddenPage());
    window->RefreshTabs();
    QVERIFY(!log->IsHiddenPage());
    QCOMPARE(Dialog()->PageTitle(), QStringLiteral("Log"));
    // A page the current tree does not hold cannot be selected.
    QVERIFY(!Dialog()->SelectPage(QStringLiteral("PageSettingsExpert")));
  }

  // The fonts follow the window between 6 and 48 points.
  void fontsScale() {
    OpenThroughMenu();
    const double base = Dialog()->font().pointSizeF();
    Dialog()->resize(1300, 840);
    QTRY_VERIFY(Dialog()->font().pointSizeF() > base * 1.9);
    QVERIFY(Dialog()->font().pointSizeF() <= 48.0);
    Dialog()->resize(650, 420);
    QTRY_COMPARE(Dialog()->font().pointSizeF(), base);
  }

  // A click takes effect at once (the store holds the value before any save), the value is
  // written to Corvida.ini when the window saves, and a restart reads it back.
  void changeSavedAndRestored_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("expert");
    QTest::newRow("volume label") << "PageSettingsAuthoring"
                                  << "CheckBoxFillVolumeLabel"
                                  << "FillVolumeLabel" << false;
    QTest::newRow("no vxm") << "PageSettingsAuthoring"
                            << "CheckBoxNoVxmFiles"
                            << "NoMpegAnalyseStorage" << false;
    QTest::newRow("kvcd warning") << "PageSettingsWarnings"
                                  << "CheckBoxNoKVCDWarning"
                                  << "NoKVCDWarning" << false;
    QTest::newRow("blank warning") << "PageSettingsWarnings"
                                   << "CheckBoxNoBlankWarning"
                                   << "NoBlankWarning" << false;
    QTest::newRow("xml comments") << "PageSettingsExpert"
                                  << "CheckBoxInsertXmlComments"
                                  << "XmlComments" << true;
    QTest::newRow("2336") << "PageSettingsCdImage"
                          << "CheckBox2336Output"
                          << "Use2336BytesForImage" << false;
    QTest::newRow("log warnings") << "PageSettingsLog"
                                  << "CheckBoxShowWarnings"
                                  << "LogWarnings" << false;
  }
  void changeSavedAndRestored() {
    QFETCH(QString, page);
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(bool, expert);
    window->SetExpertMode(expert, false);
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(page));
    auto* check = Dialog()->Page(page)->findChild<QCheckBox*>(box);
    QVERIFY(check);
    QVERIFY(check->isVisible());
    const bool before = check->isChecked();
    QCOMPARE(GuiSettings().GetBool(key), before);
    // A click on the box itself (its label may be shorter than the row).
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QCOMPARE(check->isChecked(), !before);
    QCOMPARE(GuiSettings().GetBool(key), !before);

    Restart({key});
    QVERIFY(IniText().contains(key + QStringLiteral("=") + (before ? "0" : "1")));
    check = Dialog()->Page(page)->findChild<QCheckBox*>(box);
    QCOMPARE(check->isChecked(), !before);
    QCOMPARE(GuiSettings().GetBool(key), !before);
    // Back to the default for the next rows.
    check->click();
    window->SetExpertMode(false, false);
  }

  // A warning silenced on the page is silent for the next check at once, and after a restart.
  void silencedWarningStaysSilent() {
    auto* warnings = Page<TPageSettingsWarnings>("PageSettingsWarnings");
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsWarnings")));
    warnings->NoPaddingWarning()->setChecked(false);
    MpegChecks::TAcceptanceInput input;
    MpegChecks::ReadWarningSettings(input, GuiSettings());
    QVERIFY(!input.NoAutoPaddingWarning);
    // The wrapped caption beside the box toggles it too.
    QLabel* caption = nullptr;
    for (QLabel* label : warnings->findChildren<QLabel*>())
      if (label->objectName() == QLatin1String("CheckBoxNoAutopaddingWarning")) caption = label;
    QVERIFY(caption);
    QTest::mouseClick(caption, Qt::LeftButton);
    QVERIFY(warnings->NoPaddingWarning()->isChecked());
    MpegChecks::ReadWarningSettings(input, GuiSettings());
    QVERIFY(input.NoAutoPaddingWarning);
    Restart({QStringLiteral("NoPaddingWarning")});
    MpegChecks::TAcceptanceInput after;
    MpegChecks::ReadWarningSettings(after, GuiSettings());
    QVERIFY(after.NoAutoPaddingWarning);
  }

  // The behaviour each page drives changes with it.
  void logLevelHidesLines() {
    const QString debugLine = QStringLiteral("<log level=\"debug\">a debug line</log>");
    const QString warningLine = QStringLiteral("<log level=\"warning\">a warning</log>");
    auto* log = Page<TPageSettingsLog>("PageSettingsLog");
    TPageLog* view = window->LogPage();
    view->ClearLog();
    window->LogLine(debugLine);
    window->LogLine(warningLine);
    QCOMPARE(view->LineCount(), 0);
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsLog")));
    auto* verbose = log->findChild<QRadioButton*>(QStringLiteral("RadioButtonVerbose"));
    QTest::mouseClick(verbose, Qt::LeftButton, {}, QPoint(8, verbose->height() / 2));
    QCOMPARE(GuiSettings().GetString(QStringLiteral("Log")), QStringLiteral("Detailed"));
    window->LogLine(debugLine);
    QCOMPARE(view->LineCount(), 1);
    log->ShowWarnings()->click();
    window->LogLine(warningLine);
    QCOMPARE(view->LineCount(), 2);

    // A stored value that is neither text reads as Normal; a restart keeps Verbose.
    Restart({QStringLiteral("Log")});
    log = Page<TPageSettingsLog>("PageSettingsLog");
    QVERIFY(log->Verbose());
    GuiSettings().SetValue(QStringLiteral("Log"), QStringLiteral("Verbose"));
    log->ReadSettings();
    QVERIFY(!log->Verbose());
    log->ShowWarnings()->setChecked(false);
    log->WriteSettings();
    QCOMPARE(GuiSettings().GetString(QStringLiteral("Log")), QStringLiteral("Normal"));
  }

  void logSavedToFile() {
    auto* log = Page<TPageSettingsLog>("PageSettingsLog");
    const QString file = dir.filePath(QStringLiteral("corvida-log"));
    log->BrowseFile = [&](const QString&) { return file; };
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsLog")));
    QVERIFY(!log->SaveLog()->isEnabled());
    log->findChild<QPushButton*>(QStringLiteral("ButtonBrowseLogFile"))->click();
    QCOMPARE(log->LogFileName(), file + QStringLiteral(".txt"));
    QVERIFY(log->SaveLog()->isEnabled());
    QVERIFY(!log->CleanLog()->isEnabled());
    log->SaveLog()->click();
    QVERIFY(log->SaveLog()->isChecked());
    QVERIFY(log->CleanLog()->isEnabled());
    window->LogLine(QStringLiteral("<log level=\"information\">kept in the file</log>"));
    QFile saved(file + QStringLiteral(".txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("kept in the file"));
    saved.close();
    // Clean Log starts a fresh file.
    log->CleanLog()->click();
    QVERIFY(log->SaveLog()->isChecked());
    QCOMPARE(QFileInfo(saved).size(), 0);

    // A file that cannot be opened leaves saving off, without a message.
    log->SetLogFileName(QStringLiteral("/nonexistent-folder/log.txt"));
    log->SaveLog()->click();
    QVERIFY(!log->SaveLog()->isChecked());
    QVERIFY(!log->CleanLog()->isEnabled());
    QVERIFY(ui->Requests.isEmpty());
    log->SetLogFileName(QString());
  }

  void themeChangesPalette() {
    auto* themes = Page<TPageSettingsThemes>("PageSettingsThemes");
    const QStringList names = TPageSettingsThemes::ThemeNames();
    QVERIFY(names.contains(QStringLiteral("Default")));
    QVERIFY(names.contains(QStringLiteral("Fusion")));
    QVERIFY(names.contains(QStringLiteral("Roma")));
    QVERIFY(!names.contains(QStringLiteral("Windows XP")));
    // No box for visual styles of another platform.
    QVERIFY(!themes->findChild<QCheckBox*>());
    QSignalSpy changed(themes, &TPageSettingsThemes::ThemeChanged);
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsThemes")));
    const QList<QListWidgetItem*> dark =
        themes->List()->findItems(QStringLiteral("Dark"), Qt::MatchExactly);
    QCOMPARE(dark.size(), 1);
    const QRect rect = themes->List()->visualItemRect(dark.constFirst());
    QTest::mouseClick(themes->List()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x353535));
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(GuiSettings().GetString(QStringLiteral("Themes")), QStringLiteral("Dark"));

    Restart({QStringLiteral("Themes")});
    QCOMPARE(Page<TPageSettingsThemes>("PageSettingsThemes")->CurrentTheme(),
             QStringLiteral("Dark"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x353535));
    // An unknown name falls back to Default.
    Page<TPageSettingsThemes>("PageSettingsThemes")->SelectTheme(QStringLiteral("Acro"));
    QCOMPARE(Page<TPageSettingsThemes>("PageSettingsThemes")->CurrentTheme(),
             QStringLiteral("Default"));
  }

  // The Expert page's values reach the run's input; the comments box follows the XML box.
  void expertValuesReachTheRun() {
    window->SetExpertMode(true, false);
    OpenThroughMenu();
    auto* expert = Page<TPageSettingsExpert>("PageSettingsExpert");
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsExpert")));
    QVERIFY(window->CollectAuthoringInput().XmlComments);
    expert->XmlComments()->click();
    QVERIFY(!window->CollectAuthoringInput().XmlComments);
    expert->EraseXml()->click();
    QVERIFY(!expert->XmlComments()->isEnabled());
    QVERIFY(window->CollectAuthoringInput().DeleteXmlSetting);
    expert->EraseXml()->click();
    QVERIFY(expert->XmlComments()->isEnabled());
    expert->XmlComments()->click();
    window->SetExpertMode(false, false);
  }

  // Choosing an image type tells the window at once.
  void imageTypeReachesTheWindow() {
    auto* images = Page<TPageSettingsCdImage>("PageSettingsCdImage");
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsCdImage")));
    QCOMPARE(images->Button(CdImageType::AdvCue)->text(), QStringLiteral("BIN/detailed CUE"));
    images->Button(CdImageType::Toc)->click();
    QCOMPARE(window->ImageType(), CdImageType::Toc);
    QCOMPARE(GuiSettings().GetString(QStringLiteral("CdImageType")), QStringLiteral("Toc"));
    Restart({QStringLiteral("CdImageType")});
    images = Page<TPageSettingsCdImage>("PageSettingsCdImage");
    QCOMPARE(images->ImageType(), CdImageType::Toc);
    QCOMPARE(window->ImageType(), CdImageType::Toc);
    images->Button(CdImageType::Cue)->click();
    QCOMPARE(window->ImageType(), CdImageType::Cue);
    // A type set by the window (a project read) shows on the page.
    window->SetImageType(CdImageType::AdvCue);
    QCOMPARE(images->ImageType(), CdImageType::AdvCue);
    window->SetImageType(CdImageType::Cue);
  }

  // The output folder: a chosen folder moves the output file; a name with "$" is refused
  // with a box; a folder that is gone reads as the system's temporary folder.
  void outputFolder() {
    auto* general = Page<TPageSettingsAuthoring>("PageSettingsAuthoring");
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    QDir(dir.path()).mkpath(QStringLiteral("pay$day"));
    const QString out = dir.filePath(QStringLiteral("out")) + QLatin1Char('/');
    QString chosen = out;
    general->BrowseFolder = [&](const QString&) { return chosen; };
    OpenThroughMenu();
    general->findChild<QPushButton*>(QStringLiteral("ButtonBrowseTempFolder"))->click();
    QCOMPARE(general->TempFolder(), out);
    QCOMPARE(window->OutputName(), out + QStringLiteral("videocd.bin"));
    QCOMPARE(GuiSettings().GetString(QStringLiteral("LastTempFolder")), out);

    chosen = dir.filePath(QStringLiteral("pay$day"));
    general->findChild<QPushButton*>(QStringLiteral("ButtonBrowseTempFolder"))->click();
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY(
        ui->Requests.constFirst().Text.contains(QStringLiteral("The $ character is not allowed")));
    QCOMPARE(general->TempFolder(), TPageSettingsAuthoring::ResolveTempFolder(QString()));

    GuiSettings().SetValue(QStringLiteral("LastTempFolder"),
                           dir.filePath(QStringLiteral("gone")) + QLatin1Char('/'));
    general->ReadSettings();
    QCOMPARE(general->TempFolder(), TPageSettingsAuthoring::ResolveTempFolder(QString()));
  }

  void toolbarAtStartup() {
    QToolBar* bar = window->findChild<QToolBar*>(QStringLiteral("MainToolbar"));
    QVERIFY(bar->isVisible());
    Page<TPageSettingsAuthoring>("PageSettingsAuthoring")->NoToolbar()->click();
    QVERIFY(bar->isVisible());
    Restart();
    QVERIFY(!window->findChild<QToolBar*>(QStringLiteral("MainToolbar"))->isVisible());
    Page<TPageSettingsAuthoring>("PageSettingsAuthoring")->NoToolbar()->click();
  }

  // Sounds: a machine without an audio output says the sounds are silent; Play plays the
  // selected event; with sounds off nothing plays and the rows have no check boxes.
  void soundsPage() {
    QStringList played;
    auto* sounds = Page<TPageSettingsSounds>("PageSettingsSounds");
    SoundEvents().SetBackend(std::make_unique<TRecordingBackend>(&played, false));
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsSounds")));
    QVERIFY(sounds->SilentLabel()->isVisible());
    SoundEvents().SetBackend(std::make_unique<TRecordingBackend>(&played, true));
    sounds->RefreshList();
    QVERIFY(!sounds->SilentLabel()->isVisible());
    QCOMPARE(sounds->List()->count(), SoundEvents().Items().size());

    // A WAV file of our own for one event.
    const QString wav = dir.filePath(QStringLiteral("ding.WAV"));
    {
      QFile f(wav);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("RIFF....WAVEfmt ");
    }
    sounds->BrowseFile = [&](const QString&) { return wav; };
    QVERIFY(sounds->SelectEvent(QStringLiteral("SndSuccess")));
    QVERIFY(sounds->BrowseButton()->isEnabled());
    sounds->BrowseButton()->click();
    QCOMPARE(sounds->FileName()->text(), wav);
    QVERIFY(sounds->PlayButton()->isEnabled());
    sounds->PlayButton()->click();
    QCOMPARE(played, QStringList{"SndSuccess"});

    // The row's check box is the use flag.
    QListWidgetItem* row = sounds->List()->currentItem();
    row->setCheckState(Qt::Unchecked);
    QVERIFY(!SoundEvents().Find(QStringLiteral("SndSuccess"))->UseIt);
    row->setCheckState(Qt::Checked);
    QVERIFY(SoundEvents().Find(QStringLiteral("SndSuccess"))->UseIt);

    // Off: grey list without check boxes, Play disabled, nothing plays.
    sounds->EnableSounds()->click();
    QVERIFY(!SoundEvents().Enabled());
    QVERIFY(!sounds->List()->isEnabled());
    QVERIFY(!sounds->List()->item(0)->data(Qt::CheckStateRole).isValid());
    QVERIFY(sounds->SelectEvent(QStringLiteral("SndSuccess")));
    QVERIFY(!sounds->PlayButton()->isEnabled());
    SoundEvents().PlayByName(QStringLiteral("SndSuccess"));
    QCOMPARE(played.size(), 1);
    QCOMPARE(GuiSettings().GetBool(QStringLiteral("SoundsEnabled")), false);
    sounds->EnableSounds()->click();
    QVERIFY(SoundEvents().Enabled());
    // The event's file is saved with the preferences.
    Restart();
    QCOMPARE(GuiSettings().GetString(QStringLiteral("SndSuccessFile")), wav);
  }

  // While a run is active the dialog cannot be opened and the pages are disabled.
  void disabledDuringRuns() {
    window->EnableUserInterface(false, QStringLiteral("test"));
    QVERIFY(!window->findChild<QAction*>(QStringLiteral("ActionSettings"))->isEnabled());
    QVERIFY(!Page<TSettingsPage>("PageSettingsLog")->isEnabled());
    window->EnableUserInterface(true, QStringLiteral("test"));
    QVERIFY(Page<TSettingsPage>("PageSettingsLog")->isEnabled());
  }

  // The Internet page against a local server: a manual check says what it does first, locks
  // the window while it runs and shows the result; the daily check is silent and runs once a
  // day, only with its box ticked; nothing but the document is requested.
  void versionCheckThroughThePage() {
    TLocalHttpServer server;
    server.Body = VersionDocument(QStringLiteral("999.0.0"),
                                  {QStringLiteral("HomePage=https://corvida.invalid/home")});
    GuiSettings().SetValue(QStringLiteral("VersionCheckUrl"), server.Url().toString());
    auto* internet = Page<TPageSettingsInternet>("PageSettingsInternet");
    internet->TimeoutMs = 3000;
    QSignalSpy ended(internet, &TPageSettingsInternet::CheckEnded);

    window->findChild<QAction*>(QStringLiteral("ActionCheckNewVersion"))->trigger();
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY(ui->Requests.constFirst().ShowDoNotShowAgain);
    QVERIFY(ui->Requests.constFirst().Text.contains(QStringLiteral("No personal data is sent")));
    QVERIFY(!window->findChild<QAction*>(QStringLiteral("ActionSettings"))->isEnabled());
    QVERIFY(ended.wait(5000));
    QVERIFY(window->findChild<QAction*>(QStringLiteral("ActionSettings"))->isEnabled());
    QCOMPARE(ui->Requests.size(), 2);
    QVERIFY(ui->Requests.at(1).Text.startsWith(
        QStringLiteral("A new version is available: 999.0.0 !")));
    QVERIFY(ui->Requests.at(1).Text.contains(QStringLiteral("https://corvida.invalid/home")));
    QCOMPARE(ui->SoundNames, QStringList{"SndNewVersion"});
    QCOMPARE(GuiSettings().GetValue(QStringLiteral("LastVersionCheckDate")).toDate(),
             internet->Today);

    // The daily check: not again today; tomorrow it runs, silently.
    QVERIFY(!internet->StartDailyCheck());
    server.Body = VersionDocument(QStringLiteral("0.0.1"));
    internet->Today = internet->Today.addDays(1);
    QVERIFY(internet->StartDailyCheck());
    QVERIFY(ended.wait(5000));
    QCOMPARE(ui->Requests.size(), 2);
    // Its box unticked, it does not run.
    internet->Today = internet->Today.addDays(1);
    internet->CheckAutomatic()->click();
    QVERIFY(!GuiSettings().GetBool(QStringLiteral("PerformCheck")));
    QVERIFY(!internet->StartDailyCheck());
    internet->CheckAutomatic()->click();

    // A failed manual check says so; "Don't show again" skips the first box from then on.
    server.Status = 404;
    ui->DoNotShowAnswers = {true};
    internet->CheckButton()->click();
    QVERIFY(ended.wait(5000));
    QVERIFY(ui->Requests.last().Text.contains(
        QStringLiteral("The check for new version available failed")));
    QCOMPARE(ui->SoundCodes, QList<int>{24});
    const qsizetype boxes = ui->Requests.size();
    internet->CheckButton()->click();
    QVERIFY(ended.wait(5000));
    QCOMPARE(ui->Requests.size(), boxes + 1);
    for (const QString& line : server.RequestLines)
      QCOMPARE(line, QStringLiteral("GET /version.txt HTTP/1.1"));
    QCOMPARE(server.RequestLines.size(), 4);
    GuiSettings().SetValue(QStringLiteral("DoNotShowNoPersonalDataAgain"), false);
    GuiSettings().SetValue(QStringLiteral("LastVersionCheckDate"), QDate());
  }

  // Online guides and FAQ open with the desktop's handler; the proxy typed reaches the store.
  void onlinePagesAndProxy() {
    auto* internet = Page<TPageSettingsInternet>("PageSettingsInternet");
    QList<QUrl> opened;
    internet->OpenUrl = [&](const QUrl& url) {
      opened << url;
      return true;
    };
    window->findChild<QAction*>(QStringLiteral("ActionOnlineGuides"))->trigger();
    window->findChild<QAction*>(QStringLiteral("ActionOnlineFaq"))->trigger();
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.at(0).toString().endsWith(QStringLiteral("modules.php?name=_Guides")));
    QVERIFY(opened.at(1).toString().endsWith(QStringLiteral("modules.php?name=_FAQ")));
    OpenThroughMenu();
    QVERIFY(Dialog()->SelectPage(QStringLiteral("PageSettingsInternet")));
    QTest::keyClicks(internet->ProxyEdit(), QStringLiteral("proxy.lan"));
    QCOMPARE(GuiSettings().GetString(QStringLiteral("Proxy")), QStringLiteral("proxy.lan"));
    internet->ProxyPortEdit()->clear();
    QTest::keyClicks(internet->ProxyPortEdit(), QStringLiteral("31280abc"));
    QCOMPARE(internet->ProxyPortEdit()->text(), QStringLiteral("31280"));
    Restart({QStringLiteral("Proxy")});
    QCOMPARE(Page<TPageSettingsInternet>("PageSettingsInternet")->ProxyEdit()->text(),
             QStringLiteral("proxy.lan"));
    Page<TPageSettingsInternet>("PageSettingsInternet")->ProxyEdit()->clear();
    Page<TPageSettingsInternet>("PageSettingsInternet")
        ->ProxyPortEdit()
        ->setText(QStringLiteral("80"));
  }

  // The Help menu's texts: credits, history and the tip of the day, which moves on at each
  // opening and keeps its start-up box in the store.
  void helpDialogs() {
    window->findChild<QAction*>(QStringLiteral("ActionCredits"))->trigger();
    auto* credits = window->findChild<QDialog*>(QStringLiteral("DlgCredits"));
    QVERIFY(credits && credits->isVisible());
    QVERIFY(ShellDialogs::CreditsText().contains(QStringLiteral("VCDImager")));
    credits->accept();
    window->findChild<QAction*>(QStringLiteral("ActionHistory"))->trigger();
    QVERIFY(window->findChild<QDialog*>(QStringLiteral("DlgHistory")));
    const QStringList tips = ShellDialogs::Tips();
    QVERIFY(tips.size() >= 2);
    GuiSettings().SetValue(QStringLiteral("CurrentTipNumber"), -1);
    TDlgTipOfTheDay first(GuiSettings());
    QCOMPARE(first.TipText(), tips.at(0));
    TDlgTipOfTheDay second(GuiSettings());
    QCOMPARE(second.TipText(), tips.at(1));
    second.ShowAtStartup()->setChecked(false);
    QVERIFY(!GuiSettings().GetBool(QStringLiteral("ShowTipsAtStartup")));
    second.ShowAtStartup()->setChecked(true);
  }

  // Pictures of the dialog for the documentation, when asked for.
  void screenshots() {
    const QString folder = qEnvironmentVariable("CORVIDA_SCREENSHOT_DIR");
    if (folder.isEmpty()) QSKIP("CORVIDA_SCREENSHOT_DIR is not set");
    OpenThroughMenu();
    for (const char* page : {"PageSettingsAuthoring", "PageSettingsLog", "PageSettingsSounds",
                             "PageSettingsInternet", "PageSettingsWarnings"}) {
      QVERIFY(Dialog()->SelectPage(QLatin1String(page)));
      QTest::qWait(200);
      QVERIFY(Dialog()->grab().save(folder + QStringLiteral("/settings-") +
                                    QString::fromLatin1(page).mid(12).toLower() +
                                    QStringLiteral(".png")));
    }
  }
};

int main(int argc, char* argv[]) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("XDG_RUNTIME_DIR", config.path().toUtf8());
  QApplication app(argc, argv);
  TestSettingsDialog test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsdialog.moc"
