// The Chapters and Interactivity pages in the real window: chapters made the five ways, pasted
// and imported; the PlayBack Control edited on the page and with a helper; the project saved
// and authored, and the disc read back by vcd-info holds those entries and that PSD; opened
// again, the pages show the same values. With CORVIDA_SCREENSHOTS set to a folder, the pages
// and the navigation map are saved there as pictures.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "TestSupport.h"
#include "app/CorvidaForm.h"
#include "chapters/ChapterTime.h"
#include "chapters/NavigationMap.h"
#include "chapters/SelectionHelpers.h"
#include "chapters/SelectionModels.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "pages/ImportChaptersDialog.h"
#include "pages/NavigationMapView.h"
#include "pages/PageChapters.h"
#include "pages/PageNavigation.h"
#include "pages/SelectionHelpersDialog.h"
#include "pages/TimeEdit.h"
#include "player/MediaPlayer.h"
#include "player/PlayerView.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"

namespace {

QString Copy(const QString& folder, const QString& media) {
  QDir().mkpath(folder);
  const QString target = folder + QLatin1Char('/') + media;
  QFile::remove(target);
  return QFile::copy(TestMediaPath(media), target) ? target : QString();
}

QStringList ListLines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// "LID[k]" of a target as vcd-info names it: selections are written in project order, the end
// of the disc after them; an action without target is "disabled".
QString Lid(const QList<TPbcSelection*>& all, const TPbcSelection* target,
            const TPbcSelection* self) {
  if (!target || target == SelectionDisabled()) return QStringLiteral("disabled");
  if (target == SelectionItself()) target = self;
  const int index = target == SelectionEnd() ? int(all.size()) : int(all.indexOf(target));
  return QStringLiteral("LID[%1]").arg(index + 1);
}

// "prev: LID[9] | next: LID[2] | return: LID[9] | default: disabled | timeout: LID[4] | wait: 2"
// per selection, from the model.
QStringList ExpectedPsd(const TMpegFiles& files) {
  const QList<TPbcSelection*> all = SelectionHelpers::AllSelections(files);
  QStringList lines;
  for (const TPbcSelection* s : all)
    lines << QStringLiteral(
                 "prev: %1 | next: %2 | return: %3 | default: %4 | timeout: %5 | wait: %6")
                 .arg(Lid(all, s->Prev(), s), Lid(all, s->Next(), s), Lid(all, s->Return(), s),
                      Lid(all, s->Default(), s), Lid(all, s->Timeout(), s))
                 .arg(s->Wait());
  return lines;
}

// The same lines from vcd-info's PSD listing.
QStringList DiscPsd(const QString& info) {
  static const QRegularExpression block(
      QStringLiteral("prev: (\\S+)[^|]*\\| next: (\\S+)[^|]*\\| return: "
                     "(\\S+)[^\\n]*\\n\\s*default: (\\S+)[^|]*\\| "
                     "timeout: (\\S+)[^\\n]*\\n\\s*wait: (-?\\d+) secs"));
  QStringList lines;
  for (auto m = block.globalMatch(info); m.hasNext();) {
    const auto match = m.next();
    lines << QStringLiteral(
                 "prev: %1 | next: %2 | return: %3 | default: %4 | timeout: %5 | wait: %6")
                 .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4),
                      match.captured(5), match.captured(6));
  }
  return lines;
}

// The frame number a numbered clip's picture carries in its bottom bars.
int PrintedNumber(const QImage& picture) {
  int number = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int x = (2 * bit + 1) * picture.width() / 16;
    if (qGreen(picture.pixel(x, picture.height() - 24)) > 128) number |= 1 << bit;
  }
  return number;
}

// A clip whose pictures carry their frame number (as the test media's numbered clips), long
// enough for a disc (those are 4 s, just under a disc's shortest sequence).
bool MakeNumberedClip(const QString& path, const QString& size, const QString& target) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc=size=%1:rate=25").arg(size), "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=44100", "-t", "6", "-vf",
                "format=yuv420p,geq=lum='if(lt(Y,H-48),lum(X,Y),if(bitand(N,pow(2,floor(X*8/"
                "W))),235,16))':cb='if(lt(Y,H-48),cb(X,Y),128)':cr='if(lt(Y,H-48),cr(X,Y),128)'",
                "-target", target, path});
  return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0 && QFileInfo::exists(path);
}

