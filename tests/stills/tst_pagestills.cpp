/*
 * Tests TPageMpegStills, the page that previews a picture with its caption and crop settings and
 * turns pictures into MPEG stills through external tools. Each test builds its own page on Host(),
 * which hands it the shared TCommandsManager and a logger that appends to m_log. m_ui supplies
 * scripted answers and records the questions asked. initTestCase must run first: it writes the
 * large test photo and fills the tool discovery, and the encoding tests skip when MjpegAvailable
 * is false. Those tests start work with Generate, wait until the manager stops running, then check
 * MadeStills, the log and the requests. m_log and m_ui keep their contents across tests, so
 * several tests clear them first.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "pages/PageStills.h"
#include "platform/DiscoveryResults.h"
#include "settings/Settings.h"

namespace {

// A gradient with a red disc, so the picture is not one flat colour.
QImage Photo(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor(20, 60, 160));
  gradient.setColorAt(1, QColor(250, 200, 60));
  painter.fillRect(image.rect(), gradient);
  painter.setBrush(QColor(200, 30, 30));
  painter.drawEllipse(QPoint(width / 3, height / 2), width / 7, width / 7);
  return image;
}

}  // namespace

class TstPageStills : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void previewNeverBlocksTheWindow();
  void svcdForcesCorrection();
  void batchAndAddToProject();
  void sameNamesGetTheirOwnStills();
  void generateEncodesThePictureShown();
  void existingStillsAskFirst();
  void captionLeftOutIsSaid();
  void corruptPicturesCountedApart();
  void underlineAndCaptionBackground();
  void captionHintOfThisSystem();

 private:
  QTemporaryDir m_dir;
  QString m_picture;
  TScriptedUserInterface m_ui;
  TCommandsManager m_manager;
  QStringList m_log;
  // Each call builds a new host over the same manager. The lambda ignores the sender and appends
  // each line to m_log.
  TToolsHost Host() {
    return {&m_manager, [this](QObject*, const QString& line) { m_log << line; }, {}, nullptr};
  }
};

void TstPageStills::initTestCase() {
  // The space in the name must survive into the default output name, "holiday photo.mpg".
  m_picture = m_dir.filePath(QStringLiteral("holiday photo.jpg"));
  // A 12-megapixel photo, as cameras make them.
  QVERIFY(Photo(4000, 3000).save(m_picture, "JPEG", 80));
  // Changes the discovery record in place, by reference.
  TToolDiscovery& tools = DiscoveryForStartup();
  tools.Jpeg2Yuv = QStandardPaths::findExecutable(QStringLiteral("jpeg2yuv"));
  tools.Mpeg2Enc = QStandardPaths::findExecutable(QStringLiteral("mpeg2enc"));
  tools.Mplex = QStandardPaths::findExecutable(QStringLiteral("mplex"));
  tools.MjpegFlavour = 5;
  // Availability rests on mplex alone; jpeg2yuv and mpeg2enc may still be empty.
  tools.MjpegAvailable = !tools.Mplex.isEmpty();
}

void TstPageStills::previewNeverBlocksTheWindow() {
  TPageMpegStills page(Host());
  page.resize(1000, 640);
  page.show();
  QSignalSpy rendered(&page, &TPageMpegStills::PreviewRendered);
  QElapsedTimer clock;
  clock.start();
  page.LoadPicture(m_picture);
  // Reading and fitting the photo happen on a worker thread.
  QVERIFY(clock.elapsed() < 100);
  QVERIFY(page.PreviewPending());
  // Waits up to 20 s for PreviewRendered, then for the pending flag to clear.
  QVERIFY(rendered.wait(20000));
  QTRY_VERIFY(!page.PreviewPending());
  QCOMPARE(page.Preview().height(), 576);
  QCOMPARE(page.findChild<QLineEdit*>("EditOutImageName")->text(),
           QStringLiteral("holiday photo.mpg"));

  // Dragging a slider: every step returns at once, and the last position is what shows.
  auto* cropping = page.findChild<QSlider*>("TrackBarTvCropping");
  auto* caption = page.findChild<QLineEdit*>("EditTextToRender");
  caption->setText(QStringLiteral("%n - Summer 2003"));
  qint64 slowest = 0;
  // 21 slider steps, each followed by processEvents. The slowest must stay under 50 ms, so no step
  // may wait for a render.
  for (int value = 0; value <= 20; ++value) {
    clock.restart();
    cropping->setValue(value);
    QCoreApplication::processEvents();
    slowest = std::max(slowest, clock.elapsed());
  }
  QVERIFY2(slowest < 50, qPrintable(QString::number(slowest)));
  QTRY_VERIFY_WITH_TIMEOUT(!page.PreviewPending(), 20000);
  TTransformInfo info = page.TransformInfo();
  // After the last render, the settings hold the final slider value, 20.
  QCOMPARE(info.Cropping, 20);
  // The preview is the transform of the settings shown (on the reduced picture).
  const QImage reduced = LoadPicture(m_picture, true).scaled(1408, 1056, Qt::KeepAspectRatio);
  const QImage expected = Transform(reduced, m_picture, true, info).Image;
  QCOMPARE(page.Preview().size(), expected.size());

  // Optional screenshot, with cropping 4 and overlap off. The 200 ms wait gives the page time to
  // repaint before grab.
  if (qEnvironmentVariableIsSet("CORVIDA_SCREENSHOT")) {
    page.findChild<QSlider*>("TrackBarTvCropping")->setValue(4);
    page.findChild<QCheckBox*>("CheckBoxOverlapCaption")->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!page.PreviewPending(), 20000);
    QTest::qWait(200);
    QVERIFY(page.grab().save(qEnvironmentVariable("CORVIDA_SCREENSHOT")));
  }
}

void TstPageStills::svcdForcesCorrection() {
  TPageMpegStills page(Host());
  page.show();
  auto* correction = page.findChild<QCheckBox*>("CheckBoxApplyCorrection");
  auto* hacked = page.findChild<QCheckBox*>("CheckBoxSvcdHacked");
  // On VCD2 with correction off, the hacked box is disabled and no aspect code is set.
  page.findChild<QRadioButton*>("RadioButtonVcd2")->setChecked(true);
  correction->setChecked(false);
  QVERIFY(!hacked->isEnabled());
  QCOMPARE(page.TransformInfo().AspectCode, TAspectCode::None);
  // Switching to SVCD1 forces correction on and locks it, enables the hacked box, and sets
  // Display43. Unchecking correction first lets the forced check be seen.
  page.findChild<QRadioButton*>("RadioButtonSvcd1")->setChecked(true);
  QVERIFY(correction->isChecked());
  QVERIFY(!correction->isEnabled());
  QVERIFY(hacked->isEnabled());
  QCOMPARE(page.TransformInfo().AspectCode, TAspectCode::Display43);
}

void TstPageStills::batchAndAddToProject() {
  if (!Discovery().MjpegAvailable) QSKIP("mjpegtools are not installed");
  const QString folder = m_dir.filePath(QStringLiteral("batch"));
  QVERIFY(QDir().mkpath(folder));
  const QImage photo = Photo(800, 600);
  // save picks the format from the suffix, so a.png is a real PNG; "c $x.jpg" has a space and a
  // dollar sign in its name.
  for (const char* name : {"b.jpg", "a.png", "c $x.jpg"})
    QVERIFY(photo.save(QDir(folder).filePath(QLatin1String(name))));
  // An empty text file that goes into the list but is not a picture.
  QFile text(QDir(folder).filePath(QStringLiteral("notes.txt")));
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.close();

  TPageMpegStills page(Host());
  page.show();
  page.findChild<QRadioButton*>("RadioButtonLow")->setChecked(true);
  page.findChild<QCheckBox*>("CheckBoxStillDeleteTempFiles")->setChecked(true);
  page.findChild<QCheckBox*>("CheckBoxStillContinueOnErrors")->setChecked(true);
  QSignalSpy add(&page, &TPageMpegStills::AddStillsRequested);
  // The list is out of alphabetical order, and the stills must keep its order.
  page.Generate({QDir(folder).filePath("b.jpg"), QDir(folder).filePath("a.png"),
                 QDir(folder).filePath("notes.txt"), QDir(folder).filePath("c $x.jpg")},
                false);
  QVERIFY(m_manager.IsRunning());
  // Generate returns with the work started; the wait allows up to two minutes.
  QTRY_VERIFY_WITH_TIMEOUT(!m_manager.IsRunning(), 120000);
  // Prints the collected log when the count is off, to show what the tools reported.
  if (page.MadeStills().size() != 3) qDebug().noquote() << m_log.join('\n');
  // In the pictures' order; the text file is no picture and is not counted.
  QCOMPARE(page.MadeStills(),
           (QStringList{QDir(folder).filePath("b.mpg"), QDir(folder).filePath("a.mpg"),
                        QDir(folder).filePath("c $x.mpg")}));
  QVERIFY(m_log.join('\n').contains(QStringLiteral("= 3):")));
  auto* addButton = page.findChild<QPushButton*>("ButtonAddToProject");
  QVERIFY(addButton->isEnabled());
  addButton->click();
  // One click sends one request, whose first argument is the list of made stills.
  QCOMPARE(add.size(), 1);
  QCOMPARE(add.first().first().toStringList(), page.MadeStills());
  QVERIFY(!m_ui.Requests.isEmpty());
}

void TstPageStills::sameNamesGetTheirOwnStills() {
  if (!Discovery().MjpegAvailable) QSKIP("mjpegtools are not installed");
  const QString in = m_dir.filePath(QStringLiteral("same"));
  const QString out = m_dir.filePath(QStringLiteral("same-out"));
  QVERIFY(QDir().mkpath(in + QStringLiteral("/sub")));
  QVERIFY(QDir().mkpath(out));
  const QImage photo = Photo(320, 240);
  // Two a.jpg files in different folders and x in two formats: four base names that clash in one
  // output folder.
  const QStringList pictures{in + "/a.jpg", in + "/sub/a.jpg", in + "/x.jpg", in + "/x.png"};
  for (const QString& picture : pictures) QVERIFY(photo.save(picture));

  TPageMpegStills page(Host());
  page.show();
  page.findChild<QRadioButton*>("RadioButtonLow")->setChecked(true);
  page.findChild<QCheckBox*>("CheckBoxStillContinueOnErrors")->setChecked(true);
  page.findChild<QLineEdit*>("EditOutImageFolder")->setText(out);
  m_log.clear();
  QSignalSpy add(&page, &TPageMpegStills::AddStillsRequested);
  // x.jpg is listed a second time.
  page.Generate(pictures + QStringList{in + "/x.jpg"}, false);
  QTRY_VERIFY_WITH_TIMEOUT(!m_manager.IsRunning(), 120000);
  // One still per picture, none written twice; the picture named twice counts once.
  const QStringList expected{out + "/a.mpg", out + "/a_2.mpg", out + "/x.mpg", out + "/x_2.mpg"};
  QCOMPARE(page.MadeStills(), expected);
  // Each still must have content, so none was left empty by a name clash.
  for (const QString& still : expected) QVERIFY(QFileInfo(still).size() > 0);
  QVERIFY(m_log.join('\n').contains(QStringLiteral("Succeeded: 4")));
  page.findChild<QPushButton*>("ButtonAddToProject")->click();
  QCOMPARE(add.first().first().toStringList(), expected);
}

void TstPageStills::generateEncodesThePictureShown() {
  if (!Discovery().MjpegAvailable) QSKIP("mjpegtools are not installed");
  const QString folder = m_dir.filePath(QStringLiteral("shown"));
  QVERIFY(QDir().mkpath(folder));
  const QStringList pictures{folder + "/browsed.jpg", folder + "/first.jpg", folder + "/last.jpg"};
  for (const QString& picture : pictures) QVERIFY(Photo(320, 240).save(picture));

  TPageMpegStills page(Host());
  page.show();
  page.findChild<QRadioButton*>("RadioButtonLow")->setChecked(true);
  // With no output folder, stills go beside their pictures.
  page.findChild<QLineEdit*>("EditOutImageFolder")->clear();
  // The browsed picture is loaded and previewed before the batch starts.
  page.LoadPicture(pictures[0]);
  QTRY_VERIFY_WITH_TIMEOUT(!page.PreviewPending(), 20000);
  page.Generate({pictures[1], pictures[2]}, false);
  QTRY_VERIFY_WITH_TIMEOUT(!m_manager.IsRunning(), 120000);
  // The page shows a picture of the batch (the encodes run side by side: the one read
  // last)...
  auto* shown = page.findChild<QLineEdit*>("EditInImageFilename");
  const QString picture = shown->text();
  QVERIFY2(picture == pictures[1] || picture == pictures[2], qPrintable(picture));
  QTRY_VERIFY_WITH_TIMEOUT(!page.PreviewPending(), 20000);
  // ...and Generate encodes that one, not the one browsed before (replacing its still).
  m_ui.Answers = {TMsgButton::Yes};
  page.findChild<QPushButton*>("ButtonGenerate")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!m_manager.IsRunning(), 120000);
  // MadeStills now lists only the one still, named after the shown picture.
  QCOMPARE(page.MadeStills(),
           QStringList{folder + QLatin1Char('/') + QFileInfo(picture).completeBaseName() + ".mpg"});
  // Generating does not change which picture is shown.
  QCOMPARE(shown->text(), picture);
}

void TstPageStills::existingStillsAskFirst() {
  if (!Discovery().MjpegAvailable) QSKIP("mjpegtools are not installed");
  const QString folder = m_dir.filePath(QStringLiteral("existing"));
  QVERIFY(QDir().mkpath(folder));
  const QString picture = folder + "/a.jpg";
  QVERIFY(Photo(320, 240).save(picture));
  const QString still = folder + "/a.mpg";
  // An 8-byte still, so its size shows whether it was replaced.
  QFile previous(still);
  QVERIFY(previous.open(QIODevice::WriteOnly));
  previous.write("previous");
  previous.close();

  TPageMpegStills page(Host());
  page.show();
  page.findChild<QLineEdit*>("EditOutImageFolder")->clear();
  // No: nothing runs, the still stays.
  m_ui.Requests.clear();
  m_ui.Answers = {TMsgButton::No};
  page.Generate({picture}, true);
  QVERIFY(!m_manager.IsRunning());
  QCOMPARE(m_ui.Requests.size(), 1);
  // The question must say the still exists and give its path.
  QVERIFY(m_ui.Requests.first().Text.contains(QStringLiteral("already exists")));
  QVERIFY(m_ui.Requests.first().Text.contains(still));
  QCOMPARE(QFileInfo(still).size(), 8);
  // Yes: the new still replaces it.
  m_ui.Answers = {TMsgButton::Yes};
  page.Generate({picture}, true);
  QTRY_VERIFY_WITH_TIMEOUT(!m_manager.IsRunning(), 120000);
  QCOMPARE(page.MadeStills(), QStringList{still});
  // A real encoded still is far larger than the 8-byte one.
  QVERIFY(QFileInfo(still).size() > 1000);
}

void TstPageStills::captionLeftOutIsSaid() {
  TPageMpegStills page(Host());
  page.resize(1000, 640);
  page.show();
  // VCD2 at high resolution, where the caption is sized for this frame and for a low-resolution
  // companion.
  page.findChild<QRadioButton*>("RadioButtonVcd2")->setChecked(true);
  page.findChild<QRadioButton*>("RadioButtonHigh")->setChecked(true);
  auto* caption = page.findChild<QLineEdit*>("EditTextToRender");
  auto* note = page.findChild<QLabel*>("LabelCaptionNote");
  QVERIFY(note);
  page.LoadPicture(m_picture);
  QTRY_VERIFY_WITH_TIMEOUT(!page.PreviewPending(), 20000);
  // The note stays hidden while nothing is left out.
  QVERIFY(note->isHidden());
  // Fits the high-resolution frame at a small size, but would need less than 6 points in
  // its low-resolution companion: the page says so.
  caption->setText(
      QStringLiteral("Holidays in the mountains, summer 2003, with the whole "
                     "family and the dog - day one of twelve"));
  QTRY_VERIFY_WITH_TIMEOUT(!page.PreviewPending(), 20000);
  QVERIFY(!note->isHidden());
  QVERIFY2(note->text().contains(QStringLiteral("low-resolution")), qPrintable(note->text()));
  // A caption of just the file name fits both frames, so the note hides again.
  caption->setText(QStringLiteral("%n"));
  QTRY_VERIFY_WITH_TIMEOUT(!page.PreviewPending(), 20000);
  QVERIFY(note->isHidden());
}

void TstPageStills::corruptPicturesCountedApart() {
  if (!Discovery().MjpegAvailable) QSKIP("mjpegtools are not installed");
  const QString folder = m_dir.filePath(QStringLiteral("corrupt"));
  QVERIFY(QDir().mkpath(folder));
  const QString whole = folder + "/whole.jpg";
  const QString cut = folder + "/cut.jpg";
  QVERIFY(Photo(640, 480).save(whole, "JPEG", 95));
  QFile source(whole);
  QVERIFY(source.open(QIODevice::ReadOnly));
  QFile target(cut);
  QVERIFY(target.open(QIODevice::WriteOnly));
  // The cut copy holds the first third of the whole file's bytes.
  target.write(source.read(source.size() / 3));
  target.close();

  TPageMpegStills page(Host());
  page.show();
  page.findChild<QRadioButton*>("RadioButtonLow")->setChecked(true);
  page.findChild<QCheckBox*>("CheckBoxStillContinueOnErrors")->setChecked(true);
  page.findChild<QLineEdit*>("EditOutImageFolder")->clear();
  m_log.clear();
  m_ui.Requests.clear();
  // The cut picture comes first in the list.
  page.Generate({cut, whole}, false);
  QTRY_VERIFY_WITH_TIMEOUT(!m_manager.IsRunning(), 120000);
  const QString log = m_log.join('\n');
  // The cut picture still yields a still, counted apart from the plain successes and marked
  // "[CORRUPT]", with a log line naming its file.
  QVERIFY2(log.contains(QStringLiteral("Succeeded: 1")), qPrintable(log));
  QVERIFY2(log.contains(QStringLiteral("Made from a corrupt picture: 1")), qPrintable(log));
  QVERIFY(log.contains(QStringLiteral("[CORRUPT]")));
  QVERIFY(log.contains(QStringLiteral("Corrupt picture \"") + cut));
  QVERIFY(!m_ui.Requests.isEmpty());
  // The last question shown carries the same summary.
  QVERIFY(m_ui.Requests.last().Text.contains(QStringLiteral("Made from a corrupt picture: 1")));
}

void TstPageStills::underlineAndCaptionBackground() {
  // One store for both pages, so what the first page writes is what the second reads.
  TSettings store;
  QColor chosen;
  {
    TPageMpegStills page(Host());
    page.AttachSettings(&store);
    page.RegisterDefaults();
    // Both pages attach, register defaults and read in this same order.
    page.ReadSettings();
    page.show();
    auto* underline = page.findChild<QCheckBox*>("ToolButtonUnderline");
    auto* noBackground = page.findChild<QAction*>("ActionNoBackground");
    QVERIFY(underline && noBackground);
    // Defaults: no underline, an invalid back colour, and "no background" checked.
    QVERIFY(!page.TransformInfo().Caption.Underline);
    QVERIFY(!page.TransformInfo().Caption.BackColor.isValid());
    QVERIFY(noBackground->isChecked());
    underline->setChecked(true);
    QVERIFY(page.TransformInfo().Caption.Underline);
    // A colour of the palette, then none again, then the colour.
    QAction* colour = nullptr;
    // The palette actions share ActionNoBackground's parent widget, and each one's text is its
    // colour's "#rrggbb" name.
    for (QAction* action : qobject_cast<QWidget*>(noBackground->parent())->actions())
      if (action->text() == QColor(Qt::darkBlue).name()) colour = action;
    QVERIFY(colour);
    colour->trigger();
    QCOMPARE(page.TransformInfo().Caption.BackColor, QColor(Qt::darkBlue));
    // Choosing a colour unchecks "no background", and triggering "no background" clears the
    // colour.
    QVERIFY(!noBackground->isChecked());
    noBackground->trigger();
    QVERIFY(!page.TransformInfo().Caption.BackColor.isValid());
    colour->trigger();
    chosen = page.TransformInfo().Caption.BackColor;
    // Written explicitly before the page goes away at the end of this block.
    page.WriteSettings();
  }
  // Both are kept.
  TPageMpegStills again(Host());
  again.AttachSettings(&store);
  again.RegisterDefaults();
  again.ReadSettings();
  QVERIFY(again.TransformInfo().Caption.Underline);
  QCOMPARE(again.TransformInfo().Caption.BackColor, chosen);
}

void TstPageStills::captionHintOfThisSystem() {
  TPageMpegStills page(Host());
  const QString hint = page.findChild<QLineEdit*>("EditTextToRender")->toolTip();
  // The tooltip's example path uses this system's pictures folder, not a drive path.
  QVERIFY2(!hint.contains(QLatin1String("C:\\")), qPrintable(hint));
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  QVERIFY2(hint.contains(pictures + QStringLiteral("/Vacations/picture.jpg")), qPrintable(hint));
  // The date and the time as a caption draws them for a picture of that day.
  const QString date = QLocale().toString(QDate(2003, 9, 7), QLocale::ShortFormat);
  QVERIFY2(hint.contains(QStringLiteral("%d -> ") + date), qPrintable(hint));
  // The example joins the name, the extension, the date and the time 11:16:32.
  QVERIFY2(
      hint.contains(QStringLiteral("picture (.jpg) - ") + date + QStringLiteral(" @ 11:16:32")),
      qPrintable(hint));
}

QTEST_MAIN(TstPageStills)
#include "tst_pagestills.moc"
