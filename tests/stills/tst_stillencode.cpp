/*
 * Runs real still encodes through the command manager with the mjpegtools found on PATH and checks
 * what they leave on disk. Each test builds TCommandStillEncode commands with EncodeCommand, adds
 * them to a TCommandsManager and starts it with TRunOptions. It then waits in the event loop for
 * OnAllDone and inspects the output folder, the TMPDIR folder made in initTestCase and
 * TCommandStillEncode's static counters. Tests that change the static memory budget or hang limit
 * set them back, so later tests see the usual values. The first test also authors VCD and SVCD
 * images from its stills with vcdimager's tools and reads them back.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include "BigPng.h"
#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "exec/ConsoleIO.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "stills/StillEncoding.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

// findExecutable returns an empty path for a tool it cannot find. initTestCase skips the whole
// case when this set is not Available().
TStillTools ToolsOnPath() {
  TStillTools tools;
  tools.Jpeg2Yuv = QStandardPaths::findExecutable(QStringLiteral("jpeg2yuv"));
  tools.Mpeg2Enc = QStandardPaths::findExecutable(QStringLiteral("mpeg2enc"));
  tools.Mplex = QStandardPaths::findExecutable(QStringLiteral("mplex"));
  tools.MjpegFlavour = 5;
  return tools;
}

// Fills the picture with gradients, a product pattern and a red ellipse, so there is detail to
// scale rather than a flat colour. Since x stays below width, 255 * x / width stays within 0..254,
// and (x * y) % 256 wraps into a byte.
QImage Photo(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(255 * x / width, 255 * y / height, (x * y) % 256));
  QPainter painter(&image);
  painter.setBrush(Qt::red);
  painter.drawEllipse(QPoint(width / 3, height / 2), width / 6, height / 6);
  return image;
}

// Each command gets its own TStillJob in a shared_ptr, with the still placed by StillFileFor in
// folder or beside the picture when folder is empty. The job also gets quality 60, a "%n" caption
// and the PATH tools. Index and count are the picture's place in the run, and every caller here
// passes the command to TCommandsManager::Add.
TCommandStillEncode* EncodeCommand(const QString& picture, const QString& folder, TStillType type,
                                   int index, int count, TCommandFinishedHandler ended = {}) {
  auto job = std::make_shared<TStillJob>();
  job->SourcePicture = picture;
  job->StillFile = StillFileFor(picture, folder);
  job->Transform.StillType = type;
  job->Transform.Caption.Text = QStringLiteral("%n");
  job->Quality = 60;
  job->Tools = ToolsOnPath();
  job->Index = index;
  job->Count = count;
  return new TCommandStillEncode(nullptr, job,
                                 TCommandStillEncode::EncodeOptions(*job, {}, std::move(ended)));
}

QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  // Each external run is limited to 60 seconds. The exit code is written only when a pointer is
  // given, and the captured lines come back joined by newlines.
  const TCaptureResult result =
      RunAndCapture(QStandardPaths::findExecutable(program), arguments, 60000);
  if (exitCode) *exitCode = result.ExitCode;
  return result.Lines.join(QLatin1Char('\n'));
}

// Builds a vcdimager description with one segment-item per still, numbered Segment-1 upward, each
// played in turn by playlist Play-1, plus one sequence-item. Paths are HTML-escaped for the
// attribute. The final multi-argument arg() fills %1 to %5 in a single pass, so percent signs
// inside the inserted text are not read as placeholders.
QString Description(const QString& cls, const QString& version, const QString& sequence,
                    const QStringList& segments) {
  QString items;
  QString plays;
  for (int i = 0; i < segments.size(); ++i) {
    items += QStringLiteral("    <segment-item src=\"%1\" id=\"Segment-%2\"/>\n")
                 .arg(segments[i].toHtmlEscaped())
                 .arg(i + 1);
    plays += QStringLiteral("      <play-item ref=\"Segment-%1\"/>\n").arg(i + 1);
  }
  return QStringLiteral(
             "<?xml version=\"1.0\"?>\n"
             "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
             "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n"
             "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"%1\" "
             "version=\"%2\">\n"
             "  <info><album-id></album-id><volume-count>1</volume-count>"
             "<volume-number>1</volume-number><restriction>0</restriction></info>\n"
             "  <pvd><volume-id>STILLS</volume-id><system-id>CD-RTOS CD-BRIDGE</system-id>"
             "<application-id></application-id><preparer-id/><publisher-id>CORVIDA"
             "</publisher-id></pvd>\n"
             "  <segment-items>\n%3  </segment-items>\n"
             "  <sequence-items>\n    <sequence-item src=\"%4\" id=\"Sequence-01\">"
             "<default-entry id=\"Entry-01\"/></sequence-item>\n  </sequence-items>\n"
             "  <pbc>\n    <playlist id=\"Play-1\"><wait>-1</wait>\n%5    </playlist>\n  </pbc>\n"
             "</videocd>\n")
      .arg(cls, version, items, sequence, plays);
}

// Runs the commands on a command manager, a limit of them side by side, and returns the
// pictures' indexes in the order their ends were handed over with their statuses.
struct TBatchRun {
  QList<int> Order;
  QList<TExecuteStatus> Statuses;
  int PeakRunning = 0;
  bool AllSucceeded = false;
};

}  // namespace

class TstStillEncode : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void everyStillTypeTwoAtATime();
  void cancelLeavesNothing();
  void previousStillStaysUntilTheNewIsComplete();
  void largePicturesWaitForMemory();
  void hungToolIsStopped_data();
  void hungToolIsStopped();

 private:
  // Holds every file all tests make, and is removed with the test object.
  QTemporaryDir m_temp;
  // The folder TMPDIR points at. Tests compare its listing to empty to show encodes leave no
  // temporaries.
  QString m_tmpdir;
};

void TstStillEncode::initTestCase() {
  if (!ToolsOnPath().Available()) QSKIP("mjpegtools are not installed");
  // The encodes' temporary folders are made here, so that what they leave can be seen.
  m_tmpdir = m_temp.filePath(QStringLiteral("tmp"));
  QVERIFY(QDir().mkpath(m_tmpdir));
  // Set before any encode starts, so tools started from this process afterwards inherit it.
  qputenv("TMPDIR", m_tmpdir.toUtf8());
}

void TstStillEncode::everyStillTypeTwoAtATime() {
  const QString pictures = m_temp.filePath(QStringLiteral("pictures"));
  const QString out = m_temp.filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(pictures));
  QVERIFY(QDir().mkpath(out));
  // Names a shell or a printf pattern would read as something else.
  const QStringList names = {"t0 \"quoted\".jpg", "t1 100%n %s.jpg",   "t2 $HOME 'x'.png",
                             "t3 été ü.jpg",      "t4 a;b&c|d.jpg",    "t5 `tick`.jpg",
                             "t6 %%d.bmp",        "t7 (paren) [x].jpg"};
  const QImage photo = Photo(640, 480);
  QList<int> order, failures;
  QString brokenError;
  // Records each picture's index in the order ends are handed over, and the index and joined
  // errors of any that failed.
  auto ended = [&](TCommandInterface* sender, TExecuteStatus& status, bool&, TCommandParam*) {
    const int index = static_cast<TCommandStillEncode*>(sender)->Job().Index;
    order << index;
    if (!status.IsSucceeded()) {
      failures << index;
      brokenError = status.Errors.join(QLatin1Char(' '));
    }
  };
  QList<TCommandInterface*> commands;
  for (int i = 0; i < names.size(); ++i) {
    const QString path = QDir(pictures).filePath(names[i]);
    QVERIFY(photo.save(path));
    // Indexes run 1 to 4 and then 6 to 9, with a count of nine, so the broken picture with index 5
    // fills the gap. Each name's still type is the value of its position.
    commands << EncodeCommand(path, out, static_cast<TStillType>(i), i < 4 ? i + 1 : i + 2,
                              static_cast<int>(names.size()) + 1, ended);
  }
  // A file that is no picture fails on its own; the others go on.
  const QString broken = QDir(pictures).filePath(QStringLiteral("broken.jpg"));
  {
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }
  // Inserted at list position 4, so the manager gets it between t3 and t4, in index order.
  commands.insert(4, EncodeCommand(broken, out, TStillType::VcdPalLow, 5, 9, ended));

  TScriptedUserInterface ui;
  TCommandsManager manager;
  for (TCommandInterface* c : commands) manager.Add(c);
  TRunOptions options;
  options.StopOnFailure = false;
  // Two slots let at most two encodes run at once. StopOnFailure false lets the rest go on after
  // the broken picture fails.
  options.Slots = 2;
  bool done = false, all = true;
  options.OnAllDone = [&](TCommandsManager*, bool allSucceeded) {
    done = true;
    all = allSucceeded;
  };
  manager.Run(options);
  int peak = 0;
  QElapsedTimer clock;
  clock.start();
  // Polls every 5 ms for up to 240 seconds, sampling the static Running() count for the most
  // encodes active together. qWait keeps the event loop turning, so OnAllDone can arrive.
  while (!done && clock.elapsed() < 240000) {
    peak = std::max(peak, TCommandStillEncode::Running());
    QTest::qWait(5);
  }
  QVERIFY(done);
  // The run as a whole is not a success because one picture failed.
  QVERIFY(!all);
  // Though two ran side by side, ends arrive in index order.
  QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  QCOMPARE(peak, 2);
  // The running count is back to zero once all have ended, the failed one included.
  QCOMPARE(TCommandStillEncode::Running(), 0);
  QCOMPARE(failures, QList<int>{5});
  QVERIFY(brokenError.contains(QStringLiteral("Invalid picture file")));

  // Every still is where its picture's name says, and nothing else was written anywhere.
  QStringList expected;
  // Names begin "t0 " to "t7 ", so sorting keeps them in position order. The loop below relies on
  // this to pair each still with its frame size.
  for (const QString& name : names) expected << QFileInfo(name).completeBaseName() + ".mpg";
  expected.sort();
  QCOMPARE(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name), expected);
  // Only the eight pictures and broken.jpg remain among the sources, so nothing was written beside
  // them.
  QCOMPARE(QDir(pictures).entryList(QDir::Files).size(), names.size() + 1);
  QCOMPARE(QDir(m_tmpdir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  QVERIFY(!QFileInfo::exists(QDir::home().filePath(QStringLiteral("t2 %1 'x'.mpg"))));

  // The analyser sees each as a still of its frame size; the high-resolution VCD stills
  // carry their low-resolution companion first.
  const QList<QSize> frames = {{352, 240}, {352, 288}, {704, 480}, {704, 576},
                               {480, 480}, {480, 576}, {704, 480}, {704, 576}};
  QStringList vcdStills, svcdStills;
  // The frames list gives the expected size for each still type value, in the order of names.
  // vcdxminfo must exit 0 and describe a still stream of that size.
  for (int i = 0; i < names.size(); ++i) {
    const QString still = QDir(out).filePath(expected.at(i));
    QVERIFY2(still.contains(QStringLiteral("t%1 ").arg(i)), qPrintable(still));
    int code = -1;
    const QString info = Run(QStringLiteral("vcdxminfo"), {QStringLiteral("-i"), still}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(info.contains(QStringLiteral("<!-- still picture stream -->")), qPrintable(info));
    const QString size =
        QStringLiteral("<horizontal-size>%1</horizontal-size>").arg(frames[i].width());
    QVERIFY2(info.contains(size), qPrintable(info));
    QVERIFY(
        info.contains(QStringLiteral("<vertical-size>%1</vertical-size>").arg(frames[i].height())));
    // For the two 704-wide VCD types, indexOf compares where the first 352-wide and the first
    // 704-wide headers appear.
    if (i == 2 || i == 3) {
      QVERIFY(info.contains(QStringLiteral("<!-- secondary still picture stream -->")));
      QVERIFY(info.indexOf(QStringLiteral("<horizontal-size>352")) <
              info.indexOf(QStringLiteral("<horizontal-size>704")));
    }
    // The image builder reads the description's names as Latin-1: the discs get plain names.
    const QString link = m_temp.filePath(QStringLiteral("segment%1.mpg").arg(i));
    // The links give the description ASCII names that point at the stills. The first four are VCD
    // stills and the last four SVCD.
    QVERIFY(QFile::link(still, link));
    (i < 4 ? vcdStills : svcdStills) << link;
  }

  // Both discs author and read back with their stills as segments.
  const struct {
    QString Class, Version, Sequence;
    QStringList Stills;
  } discs[] = {{"vcd", "2.0", TestMediaPath(QStringLiteral("pal_vcd.mpg")), vcdStills},
               {"svcd", "1.0", TestMediaPath(QStringLiteral("pal_svcd.mpg")), svcdStills}};
  // Description always writes one sequence-item, so each disc takes an MPEG from the test media
  // for it. The class and version go into the videocd element.
  for (const auto& disc : discs) {
    const QString xml = m_temp.filePath(disc.Class + QStringLiteral(".xml"));
    QFile file(xml);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Description(disc.Class, disc.Version, disc.Sequence, disc.Stills).toUtf8());
    file.close();
    const QString cue = m_temp.filePath(disc.Class + QStringLiteral(".cue"));
    int code = -1;
    // vcdxbuild writes a cue and bin pair from the description, and its output is printed if it
    // fails. vcd-info then reads the cue back.
    const QString build = Run(QStringLiteral("vcdxbuild"),
                              {QStringLiteral("-c"), cue, QStringLiteral("-b"),
                               m_temp.filePath(disc.Class + QStringLiteral(".bin")), xml},
                              &code);
    QVERIFY2(code == 0, qPrintable(build));
    const QString report = Run(QStringLiteral("vcd-info"), {QStringLiteral("-c"), cue}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(
        report.contains(QStringLiteral("segments")) && report.contains(QStringLiteral("SEGMENT")),
        qPrintable(report));
    // Four stills go on each disc, and the report must mention "still" at least four times.
    QVERIFY2(report.count(QStringLiteral("still")) >= 4, qPrintable(report));
  }
}

void TstStillEncode::cancelLeavesNothing() {
  const QString folder = m_temp.filePath(QStringLiteral("cancel"));
  QVERIFY(QDir().mkpath(folder));
  const QString picture = QDir(folder).filePath(QStringLiteral("big.jpg"));
  // A 3000 x 2000 picture gives each encode much to prepare.
  QVERIFY(Photo(3000, 2000).save(picture));
  TScriptedUserInterface ui;
  TCommandsManager manager;
  // More encodes than a fast machine finishes before the cancel: the run is cut short.
  const TStillType types[] = {TStillType::VcdPalHigh, TStillType::SvcdPalHigh,
                              TStillType::VcdPalLow};
  constexpr int kEncodes = 12;
  int succeeded = 0;
  auto ended = [&succeeded](TCommandInterface*, TExecuteStatus& status, bool&, TCommandParam*) {
    if (status.IsSucceeded()) ++succeeded;
  };
  // All twelve encodes write the same still, big.mpg in folder, cycling through three still types
  // two at a time.
  for (int i = 0; i < kEncodes; ++i)
    manager.Add(EncodeCommand(picture, folder, types[i % 3], i + 1, kEncodes, ended));
  TRunOptions options;
  options.StopOnFailure = false;
  options.Slots = 2;
  bool done = false, all = true;
  options.OnAllDone = [&](TCommandsManager*, bool allSucceeded) {
    done = true;
    all = allSucceeded;
  };
  bool started = false;
  // The manager's first Log signal marks the run as started, and the cancel follows 50 ms later.
  connect(&manager, &TCommandsManager::Log, this, [&started] { started = true; });
  manager.Run(options);
  QTRY_VERIFY_WITH_TIMEOUT(started, 30000);
  QTest::qWait(50);
  manager.Cancel();
  QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
  QVERIFY(!all);
  QThreadPool::globalInstance()->waitForDone();  // the worker threads let go of their files
  // The still of an encode that ended before the cancel stays (whole: its ends are handed
  // over in order, so it may not be counted); the cancelled ones leave nothing, no temporary
  // either.
  const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  // Either some encode completed, counted or shown by a second file, and then exactly the picture
  // and one still remain, or none did and only the picture is left. Hidden names are listed, so a
  // dot-file temporary left behind is caught.
  if (succeeded > 0 || left.size() > 1) {
    QCOMPARE(left, (QStringList{"big.jpg", "big.mpg"}));
    QFile still(QDir(folder).filePath(QStringLiteral("big.mpg")));
    QVERIFY(still.open(QIODevice::ReadOnly));
    const QByteArray bytes = still.readAll();
    // A whole still begins with the MPEG program stream pack start code and ends with the program
    // end code, so a still cut short by the cancel fails here.
    QVERIFY(bytes.startsWith(QByteArray("\x00\x00\x01\xBA", 4)));
    QVERIFY(bytes.endsWith(QByteArray("\x00\x00\x01\xB9", 4)));
  } else {
    QCOMPARE(left, QStringList{"big.jpg"});
  }
  // The cancelled encodes left nothing in the TMPDIR folder either.
  QCOMPARE(QDir(m_tmpdir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TstStillEncode::previousStillStaysUntilTheNewIsComplete() {
  const QString folder = m_temp.filePath(QStringLiteral("replace"));
  QVERIFY(QDir().mkpath(folder));
  const QString picture = QDir(folder).filePath(QStringLiteral("big.jpg"));
  QVERIFY(Photo(3000, 2000).save(picture));
  const QString still = QDir(folder).filePath(QStringLiteral("big.mpg"));
  const QString pc = QDir(folder).filePath(QStringLiteral("big_for_pc.jpg"));
  auto writeFile = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  // Gives an empty array when the file cannot be opened, so a deleted still compares unequal to
  // the sentinel text.
  auto readFile = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QStringList before{"big.jpg", "big.mpg", "big_for_pc.jpg"};
  // Runs one high-resolution VCD encode that also writes a PC picture to pc, with its own manager
  // and ui on each call. With cancel set, it checks the old still is in place once the run has
  // logged, then cancels.
  auto encode = [&](bool cancel) {
    TScriptedUserInterface ui;
    TCommandsManager manager;
    auto* command = EncodeCommand(picture, folder, TStillType::VcdPalHigh, 1, 1);
    command->Job().PcPicture = pc;
    manager.Add(command);
    bool done = false, all = false;
    TRunOptions options;
    options.OnAllDone = [&](TCommandsManager*, bool allSucceeded) {
      done = true;
      all = allSucceeded;
    };
    bool started = false;
    connect(&manager, &TCommandsManager::Log, this, [&started] { started = true; });
    manager.Run(options);
    if (cancel) {
      QTRY_VERIFY_WITH_TIMEOUT(started, 30000);
      // While the new still is being made the previous one is there.
      QCOMPARE(readFile(still), QByteArray("previous still"));
      manager.Cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    // A cancelled run reports failure, and a completed one success.
    QCOMPARE(all, !cancel);
    // A picture being prepared when the cancel came is left to finish; its files go then.
    QThreadPool::globalInstance()->waitForDone();
  };
  // Sentinel text in both targets shows whether either was replaced.
  QVERIFY(writeFile(still, "previous still"));
  QVERIFY(writeFile(pc, "previous picture"));
  // Cancelled: both files as they were, nothing else left (hidden names included).
  encode(true);
  QCOMPARE(readFile(still), QByteArray("previous still"));
  QCOMPARE(readFile(pc), QByteArray("previous picture"));
  // before names only the picture and the two targets, so any leftover file, hidden ones included,
  // makes the listing differ.
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
  // Completed: both replaced, with the permissions of a new file.
  encode(false);
  QVERIFY(readFile(still).startsWith(QByteArray("\x00\x00\x01\xBA", 4)));
  // The sentinel text does not load as an image, so a width over 700 shows the PC picture was
  // written anew.
  QVERIFY(QImage(pc).width() > 700);
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
  // The still's world-readable bit must match that of the picture this process just saved.
  QVERIFY(QFileInfo(still).permissions().testFlag(QFileDevice::ReadOther) ==
          QFileInfo(picture).permissions().testFlag(QFileDevice::ReadOther));
}

void TstStillEncode::largePicturesWaitForMemory() {
  const QString folder = m_temp.filePath(QStringLiteral("memory"));
  QVERIFY(QDir().mkpath(folder));
  TScriptedUserInterface ui;
  TCommandsManager manager;
  qint64 share = 0;
  int succeeded = 0;
  auto ended = [&succeeded](TCommandInterface*, TExecuteStatus& status, bool&, TCommandParam*) {
    if (status.IsSucceeded()) ++succeeded;
  };
  for (int i = 0; i < 4; ++i) {
    const QString picture = QDir(folder).filePath(QStringLiteral("p%1.png").arg(i));
    // Four 3000 x 3000 PNGs with different fill values. share keeps the last command's estimate,
    // and all four pictures have the same size.
    QVERIFY(WriteBigPng(picture, 3000, 3000, static_cast<quint8>(40 * i)));
    auto* command = EncodeCommand(picture, folder, TStillType::VcdPalLow, i + 1, 4, ended);
    share = TCommandStillEncode::EstimatedMemory(command->Job());
    manager.Add(command);
  }
  // Room for one picture at a time: four encodes side by side prepare one after the other.
  QVERIFY(share > 9'000'000 * 4);
  // A budget of one and a half estimates fits one picture but not two (2 x share > 1.5 x share),
  // so with four slots the preparations must take turns.
  TCommandStillEncode::SetMemoryBudget(share * 3 / 2);
  TRunOptions options;
  options.StopOnFailure = false;
  options.Slots = 4;
  bool done = false;
  options.OnAllDone = [&](TCommandsManager*, bool) { done = true; };
  manager.Run(options);
  QTRY_VERIFY_WITH_TIMEOUT(done, 120000);
  QThreadPool::globalInstance()->waitForDone();
  QCOMPARE(succeeded, 4);
  // A peak of exactly one estimate shows no two preparations held memory at once.
  QCOMPARE(TCommandStillEncode::PeakMemory(), share);
  // The budget is static, so it goes back to 1 << 30 bytes and later tests are not held back.
  TCommandStillEncode::SetMemoryBudget(qint64(1) << 30);
}

void TstStillEncode::hungToolIsStopped_data() {
  QTest::addColumn<QString>("tool");
  QTest::newRow("mpeg2enc") << "mpeg2enc";
  QTest::newRow("mplex") << "mplex";
}

void TstStillEncode::hungToolIsStopped() {
  QFETCH(QString, tool);
  // The watchdog's limit comes from the settings.
  TSettings settings;
  DeclareCorvidaSettings(settings);
  // ApplyHangSettings copies the setting into the static DefaultHangSeconds, as the next check
  // shows.
  QCOMPARE(settings.GetDefault(QStringLiteral("StillHangSeconds")).toInt(), 120);
  settings.SetValue(QStringLiteral("StillHangSeconds"), 1);
  VcdImagerTools::ApplyHangSettings(settings);
  QCOMPARE(TCommandStillEncode::DefaultHangSeconds, 1);

  const QString folder = m_temp.filePath(QStringLiteral("hung-") + tool);
  QVERIFY(QDir().mkpath(folder));
  // A stand-in that says nothing and never ends (nor reads what it is given).
  const QString standIn = QDir(folder).filePath(tool);
  QFile script(standIn);
  QVERIFY(script.open(QIODevice::WriteOnly));
  // exec makes sleep take over the shell's process, so the process the encode started is the sleep
  // itself. pgrep below finds it if it survives.
  script.write("#!/bin/sh\nexec sleep 600\n");
  script.close();
  QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
  const QString picture = QDir(folder).filePath(QStringLiteral("a.jpg"));
  QVERIFY(Photo(320, 240).save(picture));
  QString error;
  auto ended = [&error](TCommandInterface*, TExecuteStatus& status, bool&, TCommandParam*) {
    error = status.Errors.join(QLatin1Char(' '));
  };
  // Only the chosen tool's path is swapped, so the stages before it run with the real tools.
  auto* command = EncodeCommand(picture, folder, TStillType::VcdPalLow, 1, 1, ended);
  (tool == QLatin1String("mplex") ? command->Job().Tools.Mplex : command->Job().Tools.Mpeg2Enc) =
      standIn;
  TScriptedUserInterface ui;
  TCommandsManager manager;
  manager.Add(command);
  bool done = false, all = true;
  TRunOptions options;
  options.OnAllDone = [&](TCommandsManager*, bool allSucceeded) {
    done = true;
    all = allSucceeded;
  };
  QElapsedTimer clock;
  clock.start();
  manager.Run(options);
  QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
  // Reset before any check that could return early, so a failure here still leaves the 120-second
  // default for later tests.
  TCommandStillEncode::DefaultHangSeconds = 120;
  QVERIFY(!all);
  // With a 1-second limit the run must end within 15 seconds, far short of the 600-second sleep.
  QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
  QVERIFY2(error.contains(QStringLiteral("gave no sign of life")) && error.contains(tool),
           qPrintable(error));
  QThreadPool::globalInstance()->waitForDone();
  // Nothing is left running or written.
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
           (QStringList{"a.jpg", tool}));
  // pgrep -f matches whole command lines. Any output means the sleeping process outlived the
  // encode.
  const TCaptureResult sleeping =
      RunAndCapture(QStandardPaths::findExecutable("pgrep"),
                    {QStringLiteral("-f"), QStringLiteral("sleep 600")}, 10000);
  QVERIFY2(sleeping.Lines.join(' ').trimmed().isEmpty(), qPrintable(sleeping.Lines.join(' ')));
}

QTEST_MAIN(TstStillEncode)
#include "tst_stillencode.moc"
