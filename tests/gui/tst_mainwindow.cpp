/*
 * Drives the main window end to end through its public methods and through widgets found by object
 * name. It covers adding, reordering and refusing MPEG files, XML-only and BIN/CUE runs, the log
 * and XML viewer pages, language switches, command enabling, and project save and open. Each test
 * gets a fresh TCorvidaForm built in init() after a TScriptedUserInterface, whose Requests list
 * records every message shown and whose Answers list supplies the buttons pressed in reply. Runs
 * and add batches finish later, so tests call WaitIdle() before reading results. Clips are copied
 * into one temporary folder shared by all tests, and external programs (vcd-info, vcdxbuild,
 * xmllint, ps) check what was produced.
 */
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "app/CorvidaForm.h"
#include "model/MpegItemModel.h"
#include "pages/MpegListView.h"
#include "pages/PageLog.h"
#include "pages/PageMain.h"
#include "pages/PageXmlViewer.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"

namespace {

// Copies a test clip into the test's folder (analysis caches are written beside it).
QString Copy(const QTemporaryDir& dir, const QString& media, const QString& name = {}) {
  // The target name defaults to the clip's own name. Passing a name lets one clip be added twice
  // under different names, as "second.mpg" is.
  const QString target = dir.filePath(name.isEmpty() ? media : name);
  // QFile::copy does not overwrite an existing file, and the folder is shared by every test, so a
  // copy left by an earlier test is removed first.
  QFile::remove(target);
  // On failure the path comes back empty, so the later add or count checks are what fail.
  if (!QFile::copy(TestMediaPath(media), target)) return {};
  return target;
}

// Names come back in list order, so a QCOMPARE against them checks both which items are present
// and their order.
QStringList ItemNames(TMpegFiles& files) {
  QStringList names;
  for (int i = 0; i < files.Count(); ++i) names << files.Item(i)->FileName();
  return names;
}

// Asks ps for the command names of this process's direct children and reports whether neither
// vcdxminfo nor vcdxbuild is among them. It relies on a ps that accepts --ppid, and empty output
// counts as no child.
bool NoChildProcess() {
  QProcess ps;
  ps.start("ps", {"-o", "comm=", "--ppid", QString::number(QCoreApplication::applicationPid())});
  ps.waitForFinished(5000);
  const QString out = QString::fromLocal8Bit(ps.readAll());
  return !out.contains("vcdxminfo") && !out.contains("vcdxbuild");
}

}  // namespace