// The numbers of the frames ffmpeg's decoder reports as key (I) frames, in display order.
QList<int> KeyFrames(const QString& clip) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pict_type", "-of",
                 "csv=p=0", clip});
  if (!ffprobe.waitForFinished(60000)) return {};
  // One line per frame ("I,"), with empty lines between some of them.
  QList<int> frames;
  int frame = 0;
  for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
    const QByteArray type = line.trimmed();
    if (type.isEmpty()) continue;
    if (type.startsWith('I')) frames << frame;
    ++frame;
  }
  return frames;
}

}  // namespace

class TestChaptersWindow : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  TScriptedUserInterface* ui = nullptr;
  TCorvidaForm* window = nullptr;

  void WaitIdle(int ms = 180000) {
    QTRY_VERIFY_WITH_TIMEOUT(!window->IsRunning() && !window->AddBatchRunning(), ms);
  }

  // What the two pages show, control by control, for every sequence and every selection.
  QStringList PagesShow() {
    QStringList shown;
    window->ShowPage(TCorvidaForm::PageChaptersCode);
    TPageChapters* chapters = window->ChaptersPage();
    for (int i = 0; i < chapters->SequenceCombo()->count(); ++i) {
      chapters->SequenceCombo()->setCurrentIndex(i);
      shown << chapters->SequenceCombo()->currentText().section(QStringLiteral("  ("), 0, 0)
            << ListLines(chapters->EntryList()).join(QLatin1Char(' '))
            << QString::number(chapters->FirstKeySpin()->value());
    }
    window->ShowPage(TCorvidaForm::PageNavigationCode);
    TPageNavigation* nav = window->NavigationPage();
    for (int i = 0; i < nav->SelectionCombo()->count(); ++i) {
      nav->SelectionCombo()->setCurrentIndex(i);
      QStringList row{nav->SelectionCombo()->currentText()};
      for (auto link : {TPageNavigation::Link::Previous, TPageNavigation::Link::Next,
                        TPageNavigation::Link::Return, TPageNavigation::Link::Default}) {
        QComboBox* combo = nav->LinkCombo(link);
        row << combo->currentText() + (combo->font().italic() ? QStringLiteral("*") : QString());
      }
      row << nav->TimeoutCombo()->currentText();
      for (const char* name : {"RadioButtonNavigationPlayOnce", "RadioButtonNavigationPlayForever",
                               "RadioButtonNavigationWaitInfinite"})
        row << QString::number(nav->findChild<QRadioButton*>(QLatin1String(name))->isChecked());
      row << QString::number(
          nav->findChild<QSpinBox*>(QStringLiteral("ImprovedSpinEditNavigationWait"))->value());
      row << QString::number(
          nav->findChild<QCheckBox*>(QStringLiteral("CheckBoxNavigationUseNumeric"))->isChecked());
      row << nav->KeysTable()->model()->index(2, 1).data().toString();
      shown << row.join(QStringLiteral(" | "));
    }
    return shown;
  }

  void Screenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("CORVIDA_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(QDir(folder).filePath(name)));
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    InitLanguage(false);
    DeclareCorvidaSettings(GuiSettings());
    SoundEvents().RegisterStandardEvents();
    SoundEvents().AttachSettings(GuiSettings());
    SoundEvents().RegisterDefaults(GuiSettings());
    ui = new TScriptedUserInterface;
    window = new TCorvidaForm;
    window->StartUp();
    window->resize(1100, 760);
    window->show();
  }

  void cleanupTestCase() {
    delete window;
    delete ui;
  }

  // The player's ">|" and "Generate Pictures" land on the frame of each possible entry point:
  // the frames ffmpeg's decoder takes for key frames, whose pictures carry those numbers. The
  // analysis and the player count time from the same origin although the first picture comes
  // after the first sound.
  void entryPointFrames_data() {
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("size");
    QTest::newRow("PAL VCD") << "pal-vcd" << int(VideoCdType::Vcd20) << "352x288";
    QTest::newRow("PAL SVCD") << "pal-svcd" << int(VideoCdType::Svcd10) << "480x576";
  }
  void entryPointFrames() {
    QFETCH(QString, clip);
    QFETCH(int, type);
    QFETCH(QString, size);
    const QString folder = m_dir.filePath(QStringLiteral("frames_") + clip);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/numbered.mpg");
    QVERIFY(MakeNumberedClip(path, size, clip));
    ui->Answers.prepend(TMsgButton::No);
    QVERIFY(window->NewProject());
    ui->Answers.clear();
    window->SetVideoCdType(VideoCdType(type));
    window->SetTvSystem(TvSystem::Pal);
    window->SetPbc(false);
    window->MpegFilesVcdAddRequest({path});
    WaitIdle();
    QVERIFY2(window->MpegFiles().Count() == 1,
             qPrintable(ui->Requests.isEmpty() ? QString() : ui->Requests.last().Text));
    TMpegFile* item = window->MpegFiles().Item(0);
    const QList<int> keyFrames = KeyFrames(path);
    QVERIFY2(keyFrames.size() >= 4, qPrintable(QString::number(keyFrames.size())));
    QCOMPARE(keyFrames.first(), 0);

    window->ShowPage(TCorvidaForm::PageChaptersCode);
    TPageChapters* page = window->ChaptersPage();
    QVERIFY(page->ChooseItem(item));
    page->LoadPlayer();
    TMediaPlayer* player = page->Player();
    QTRY_VERIFY_WITH_TIMEOUT(player->IsOpen(), 15000);
    auto* next = page->findChild<QPushButton*>(QStringLiteral("BitBtnNextPoint"));
    QVERIFY(next);
    for (int k = 1; k < 4; ++k) {
      QSignalSpy landed(player, &TMediaPlayer::seekFinished);
      next->click();
      QVERIFY2(landed.wait(10000) || !landed.isEmpty(), "the seek did not land");
      QCOMPARE(PrintedNumber(player->GrabFrame()), keyFrames[k]);
      QTRY_COMPARE_WITH_TIMEOUT(page->FrameAt()->text(), QString::number(keyFrames[k]), 5000);
      // A chapter here is at this entry point.
      page->ChapterAtPlayer();
    }
    QCOMPARE(item->EntryPoints()->Count(), 4);

    const QString pictures = folder + QStringLiteral("/pictures");
    QVERIFY(QDir().mkpath(pictures));
    QCOMPARE(page->GeneratePictures(pictures), 4);
    QStringList saved = QDir(pictures).entryList(QDir::Files, QDir::Name);
    QCOMPARE(saved.size(), 4);
    for (int k = 0; k < 4; ++k)
      QCOMPARE(PrintedNumber(QImage(pictures + QLatin1Char('/') + saved[k])), keyFrames[k]);
  }

  // The selection helpers: each helper's label is enabled with its button, the list's pop-up
  // menu offers the same marks (Ctrl+A selects all), and Ok and Cancel have a row of their own.
  void selectionHelpersDialog() {
    const QString folder = m_dir.filePath(QStringLiteral("helpers"));
    ui->Answers.prepend(TMsgButton::No);
    QVERIFY(window->NewProject());
    ui->Answers.clear();
    window->SetVideoCdType(VideoCdType::Vcd20);
    window->SetTvSystem(TvSystem::Pal);
    window->SetPbc(true);
    window->MpegFilesVcdAddRequest(
        {Copy(folder, "pal_vcd_6s.mpg"), Copy(folder, "still_vcd_352.mpg")});
    WaitIdle();
    QCOMPARE(window->MpegFiles().Count(), 2);
    window->ShowPage(TCorvidaForm::PageChaptersCode);
    TPageChapters* page = window->ChaptersPage();
    QVERIFY(page->ChooseItem(window->MpegFiles().Item(0)));
    page->TimeAt()->setText(QStringLiteral("0:00:02.000"));
    page->findChild<QPushButton*>(QStringLiteral("ButtonChapterAt"))->click();
    QCOMPARE(window->MpegFiles().Item(0)->EntryPoints()->Count(), 2);

    window->ShowPage(TCorvidaForm::PageNavigationCode);
    TPerformOnSelectionsDialog* helpers = window->NavigationPage()->HelpersDialog();
    helpers->Prepare(QStringLiteral("Also apply to"), nullptr, true);
    helpers->show();
    QVERIFY(QTest::qWaitForWindowExposed(helpers));
    QListWidget* list = helpers->List();
    QCOMPARE(list->count(), 3);
    const auto enabled = [&](const char* name) {
      auto* button = helpers->findChild<QPushButton*>(QLatin1String(name));
      auto* label = helpers->findChild<QLabel*>(QStringLiteral("Label") + QLatin1String(name));
      return button && label && button->isEnabled() == label->isEnabled()
                 ? QString::number(button->isEnabled())
                 : QStringLiteral("label and button differ");
    };
    const auto states = [&] {
      return QStringList{enabled("SelectionsSelectAll"), enabled("SelectionsDeselectAll"),
                         enabled("SelectionsSelectAllSequences"),
                         enabled("SelectionsSelectAllStills"),
                         enabled("SelectionsSelectSequenceAndChapters")};
    };
    QCOMPARE(states(), (QStringList{"1", "0", "1", "1", "1"}));

    QStringList menu;
    for (const QAction* action : list->actions()) menu << action->text();
    QCOMPARE(menu, (QStringList{"Select All", "Select all sequences", "Select all segments",
                                "Inverse selection", "Deselect All"}));
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->selectedItems().size(), 3);
    QCOMPARE(states(), (QStringList{"0", "1", "0", "0", "1"}));
    const auto trigger = [&](const char* name) {
      auto* action = list->findChild<QAction*>(QLatin1String(name));
      QVERIFY(action && action->isEnabled());
      action->trigger();
    };
    trigger("PopupSelectInverseSelection");
    QCOMPARE(list->selectedItems().size(), 0);
    trigger("PopupSelectAllStills");
    QCOMPARE(helpers->Chosen().size(), 1);
    QCOMPARE(helpers->Chosen().first()->Kind(), SelectionKind::Segment);
    trigger("PopupDeselectAll");
    QCOMPARE(list->selectedItems().size(), 0);

    // Ok and Cancel below the list and every helper.
    auto* box = helpers->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    for (const QWidget* w : helpers->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w == box || !w->isVisible()) continue;
      QVERIFY2(w->geometry().bottom() < box->geometry().top(), qPrintable(w->objectName()));
    }
    helpers->reject();
  }

  // A chapter file dragged on the page: the cursor takes one file that holds chapter times
  // (ChapterXtractor, SmartRipper or a plain list) and refuses anything else; a file that is
  // dropped all the same is named in a message with the reason, and a plain list is taken.
  void chapterFileDrop_data() {
    QTest::addColumn<QStringList>("files");  // in the test's folder
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message");
    QTest::newRow("plain list") << QStringList{"plain.txt"} << true << QString();
    QTest::newRow("ChapterXtractor") << QStringList{"xtractor.txt"} << true << QString();
    QTest::newRow("no time") << QStringList{"words.txt"} << false
                             << "words.txt\" holds no chapter time";
    QTest::newRow("missing") << QStringList{"missing.txt"} << false
                             << "missing.txt\" cannot be read";
    QTest::newRow("a folder") << QStringList{"sub"} << false << "sub\" cannot be read";
    QTest::newRow("two files") << QStringList{"plain.txt", "xtractor.txt"} << false << QString();
  }
  void chapterFileDrop() {
    QFETCH(QStringList, files);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    const QString folder = m_dir.filePath(QStringLiteral("drops"));
    if (!QFileInfo::exists(folder + QStringLiteral("/plain.txt"))) {
      QDir().mkpath(folder + QStringLiteral("/sub"));
      const auto write = [&](const char* name, const char* text) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
      };
      write("plain.txt", "00:00:01.000\n00:00:03.000\n");
      write("xtractor.txt", "Chapter 01 = 00:00:00:00\nChapter 02 = 00:00:02:00\n");
      write("words.txt", "nothing to see here\n");
      ui->Answers.prepend(TMsgButton::No);
      QVERIFY(window->NewProject());
      ui->Answers.clear();
      window->SetVideoCdType(VideoCdType::Vcd20);
      window->SetTvSystem(TvSystem::Pal);
      window->MpegFilesVcdAddRequest({Copy(folder, "pal_vcd_6s.mpg")});
      WaitIdle();
    }
    window->ShowPage(TCorvidaForm::PageChaptersCode);
    TPageChapters* page = window->ChaptersPage();
    TMpegFile* item = window->MpegFiles().Item(0);
    QVERIFY(page->ChooseItem(item));
    page->ClearAll();

    QMimeData data;
    QList<QUrl> urls;
    for (const QString& name : files) urls << QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(page, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    if (files.size() != 1) return;

    // Dropped all the same (or taken): the import dialog for what is taken, a message naming
    // the file for what is not.
    ui->Requests.clear();
    bool dialogSeen = false;
    if (taken)
      QTimer::singleShot(0, this, [&] {
        dialogSeen = page->ImportDialog()->isVisible();
        page->ImportDialog()->Compute()->click();
        page->ImportDialog()->OkButton()->click();
      });
    page->DropFile(folder + QLatin1Char('/') + files.first());
    QCOMPARE(dialogSeen, taken);
    if (taken) {
      QVERIFY(item->EntryPoints()->Count() > 1);
      QVERIFY(ui->Requests.isEmpty());
    } else {
      QCOMPARE(item->EntryPoints()->Count(), 1);
      QCOMPARE(ui->Requests.size(), 1);
      QVERIFY2(ui->Requests.first().Text.contains(message), qPrintable(ui->Requests.first().Text));
    }
  }

  void chaptersPbcSaveAuthorReopen() {
    const QString folder = m_dir.filePath(QStringLiteral("project"));
    ui->Answers.prepend(TMsgButton::No);
    QVERIFY(window->NewProject());
    ui->Answers.clear();
    window->SetVideoCdType(VideoCdType::Vcd20);
    window->SetTvSystem(TvSystem::Pal);
    window->SetPbc(true);
    window->MpegFilesVcdAddRequest({Copy(folder, "pal_vcd_12s.mpg"),
                                    Copy(folder, "still_vcd_352.mpg"),
                                    Copy(folder, "pal_vcd_6s.mpg")});
    WaitIdle();
    TMpegFiles& files = window->MpegFiles();
    QCOMPARE(files.Count(), 3);
    TMpegFile* first = files.Item(0);
    TMpegFile* third = files.Item(2);

    // The Interactivity tab follows the PlayBack Control box.
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("PageControlVcd"));
    const int navTab = tabs->indexOf(window->NavigationPage());
    QVERIFY(tabs->isTabVisible(navTab));
    window->SetPbc(false);
    QVERIFY(!tabs->isTabVisible(navTab));
    window->SetPbc(true);
    QVERIFY(tabs->isTabVisible(navTab));

    // --- Chapters, five ways.
    window->ShowPage(TCorvidaForm::PageChaptersCode);
    TPageChapters* page = window->ChaptersPage();
    QCOMPARE(page->SequenceCombo()->count(), 2);
    QVERIFY(page->ChooseItem(first));
    QVERIFY(page->InfoLabel()->text().contains(QStringLiteral("possible chapter entry points: ")));
    page->TimeAt()->setText(QStringLiteral("0:00:02.000"));
    page->findChild<QPushButton*>(QStringLiteral("ButtonChapterAt"))->click();
    page->FrameAt()->setText(QStringLiteral("250"));  // 10 s at 25 fps
    page->findChild<QPushButton*>(QStringLiteral("ButtonChapterAtFrame"))->click();
    page->TimeEvery()->setText(QStringLiteral("0:00:04.000"));
    page->findChild<QPushButton*>(QStringLiteral("ButtonChapterEvery"))->click();
    QCOMPARE(first->EntryPoints()->Count(), 5);  // 0, ~2, ~4, ~8, ~10
    // Past the end: refused with the message, nothing added.
    ui->Requests.clear();
    page->TimeAt()->setText(QStringLiteral("0:00:30.000"));
    page->findChild<QPushButton*>(QStringLiteral("ButtonChapterAt"))->click();
    QCOMPARE(first->EntryPoints()->Count(), 5);
    QVERIFY(!ui->Requests.isEmpty() && ui->Requests.last().Text.contains(
                                           QStringLiteral("Value bigger than the MPEG duration")));
    QCOMPARE(ListLines(page->EntryList()).size(), 5);

    QVERIFY(page->ChooseItem(third));
    page->EquidistantSpin()->setValue(2);  // 1.99 s; 3.98 s falls in the last 2 s
    page->findChild<QPushButton*>(QStringLiteral("ButtonEquidistant"))->click();
    page->FramesEvery()->setText(QStringLiteral("75"));  // every 3 s: one chapter on 6 s
    page->findChild<QPushButton*>(QStringLiteral("ButtonChapterEveryFrames"))->click();
    QCOMPARE(third->EntryPoints()->Count(), 3);  // 0, ~2, ~3

    // --- A plain paste with a bad line: the message, the good line added.
    ui->Requests.clear();
    QApplication::clipboard()->setText(QStringLiteral("00:00:05.200\r\nnot a time\r\n"));
    page->PastePlain();
    QCOMPARE(third->EntryPoints()->Count(), 4);
    QVERIFY(ui->Requests.size() == 1 &&
            ui->Requests.first().Text.contains(QStringLiteral("non valid chapter entry point")));
    page->ClearAll();
    QCOMPARE(ListLines(page->EntryList()), QStringList{QStringLiteral("0:00:00.000")});

    // --- ChapterXtractor import through the dialog: the second chapter becomes the start, its
    // position the first chapter's key.
    QApplication::clipboard()->setText(QStringLiteral(
        "Chapter 01 = 00:00:00:00\nChapter 02 = 00:00:01:00\nChapter 03 = 00:00:04:00\n"));
    bool dialogSeen = false;
    QTimer::singleShot(0, this, [&] {
      TImportChaptersDialog* dialog = page->ImportDialog();
      dialogSeen = dialog->isVisible();
      QCOMPARE(ListLines(dialog->Before()),
               (QStringList{"0:00:00.000", "0:00:01.000", "0:00:04.000"}));
      QVERIFY(!dialog->OkButton()->isEnabled());
      dialog->Before()->setCurrentRow(1);
      dialog->KeyBox()->setChecked(true);
      dialog->Compute()->click();
      QCOMPARE(ListLines(dialog->After()), (QStringList{"0:00:00.000", "0:00:03.000"}));
      dialog->OkButton()->click();
    });
    page->PasteChapterXtractor();
    QVERIFY(dialogSeen);
    QCOMPARE(third->EntryPoints()->Count(), 2);
    QCOMPARE(page->FirstKeySpin()->value(), 2);
    QCOMPARE(third->FirstChapterKey(), 2);

    // --- The player on the first sequence: a chapter at a frame found by stepping.
    QVERIFY(page->ChooseItem(first));
    page->LoadPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(page->Player()->IsOpen(), 15000);
    QSignalSpy landed(page->Player(), &TMediaPlayer::seekFinished);
    page->Player()->SetCurrentFrame(150);
    QVERIFY(landed.wait(10000) || !landed.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(page->FrameAt()->text(), QStringLiteral("150"), 5000);
    page->ChapterAtPlayer();
    QCOMPARE(first->EntryPoints()->Count(), 6);
    Screenshot(window, QStringLiteral("chapters-page.png"));
    // "Generate Pictures": one JPEG per chapter, named by the file, the number and the time.
    const QString pictures = m_dir.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(pictures));
    QCOMPARE(page->GeneratePictures(pictures), 6);
    QCOMPARE(QDir(pictures).entryList(QDir::Files).size(), 6);
    const QImage firstPicture(pictures + QStringLiteral("/pal_vcd_12s.mpg_Ch00_0.000s.jpg"));
    QCOMPARE(firstPicture.size(), QSize(352, 288));
    QVERIFY(QFileInfo::exists(
        pictures + QLatin1Char('/') + QStringLiteral("pal_vcd_12s.mpg_Ch05_") +
        QString::number(ChapterTime::TimeTextToMs(first->EntryPoints()->TimeText(5)) / 1000.0, 'f',
                        3) +
        QStringLiteral("s.jpg")));

    // --- Interactivity: a wait and a timeout on the still, Return on a chapter, then the same
    // Return for the whole first sequence with a helper.
    window->ShowPage(TCorvidaForm::PageNavigationCode);
    TPageNavigation* nav = window->NavigationPage();
    QCOMPARE(nav->SelectionCombo()->count(), 6 + 1 + 2);
    TPbcSelection* still = files.Item(1)->EntryPoints()->Selection(0);
    TPbcSelection* start = first->EntryPoints()->Selection(0);
    QVERIFY(nav->Choose(still));
    nav->findChild<QRadioButton*>(QStringLiteral("RadioButtonNavigationWait"))->click();
    nav->findChild<QSpinBox*>(QStringLiteral("ImprovedSpinEditNavigationWait"))->setValue(5);
    nav->SetTimeout(start);
    QCOMPARE(still->Wait(), 5);
    QCOMPARE(still->Timeout(), start);
    QVERIFY(!still->TimeoutIsAuto());
    QVERIFY(!nav->findChild<QRadioButton*>(QStringLiteral("RadioButtonNavigationPlayForever"))
                 ->isEnabled());
    TPbcSelection* chapter = first->EntryPoints()->Selection(2);
    QVERIFY(nav->Choose(chapter));
    QComboBox* returnCombo = nav->LinkCombo(TPageNavigation::Link::Return);
    QVERIFY(returnCombo->font().italic() == false);  // Return is explicit by default
    const int startRow = returnCombo->findText(start->DisplayName());
    returnCombo->setCurrentIndex(startRow);
    emit returnCombo->activated(startRow);
    QCOMPARE(chapter->Return(), start);
    TPerformOnSelectionsDialog* helpers = nav->HelpersDialog();
    helpers->Prepare(QStringLiteral("Also apply to"), start, true);
    helpers->Apply(TPerformOnSelectionsDialog::Mark::SequenceAndChapters);
    QCOMPARE(helpers->Chosen().size(), 6);
    nav->ApplyTo(SelectionHelpers::ApplyField::Return, helpers->Chosen());
    for (int e = 0; e < first->EntryPoints()->Count(); ++e)
      QCOMPARE(first->EntryPoints()->Selection(e)->Return(), start);
    QVERIFY(third->EntryPoints()->Selection(0)->Return() == SelectionEnd());
    // Next of the last chapter made explicit: the still can now be reached only by its Prev.
    nav->Choose(first->EntryPoints()->Selection(5));
    nav->SetLink(TPageNavigation::Link::Next, start);
    Screenshot(window, QStringLiteral("interactivity-page.png"));

    // The navigation map of this disc, and its files.
    const TNavigationMap map = BuildNavigationMap(files);
    QCOMPARE(map.Nodes.size(), 6 + 1 + 2 + 1);
    QVERIFY(map.Unreachable().isEmpty());
    const QString mapFolder = qEnvironmentVariable("CORVIDA_SCREENSHOTS", m_dir.path());
    QVERIFY(nav->ExportMap(QDir(mapFolder).filePath(QStringLiteral("navigation-map.png"))));
    QVERIFY(nav->ExportMap(QDir(mapFolder).filePath(QStringLiteral("navigation-map.svg"))));
    QVERIFY(!QImage(QDir(mapFolder).filePath(QStringLiteral("navigation-map.png"))).isNull());

    // --- Save, author, read back.
    const QStringList before = PagesShow();
    const QString project = folder + QStringLiteral("/chapters.cpj");
    QVERIFY(window->SaveProjectAs(project));
    const QStringList expectedPsd = ExpectedPsd(files);
    QStringList expectedEntries;
    for (int i = 0; i < files.Count(); ++i)
      if (files.Item(i)->IsSequence())
        for (int e = 0; e < files.Item(i)->EntryPoints()->Count(); ++e)
          expectedEntries << QString::number(i == 0 ? 1 : 2);
    // Expert mode: the image goes where the test says, not where a save dialog would ask.
    window->SetExpertMode(true, false);
    window->SetXmlOnly(false);
    window->SetOutputName(folder + QStringLiteral("/disc.bin"));
    ui->Requests.clear();
    window->ButtonGoCancelClick();
    WaitIdle();
    QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/disc.cue")),
             qPrintable(ui->Requests.isEmpty() ? QString() : ui->Requests.last().Text));
    QProcess info;
    info.start(QStringLiteral("vcd-info"), {"-B", "--cue-file=" + folder + "/disc.cue"});
    QVERIFY(info.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    static const QRegularExpression entry(QStringLiteral("ENTRY\\[\\d+\\]: track#\\s*(\\d+)"));
    QStringList discEntries;
    for (auto m = entry.globalMatch(out); m.hasNext();) discEntries << m.next().captured(1);
    QCOMPARE(discEntries, expectedEntries);
    // PSD.VCD and, on a VCD 2.0, the same lists again in EXT/PSD_X.VCD.
    const QStringList psd = DiscPsd(out);
    QCOMPARE(psd.mid(0, expectedPsd.size()), expectedPsd);
    QCOMPARE(psd.mid(expectedPsd.size()), expectedPsd);

    // --- Opened again: the pages show the same.
    QVERIFY(window->NewProject());
    QVERIFY(window->OpenProject(project));
    WaitIdle();
    QCOMPARE(PagesShow(), before);
  }
};

QTEST_MAIN(TestChaptersWindow)
#include "tst_chapterswindow.moc"