// QtTest runs initTestCase once and then init, the test slot and cleanup around each slot, in
// declaration order within one process. A language switched on and left on would therefore carry
// into later tests.
class TestMainWindow : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  TScriptedUserInterface* ui = nullptr;
  // Created in init() and deleted in cleanup(), so no window state passes from one test to the
  // next.
  TCorvidaForm* window = nullptr;

  // Polls until neither an authoring run nor an add batch is in progress. The 60 s default covers
  // clip analysis, and image builds pass more. On timeout the macro records the failure and
  // returns from this helper only.
  void WaitIdle(int ms = 60000) {
    QTRY_VERIFY_WITH_TIMEOUT(!window->IsRunning() && !window->AddBatchRunning(), ms);
  }

 private slots:
  // Runs once, before the first TCorvidaForm is built in init(). The language, the settings
  // declarations and the sound events are all registered against the shared GuiSettings store.
  void initTestCase() {
    InitLanguage(false);
    DeclareCorvidaSettings(GuiSettings());
    SoundEvents().RegisterStandardEvents();
    SoundEvents().AttachSettings(GuiSettings());
    SoundEvents().RegisterDefaults(GuiSettings());
  }

  // The window is shown so that tests checking visibility, geometry and drag-and-drop work on a
  // laid-out widget.
  void init() {
    ui = new TScriptedUserInterface;
    window = new TCorvidaForm;
    window->StartUp();
    window->show();
  }

  // Deleted in the reverse order of creation.
  void cleanup() {
    delete window;
    delete ui;
  }

  // Every page's choices are settings the store knows: a window reads and saves them without
  // a warning, and the next window shows what the last one left.
  void everyPageKeepsItsSettings() {
    // Any warning containing "is not declared" fails this test, so a page choice that the settings
    // store does not know is caught.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("is not declared")));
    {
      // The first window lives only in this block. Its close and destruction must write its
      // choices into the store under the XDG_CONFIG_HOME that main() set.
      TCorvidaForm first;
      first.StartUp();
      // One slider and one check box stand for the pages' choices.
      first.findChild<QSlider*>(QStringLiteral("TrackBarMpegQuality"))->setValue(7);
      first.findChild<QCheckBox*>(QStringLiteral("CheckBoxRipXmlOnly"))->setChecked(true);
      first.close();
    }
    // A second, separate window reads the store at StartUp() and must show both values.
    TCorvidaForm second;
    second.StartUp();
    QCOMPARE(second.findChild<QSlider*>(QStringLiteral("TrackBarMpegQuality"))->value(), 7);
    QVERIFY(second.findChild<QCheckBox*>(QStringLiteral("CheckBoxRipXmlOnly"))->isChecked());
  }

  // A window made while a language is on starts with its captions in that language (first:
  // no language switch has happened yet in this process).
  void startsInTheCurrentLanguage() {
    // The language is turned on before the window is built, so the French captions must come from
    // start-up and not from a switch.
    InitLanguage(true, {}, true, QStringLiteral("Français"));
    {
      TCorvidaForm french;
      french.StartUp();
      auto* add = french.findChild<QPushButton*>("ButtonAddMpg");
      QVERIFY(add);
      QCOMPARE(add->text(), QStringLiteral("Ajouter des fichiers"));
      QCOMPARE(french.findChild<QAction*>("ActionExit")->text(), QStringLiteral("&Quitter"));
    }
    // The shared window from init() is switched to English so the process is in English again.
    // Later tests compare English captions.
    window->SwitchLanguage(QStringLiteral("English"));
    QCOMPARE(window->findChild<QPushButton*>("ButtonAddMpg")->text(), QStringLiteral("Add Files"));
  }

  // A wrong extension is not taken (and named); the first item's TV system is offered.
  void addFilesAndTvSystemOffer() {
    // A new project starts as PAL, so the NTSC clip makes the window ask whether to switch.
    QVERIFY(window->CurrentTvSystem() == TvSystem::Pal);
    window->SetExpertMode(true, false);
    ui->Answers = {TMsgButton::Yes};  // switch the project to NTSC
    const QString ntsc = Copy(dir, "ntsc_vcd_6s.mpg");
    const QString text = dir.filePath("notes.txt");
    // An empty file is enough, since its extension alone gets it refused and named.
    QFile(text).open(QIODevice::WriteOnly);
    // One request mixes a valid clip and a refused file: the clip is added and the text file is
    // named.
    window->MpegFilesVcdAddRequest({ntsc, text});
    WaitIdle();
    QCOMPARE(ItemNames(window->MpegFiles()), QStringList{"ntsc_vcd_6s.mpg"});
    QCOMPARE(window->CurrentTvSystem(), TvSystem::Ntsc);
    // Exactly two messages: first the refusal naming notes.txt, then the PAL/NTSC question that
    // the scripted Yes answered.
    QCOMPARE(ui->Requests.size(), 2);
    QVERIFY(ui->Requests[0].Text.contains("notes.txt"));
    QVERIFY(ui->Requests[1].Text.contains("The project is PAL while the MPEG file is NTSC"));
    // The window gives the list its file-type icons.
    const TMpegItemModel* model = window->findChild<TPageMain*>()->Model();
    // The icon is read through the decoration role of the first row's name column, which must hold
    // a QIcon.
    QCOMPARE(model->data(model->index(0, TMpegItemModel::ColName), Qt::DecorationRole).metaType(),
             QMetaType::fromType<QIcon>());
  }

  // Builds three items (the PAL clip twice under two names), reorders and deletes them. It then
  // runs an XML-only build and a BIN/CUE build of the remaining two.
  void reorderDeleteAndGoXmlOnly() {
    window->SetExpertMode(true, false);
    const QStringList files = {Copy(dir, "pal_vcd_6s.mpg"), Copy(dir, "still_vcd_352.mpg"),
                               Copy(dir, "pal_vcd_6s.mpg", "second.mpg")};
    window->MpegFilesVcdAddRequest(files);
    WaitIdle();
    TMpegFiles& list = window->MpegFiles();
    QCOMPARE(list.Count(), 3);
    // Move(0, 2) takes the first item out and puts it last: [pal, still, second] becomes [still,
    // second, pal].
    list.Move(0, 2);
    QCOMPARE(ItemNames(list), (QStringList{"still_vcd_352.mpg", "second.mpg", "pal_vcd_6s.mpg"}));
    // Item numbers follow the new position, counted from 1 and four digits wide, so the third item
    // shows "0003".
    QCOMPARE(list.Item(2)->ItemNumberText(), QStringLiteral("0003"));
    // Deleting index 1 removes "second.mpg" and leaves [still, pal].
    list.Delete(1);
    QCOMPARE(ItemNames(list), (QStringList{"still_vcd_352.mpg", "pal_vcd_6s.mpg"}));

    // With XML only, a run writes the description under the output name and no image beside it.
    window->SetXmlOnly(true);
    window->SetOutputName(dir.filePath("xmlonly.xml"));
    // Cleared so that messages from this run are not mixed with those from the adds.
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    WaitIdle();
    QVERIFY(QFileInfo::exists(dir.filePath("xmlonly.xml")));
    QVERIFY(!QFileInfo::exists(dir.filePath("xmlonly.bin")));
    // An XML-only run leaves the XML viewer page in place.
    QVERIFY(window->XmlPage() != nullptr);

    // The same project as a BIN/CUE image, read back by vcd-info.
    window->SetXmlOnly(false);
    window->SetOutputName(dir.filePath("image.bin"));
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    // An image build runs the external tools, hence the longer timeout.
    WaitIdle(120000);
    // On failure, the first log line is printed as the reason.
    QVERIFY2(QFileInfo::exists(dir.filePath("image.bin")),
             qPrintable(window->LogPage()->LineText(0)));
    QVERIFY(QFileInfo::exists(dir.filePath("image.cue")));
    QProcess info;
    // vcd-info reads the image back through its CUE file, with "-B" passed as it stands. The test
    // needs exit code 0 and the word SEGMENT in the output.
    info.start("vcd-info", {"-B", "--cue-file=" + dir.filePath("image.cue")});
    QVERIFY(info.waitForFinished(60000));
    QCOMPARE(info.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(info.readAll());
    QVERIFY(out.contains("SEGMENT"));
  }

  // Each refusal before a run shows exactly its one message and starts nothing.
  void refusalsBeforeTheRun_data() {
    // Each row names a project setup ("" for an empty project, "nopbc" for a clip and a still with
    // PlayBack Control off) and the text the single refusal must contain.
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
    // For "nopbc" the project gets a motion clip and a still, then PlayBack Control is turned off.
    if (!project.isEmpty()) {
      window->MpegFilesVcdAddRequest({Copy(dir, "pal_vcd_6s.mpg"), Copy(dir, "still_vcd_352.mpg")});
      WaitIdle();
      QCOMPARE(window->MpegFiles().Count(), 2);
      if (project == "nopbc") window->SetPbc(false);
    }
    window->SetOutputName(dir.filePath("refused.bin"));
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    // The refusal happens inside ButtonGoCancelClick() itself. No run starts, so there is nothing
    // to wait for.
    QVERIFY(!window->IsRunning());
    // Exactly one message, and no XML file named after the output, shows that nothing was written.
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY2(ui->Requests[0].Text.contains(message), qPrintable(ui->Requests[0].Text));
    QVERIFY(!QFileInfo::exists(dir.filePath("refused.xml")));
  }

  // Fills a separate folder with 200 copies of the still clip, so the add batch runs long enough
  // to be cancelled part way.
  void cancelLongAddBatch() {
    window->SetExpertMode(true, false);
    QTemporaryDir batch;
    QStringList names;
    for (int i = 0; i < 200; ++i) {
      // arg(i, 3, 10, '0') pads to three digits, so i = 7 gives "clip007.mpg" and name order
      // matches add order.
      const QString name =
          batch.filePath(QStringLiteral("clip%1.mpg").arg(i, 3, 10, QLatin1Char('0')));
      QFile::copy(TestMediaPath("still_vcd_352.mpg"), name);
      names << name;
    }
    window->MpegFilesVcdAddRequest(names);
    // Waiting for at least three accepted items makes the cancel land while the batch is already
    // producing results.
    QTRY_VERIFY_WITH_TIMEOUT(window->MpegFiles().Count() >= 3, 60000);
    // While a batch runs, the Go button acts as Cancel.
    window->ButtonGoCancelClick();  // "Cancel"
    WaitIdle();
    const int kept = window->MpegFiles().Count();
    // The count must show a partial batch: at least the three seen before the cancel and fewer
    // than all 200. The count is printed on failure.
    QVERIFY2(kept >= 3 && kept < 200, qPrintable(QString::number(kept)));
    // No vcdxminfo or vcdxbuild child may outlive the cancel.
    QVERIFY(NoChildProcess());
    // The items accepted before the cancel stay, in order.
    QCOMPARE(window->MpegFiles().Item(0)->FileName(), QStringLiteral("clip000.mpg"));
  }

  // The page keeps a bounded tail of the log, never less than its last MaxLines lines: a long
  // run neither grows it without end nor leaves it empty.
  void logPageKeepsABoundedTail() {
    TPageLog* log = window->LogPage();
    log->ClearLog();
    // The "\r" splits one call into two entries, both with the given kind.
    log->AddLog(TLogKind::Warning, "first\rsecond");  // one entry per line, same kind
    QCOMPARE(log->LineCount(), 2);
    QCOMPARE(log->LineKind(1), TLogKind::Warning);
    // full is the largest count left standing before a trim. With MaxLines 10 and TrimSlack 2,
    // full is 12. "first", "second" and "2" to "11" make 12 lines, and "one too many" makes 13.
    // Trimming keeps the last 10, whose first line is "3" = full + 1 - MaxLines.
    const int full = TPageLog::MaxLines + TPageLog::TrimSlack;
    // Starts at 2 because the two entries from the split already count.
    for (int i = 2; i < full; ++i) log->AddLog(TLogKind::Information, QString::number(i));
    QCOMPARE(log->LineCount(), full);
    // Up to full lines nothing is dropped, so the very first entry is still there.
    QCOMPARE(log->LineText(0), QStringLiteral("first"));
    log->AddLog(TLogKind::Error, "one too many");
    // One line past full trims back to exactly MaxLines, not by a single line, so the count then
    // climbs again from MaxLines.
    QCOMPARE(log->LineCount(), TPageLog::MaxLines);
    QCOMPARE(log->LineText(TPageLog::MaxLines - 1), QStringLiteral("one too many"));
    QCOMPARE(log->LineKind(TPageLog::MaxLines - 1), TLogKind::Error);
    QCOMPARE(log->LineText(0), QString::number(full + 1 - TPageLog::MaxLines));
    // However the trims fall, after many more lines the count stays between MaxLines and full.
    for (int i = 0; i < 3 * full; ++i) log->AddLog(TLogKind::Information, QStringLiteral("more"));
    QVERIFY(log->LineCount() >= TPageLog::MaxLines && log->LineCount() <= full);
    log->ClearLog();
    QCOMPARE(log->LineCount(), 0);
    // The log sink: protocol lines become entries of their kind.
    window->LogLine(R"(<log level="error">bad thing</log>)");
    QCOMPARE(log->LineText(0), QStringLiteral("bad thing"));
    QCOMPARE(log->LineKind(0), TLogKind::Error);
  }

  void xmlViewerReindentsAndPrintsToPdf() {
    TPageXmlViewer* xml = window->XmlPage();
    // ShowXml returns true for a well-formed document and shows it re-indented, two spaces per
    // level.
    QVERIFY(xml->ShowXml("<videocd><info><album-id>A</album-id></info></videocd>"));
    QVERIFY(xml->Text().contains("\n  <info>\n    <album-id>A</album-id>"));
    // An unclosed element makes ShowXml return false and replaces the text with a fixed error
    // message.
    QVERIFY(!xml->ShowXml("<videocd><info></videocd>"));
    QCOMPARE(xml->Text(),
             QStringLiteral("Error while parsing the XML document.\nSo no XML display..."));
    xml->ShowXml("<a><b>text</b></a>");
    // Prints to a PDF file. More than 500 bytes is taken as printed content rather than an empty
    // document.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("viewer.pdf"));
    xml->Print(&printer);
    QVERIFY(QFileInfo(dir.filePath("viewer.pdf")).size() > 500);
    // What is saved is the document as given, not its re-indented display.
    QVERIFY(xml->SaveAs(dir.filePath("viewer.txt")));
    QFile saved(dir.filePath("viewer.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file holds the text given to ShowXml plus one trailing newline.
    QCOMPARE(QString::fromUtf8(saved.readAll()), QStringLiteral("<a><b>text</b></a>\n"));
  }

  // The description of a run is shown with its names as written (no invented namespace
  // prefix) and saved byte for byte; vcdxbuild takes the saved file.
  void xmlViewerKeepsTheDescriptionAsWritten() {
    window->SetExpertMode(true, false);
    window->MpegFilesVcdAddRequest({Copy(dir, "pal_vcd_6s.mpg", "viewer.mpg")});
    WaitIdle();
    QCOMPARE(window->MpegFiles().Count(), 1);
    window->SetXmlOnly(true);
    const QString written = dir.filePath("viewer_desc.xml");
    window->SetOutputName(written);
    window->ButtonGoCancelClick();
    WaitIdle();
    // The file the run wrote is the reference for both the viewer's text and its saved copy.
    QFile description(written);
    QVERIFY(description.open(QIODevice::ReadOnly));
    const QByteArray bytes = description.readAll();
    QVERIFY(bytes.contains("<videocd"));
    TPageXmlViewer* xml = window->XmlPage();
    QVERIFY(xml->Text().contains("<videocd"));
    // A "n1:" prefix in the display fails the test and prints the first 400 characters.
    QVERIFY2(!xml->Text().contains("n1:"), qPrintable(xml->Text().left(400)));
    const QString saved = dir.filePath("viewer_saved.xml");
    QVERIFY(xml->SaveAs(saved));
    QFile savedFile(saved);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    // The saved copy must match the written description byte for byte.
    QCOMPARE(savedFile.readAll(), bytes);

    QProcess dump;
    // vcdxbuild prints its DTD with --dump-dtd. It is written into the test folder so xmllint can
    // validate the saved copy against it.
    dump.start("vcdxbuild", {"--dump-dtd"});
    QVERIFY(dump.waitForFinished(30000));
    QFile dtd(dir.filePath("videocd.dtd"));
    QVERIFY(dtd.open(QIODevice::WriteOnly));
    dtd.write(dump.readAllStandardOutput());
    dtd.close();
    QProcess lint;
    // --noout limits xmllint's output to errors, which are printed on failure.
    lint.start("xmllint", {"--noout", "--dtdvalid", dtd.fileName(), saved});
    QVERIFY(lint.waitForFinished(30000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
    QProcess build;
    // The build runs in the test folder so the relative cue and bin names land there.
    build.setWorkingDirectory(dir.path());
    build.start("vcdxbuild", {"--cue-file=viewer.cue", "--bin-file=viewer.bin", saved});
    QVERIFY(build.waitForFinished(120000));
    QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
    QVERIFY(QFileInfo(dir.filePath("viewer.bin")).size() > 0);
  }

  // Undocking the log and docking it back puts it where it was; Page Setup outside expert
  // mode leaves the log showing.
  void logPageDocksBackInPlace() {
    window->ShowPage(TCorvidaForm::PageLogCode);
    TPageLog* log = window->LogPage();
    QTRY_VERIFY(log->isVisible());
    // The docked geometry is the reference that every re-dock must reproduce.
    const QRect before = log->geometry();
    QVERIFY(before.width() > 0 && before.height() > 0);
    log->DockButton()->click();
    // Once undocked, the page sits in a window of its own and is still visible.
    QTRY_VERIFY(log->window() != window && log->isVisible());
    log->DockButton()->click();
    QTRY_VERIFY(log->window() == window);
    // The log page is selected again before its geometry is compared.
    window->ShowPage(TCorvidaForm::PageLogCode);
    QTRY_VERIFY(log->isVisible());
    QCOMPARE(log->geometry(), before);
    // Closing the page's own window docks it back too.
    log->DockButton()->click();
    QTRY_VERIFY(log->window() != window && log->isVisible());
    // Closing that separate window is the second way back into the main window.
    log->window()->close();
    QTRY_VERIFY(log->window() == window);
    window->ShowPage(TCorvidaForm::PageLogCode);
    QTRY_VERIFY(log->isVisible());
    QCOMPARE(log->geometry(), before);

    auto* logTabs = window->findChild<QTabWidget*>("PageControlLog");
    QVERIFY(logTabs);
    // Expert mode is left before Page Setup, and the log must stay the current tab afterwards.
    window->SetExpertMode(false, false);
    // If Page Setup opens a modal dialog, trigger() does not return until it closes. The timer is
    // armed first, so 200 ms later it closes whatever modal widget is active.
    QTimer::singleShot(200, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    window->findChild<QAction*>("ActionPageSetup")->trigger();
    // The log tab stays current and keeps its geometry.
    QCOMPARE(logTabs->currentWidget(), static_cast<QWidget*>(log));
    QVERIFY(log->isVisible());
    QCOMPARE(log->geometry(), before);
  }

  // Each command is enabled exactly when it can act.
  void commandsEnabledWhenTheyCanAct_data() {
    // The columns say, per state, whether Go, Save, Delete Selected and Move To are enabled and
    // whether the MPEG Files and Options menus are. Delete needs a selected item, Move To also
    // needs two items, and during a run every listed command is off.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("go");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("deleteSelected");
    QTest::addColumn<bool>("moveTo");
    QTest::addColumn<bool>("menus");
    QTest::newRow("empty project") << "empty" << false << true << false << false << true;
    QTest::newRow("two items, none selected") << "none" << true << true << false << false << true;
    QTest::newRow("one item selected") << "one" << true << true << true << false << true;
    QTest::newRow("two items, one selected") << "two" << true << true << true << true << true;
    QTest::newRow("during a run") << "run" << false << false << false << false << false;
  }
  void commandsEnabledWhenTheyCanAct() {
    QFETCH(QString, state);
    QFETCH(bool, go);
    QFETCH(bool, save);
    QFETCH(bool, deleteSelected);
    QFETCH(bool, moveTo);
    QFETCH(bool, menus);
    window->SetExpertMode(true, false);
    // "one" adds a single clip, and the other non-empty states add a second.
    if (state != "empty") {
      QStringList files = {Copy(dir, "pal_vcd_6s.mpg", "a.mpg")};
      if (state != "one") files << Copy(dir, "still_vcd_352.mpg", "b.mpg");
      window->MpegFilesVcdAddRequest(files);
      WaitIdle();
      TMpegListView* view = window->ListView();
      // Row 0 is made current and the selection is then cleared, leaving a current row that is not
      // selected.
      view->setCurrentIndex(view->model()->index(0, 0));
      view->clearSelection();
      if (state == "none") {
        // A current row that is not selected is not what Delete acts on.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(window->MpegFiles().Count(), 2);
      }
      // setCurrentIndex also selects the row outside NoSelection mode, giving the states that need
      // one item selected.
      if (state == "one" || state == "two") view->setCurrentIndex(view->model()->index(0, 0));
    }
    if (state == "run") {
      // In "run" the add request starts right away, and IsRunning() is already true after the
      // call.
      window->MpegFilesVcdAddRequest({Copy(dir, "still_vcd_352.mpg", "c.mpg")});
      QVERIFY(window->IsRunning());
    }
    auto* goButton = window->findChild<QPushButton*>("ButtonGoCancel");
    auto action = [this](const char* name) { return window->findChild<QAction*>(name); };
    auto menu = [this](const char* name) { return window->findChild<QMenu*>(name); };
    QVERIFY(goButton && action("ActionSave") && action("ActionDeleteSelected") &&
            action("ActionMoveTo") && menu("MenuMpegFiles") && menu("MenuOptions"));
    // During a run the button is "Cancel": it is not the "Go" of an empty project.
    if (state != "run") QCOMPARE(goButton->isEnabled(), go);
    QCOMPARE(action("ActionSave")->isEnabled(), save);
    QCOMPARE(action("ActionDeleteSelected")->isEnabled(), deleteSelected);
    QCOMPARE(action("ActionMoveTo")->isEnabled(), moveTo);
    QCOMPARE(menu("MenuMpegFiles")->isEnabled(), menus);
    QCOMPARE(menu("MenuOptions")->isEnabled(), menus);
    // After the run ends, the MPEG Files menu is enabled again in every state.
    WaitIdle();
    QCOMPARE(menu("MenuMpegFiles")->isEnabled(), true);
  }

  // Save on a project that was never saved is Save As.
  void saveOnAnUnnamedProjectIsSaveAs() {
    window->MpegFilesVcdAddRequest({Copy(dir, "pal_vcd_6s.mpg", "unnamed.mpg")});
    WaitIdle();
    // The project has never been saved, so it has no file name.
    QVERIFY(window->ProjectFileName().isEmpty());
    const QString project = dir.filePath("unnamed.cpj");
    QFile::remove(project);
    // The save dialog is answered as a user would: the name typed, then Save.
    QTimer answer;
    // Polls every 100 ms for the save dialog that Save opens, because trigger() does not return
    // while that dialog is open.
    answer.setInterval(100);
    connect(&answer, &QTimer::timeout, [&answer, project] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // "fileNameEdit" is the name field of Qt's own widget-based file dialog. Until it exists and
      // the dialog is visible, the timer keeps waiting.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (!name || !dialog->isVisible()) return;
      // Stopped before accepting, so it cannot act on a later dialog.
      answer.stop();
      name->setText(project);
      static_cast<QDialog*>(dialog)->accept();
    });
    answer.start();
    QAction* save = window->findChild<QAction*>("ActionSave");
    QVERIFY(save->isEnabled());
    // Save carries the standard Ctrl+S shortcut.
    QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    save->trigger();
    // QTRY is used because the file appears only once the dialog has been accepted and the save
    // has run.
    QTRY_VERIFY(QFileInfo::exists(project));
    QCOMPARE(QFileInfo(window->ProjectFileName()).fileName(), QStringLiteral("unnamed.cpj"));
    // A successful save clears the modified flag.
    QVERIFY(!window->ProjectModified());
  }

  // Files dropped on the list take the path of Add Files, disc-size check included.
  void droppedFilesPassTheAddChecks() {
    window->SetExpertMode(true, false);
    TMpegListView* view = window->ListView();
    // Sends enter, move and drop to the viewport in the order a real drag produces them, all at
    // its centre and as a copy.
    auto drop = [view](const QString& file) {
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(file)});
      const QPoint at = view->viewport()->rect().center();
      QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &enter);
      QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &move);
      QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &event);
    };
    drop(Copy(dir, "pal_vcd_6s.mpg", "dropped1.mpg"));
    WaitIdle();
    QCOMPARE(ItemNames(window->MpegFiles()), QStringList{"dropped1.mpg"});
    // The disc is now full.
    window->MpegFiles().Item(0)->SetRealFileSize(2'000'000'000);
    ui->Requests.clear();
    drop(Copy(dir, "pal_vcd_6s.mpg", "dropped2.mpg"));
    WaitIdle();
    // The second drop adds nothing and produces one message saying the file is too big.
    QCOMPARE(ItemNames(window->MpegFiles()), QStringList{"dropped1.mpg"});
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY2(ui->Requests[0].Text.contains("too big to fit on a CD-R"),
             qPrintable(ui->Requests[0].Text));
  }

  // Files the list will not take: the drop cursor refuses a drop that brings none it takes;
  // every file left out of a drop or an Add Files is named with its reason, in one box and in
  // the log, and the MPEG files with it are added.
  void refusedFilesAreNamed() {
    window->SetExpertMode(true, false);
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString photo = dir.filePath("photo.jpg");
    // A real JPEG, to be refused as "a picture".
    QVERIFY(picture.save(photo));
    const QString phone = dir.filePath("phone.mp4");
    {
      QFile file(phone);
      // A file named .mp4 with a 12-byte header and 500 filler bytes, to be refused as not an MPEG
      // stream.
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray("\0\0\0\x20"
                            "ftypisom",
                            12)
                     .append(QByteArray(500, 'x')));
    }
    // A folder, to be refused as "a folder" when named in Add Files.
    QDir().mkpath(dir.filePath("clips.d"));
    TMpegListView* view = window->ListView();
    const QPoint at = view->viewport()->rect().center();
    // Reports whether the view would take a drop of these files, which needs both enter and move
    // accepted. A leave event ends the simulated drag without dropping.
    auto enters = [view, at](const QStringList& files) {
      QMimeData mime;
      QList<QUrl> urls;
      for (const QString& f : files) urls << QUrl::fromLocalFile(f);
      mime.setUrls(urls);
      QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &enter);
      bool accepted = enter.isAccepted();
      if (accepted) {
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        accepted = move.isAccepted();
      }
      QDragLeaveEvent leave;
      QApplication::sendEvent(view->viewport(), &leave);
      return accepted;
    };
    // A drag bringing nothing the list takes is refused at the cursor, also when it brings a
    // folder.
    QVERIFY(!enters({photo}));
    QVERIFY(!enters({phone, dir.filePath("clips.d")}));
    const QString clip = Copy(dir, "pal_vcd_6s.mpg", "taken.mpg");
    // One acceptable file is enough for the drag to be accepted.
    QVERIFY(enters({clip, photo}));

    // A drop of the three: the MPEG file is added, the two others are named.
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(phone), QUrl::fromLocalFile(clip), QUrl::fromLocalFile(photo)});
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    WaitIdle();
    QCOMPARE(ItemNames(window->MpegFiles()), QStringList{"taken.mpg"});
    // All refusals of one drop share one message. It names each refused path with its reason and
    // leaves out the file that was added.
    QCOMPARE(ui->Requests.size(), 1);
    const QString box = ui->Requests[0].Text;
    QVERIFY2(box.contains(photo + ": a picture"), qPrintable(box));
    QVERIFY2(box.contains(phone + ": not an MPEG stream: convert it first"), qPrintable(box));
    QVERIFY2(!box.contains("taken.mpg"), qPrintable(box));
    TPageLog* log = window->LogPage();
    QStringList lines;
    // The same reasons appear in the log.
    for (int i = 0; i < log->LineCount(); ++i) lines << log->LineText(i);
    QVERIFY2(lines.join('\n').contains(photo + ": a picture"), qPrintable(lines.join('\n')));
    QVERIFY2(lines.join('\n').contains(phone + ": not an MPEG"), qPrintable(lines.join('\n')));

    // Names typed into Add Files take the same path.
    ui->Requests.clear();
    // A folder and a missing file given to Add Files get the same one-message treatment, each with
    // its own reason.
    window->MpegFilesVcdAddRequest({dir.filePath("clips.d"), dir.filePath("gone.txt")});
    WaitIdle();
    QCOMPARE(ui->Requests.size(), 1);
    QVERIFY(ui->Requests[0].Text.contains(dir.filePath("clips.d") + ": a folder"));
    QVERIFY(ui->Requests[0].Text.contains(dir.filePath("gone.txt") + ": the file does not exist"));
  }

  // Outside expert mode a run does not take a name typed into the output box (it draws a
  // temporary name, or asks): the box cannot be edited there; in expert mode it can.
  void outputBoxEditableInExpertModeOnly() {
    auto* box = window->findChild<QLineEdit*>("EditBinCueFilename");
    QVERIFY(box);
    // Switching both ways shows that the read-only state follows every change of mode.
    window->SetExpertMode(false, false);
    QVERIFY(box->isReadOnly());
    window->SetExpertMode(true, false);
    QVERIFY(!box->isReadOnly());
    window->SetExpertMode(false, false);
    QVERIFY(box->isReadOnly());
  }

  // After the success box of an image build the window offers to open the image's folder.
  void imageBuildOffersItsFolder() {
    window->SetExpertMode(true, false);
    QStringList opened;
    // OpenFolder is replaced with a recorder that returns true, so the test sees which folder is
    // asked for.
    window->OpenFolder = [&opened](const QString& folder) {
      opened << folder;
      return true;
    };
    window->MpegFilesVcdAddRequest({Copy(dir, "pal_vcd_6s.mpg", "offer.mpg")});
    WaitIdle();
    // A separate temporary folder makes the offered folder predictable.
    QTemporaryDir out;
    window->SetXmlOnly(false);
    window->SetOutputName(out.filePath("offer.bin"));
    ui->Requests.clear();
    // Ok dismisses the success box, and Yes accepts the offer to open the folder.
    ui->Answers = {TMsgButton::Ok, TMsgButton::Yes};  // the success box, then the offer
    window->ButtonGoCancelClick();
    WaitIdle(120000);
    // The folder is compared as an absolute path. QTRY is used because the offer may come after
    // the run ends.
    QTRY_COMPARE(opened, QStringList{QFileInfo(out.path()).absoluteFilePath()});
    QVERIFY(QFileInfo::exists(out.filePath("offer.bin")));
    // The last message is the offer, and it names the folder.
    QVERIFY(ui->Requests.last().Text.contains("Do you want to open this folder ?"));
    QVERIFY(ui->Requests.last().Text.contains(out.path()));
  }

  // One language switch reaches every caption: a control's own "Translations" entry, the
  // list's column headers, the menus' product items and the log of a run.
  void languageSwitchReachesEveryCaption() {
    auto* browse = window->findChild<QPushButton*>("ButtonBinBrowse");
    QHeaderView* header = window->ListView()->header();
    QAction* exitAction = window->findChild<QAction*>("ActionExit");
    QAction* about = window->findChild<QAction*>("ActionAbout");
    QVERIFY(browse && header && exitAction && about);
    // Reads column 0's caption from the header's model, so the check follows the model and not a
    // cached label.
    auto headerText = [header] {
      return header->model()->headerData(0, Qt::Horizontal).toString();
    };
    QCOMPARE(browse->text(), QStringLiteral("Browse"));
    // The captions change in place on the widget objects found before the switch.
    window->SwitchLanguage(QStringLiteral("Français"));
    QCOMPARE(browse->text(), QStringLiteral("Parcourir..."));  // by control name
    QCOMPARE(headerText(), QStringLiteral("Nom"));
    QCOMPARE(exitAction->text(), QStringLiteral("&Quitter"));
    QCOMPARE(about->text(), QStringLiteral("À &propos de Corvida"));

    window->SetExpertMode(true, false);
    // A run made while French is on must write its log lines in French.
    window->MpegFilesVcdAddRequest({Copy(dir, "pal_vcd_6s.mpg", "french.mpg")});
    WaitIdle();
    window->SetXmlOnly(true);
    window->SetOutputName(dir.filePath("french.xml"));
    window->ButtonGoCancelClick();
    WaitIdle();
    QStringList lines;
    for (int i = 0; i < window->LogPage()->LineCount(); ++i)
      lines << window->LogPage()->LineText(i);
    QVERIFY2(lines.join('\n').contains(
                 "Génération du fichier XML (calculé en interne) et préparation de son affichage"),
             qPrintable(lines.join('\n')));

    // Switching back restores every caption and leaves the process in English for later tests.
    window->SwitchLanguage(QStringLiteral("English"));
    QCOMPARE(browse->text(), QStringLiteral("Browse"));
    QCOMPARE(headerText(), QStringLiteral("Name"));
    QCOMPARE(exitAction->text(), QStringLiteral("E&xit"));
    QCOMPARE(about->text(), QStringLiteral("&About Corvida"));
  }

  // The same button and check box objects change captions both ways, and the log page's title
  // follows the switch.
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
    // SaveProjectAs names the project and clears the modified flag.
    QVERIFY(window->SaveProjectAs(project));
    QVERIFY(!window->ProjectModified());
    // NewProject empties the list.
    QVERIFY(window->NewProject());
    QCOMPARE(window->MpegFiles().Count(), 0);
    // Opening restores the items, the volume label and the unmodified state. The clips are added
    // back through an add, hence the wait.
    QVERIFY(window->OpenProject(project));
    WaitIdle();
    QCOMPARE(ItemNames(window->MpegFiles()), (QStringList{"pal_vcd_6s.mpg", "still_vcd_352.mpg"}));
    QCOMPARE(window->VolumeLabel(), QStringLiteral("MY HOLIDAYS"));
    QVERIFY(!window->ProjectModified());
    // Saving the reopened project gives the same file.
    QFile first(project);
    QVERIFY(first.open(QIODevice::ReadOnly));
    // The bytes before re-saving are the reference, and SaveProject writes to the same name.
    const QByteArray before = first.readAll();
    first.close();
    QVERIFY(window->SaveProject());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), before);
  }
};

// XDG_CONFIG_HOME and XDG_RUNTIME_DIR point into a temporary folder before QApplication exists.
// Preferences written by closing windows land there, and the folder lives for the whole run.
int main(int argc, char* argv[]) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("XDG_RUNTIME_DIR", config.path().toUtf8());
  QApplication app(argc, argv);
  TestMainWindow test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
