/*
 * Builds VideoCD disc images end to end. Each test writes an XML disc description into a temporary
 * directory and wraps it in a build parameter. It then runs a single TCommandVcdXBuild through a
 * TCommandsManager and waits for the manager's all-done callback. A scripted user interface,
 * created fresh by init for each test, records message boxes and sound codes. The tests check
 * these, the log lines, the parameter's WrittenFiles and the image files left in the directory.
 * Finished cue and toc images are also read back with cdrdao. Failures and a cancelled build must
 * leave no image file, and cleanup empties the directory so each test starts clean.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "vcdimager/CommandVcdXBuild.h"

namespace {

// Every video of these descriptions carries a second chapter.
QString Description(const QStringList& sources, const QString& volume = QStringLiteral("TEST")) {
  return BuilderDescription(sources, volume, QStringLiteral("1.500"));
}

// Result of one build as the test sees it. done and succeeded are set only by the manager's
// OnAllDone callback, so both stay false if the wait in Build gives up. log gathers every line
// passed to the command's log sink.
struct TBuildRun {
  bool done = false;
  bool succeeded = false;
  QStringList log;
};

}  // namespace

class TestImageBuild : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Recreated by init and deleted by cleanup around each test function, so the Requests and
  // SoundCodes counts in a test cover only that test's build.
  TScriptedUserInterface* ui = nullptr;

  // Writes the text as UTF-8 into the temporary directory, overwriting a file of the same name,
  // and returns the full path for the build parameter.
  QString WriteXml(const QString& name, const QString& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
  }

  // OutputBase is a path without extension inside the temporary directory. The builder names the
  // image files from it, as "my disc" becomes "my disc.bin" and "my disc.cue" in cueImage.
  std::shared_ptr<TBuildParam> Param(const QString& xml, const QString& base, CdImageType type) {
    auto p = std::make_shared<TBuildParam>();
    p->XmlFile = xml;
    p->OutputBase = dir.filePath(base);
    p->ImageType = type;
    return p;
  }

  // Runs one build through the manager; cancelAtWrite cancels at the first write progress.
  TBuildRun Build(std::shared_ptr<TBuildParam> param, bool cancelAtWrite = false) {
    TBuildRun run;
    TCommandsManager manager;
    auto* command =
        new TCommandVcdXBuild(nullptr, param, TCommandVcdXBuild::AuthoringOptions({}, {}));
    // The sink runs once per log line. With cancelAtWrite, the first line mentioning the CD image
    // write cancels the whole manager run, so the build stops while it is writing.
    command->SetLogSink([&](QObject*, const QString& line) {
      run.log << line;
      if (cancelAtWrite && line.contains("Writing CD image file")) manager.Cancel();
    });
    manager.Add(command);
    TRunOptions options;
    options.RunName = "Build";
    options.FailureSound = TRunSound::AuthoringFailure;
    options.SuccessSound = TRunSound::AuthoringSuccess;
    // The only place where the overall result reaches the test; ok is false for both a failure and
    // a cancel.
    options.OnAllDone = [&](TCommandsManager*, bool ok) {
      run.done = true;
      run.succeeded = ok;
    };
    manager.Run(std::move(options));
    // Spins the event loop in 50 ms steps for at most 1200 steps, that is 60 seconds. If that runs
    // out, run.done stays false and the callers' QVERIFY(run.done) fails.
    for (int i = 0; i < 1200 && !run.done; ++i) QTest::qWait(50);
    return run;
  }

  QStringList FilesIn() const {
    // Matches image files by extension only, so the XML description in the same directory is not
    // counted. The listing is sorted by name, which puts .bin before .cue in cueImage's
    // comparison.
    return QDir(dir.path()).entryList({"*.bin", "*.cue", "*.toc", "*.img"}, QDir::Files);
  }

 private slots:
  void init() { ui = new TScriptedUserInterface; }
  void cleanup() {
    delete ui;
    // Removing every file, not only images, keeps a later test from seeing this test's description
    // or images. The directory itself lives as long as the test object.
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(f));
  }

  void cueImage() {
    const QString xml = WriteXml(
        "disc.xml", Description({TestMediaPath("pal_vcd.mpg"), TestMediaPath("pal_vcd_6s.mpg")}));
    auto param = Param(xml, "my disc", CdImageType::Cue);
    const TBuildRun run = Build(param);
    QVERIFY(run.done);
    QVERIFY(run.succeeded);
    QCOMPARE(FilesIn(), (QStringList{"my disc.bin", "my disc.cue"}));
    QCOMPARE(ui->Requests.size(), 1);  // the success box
    // The success text says where the image is; so does the log.
    const QString written =
        "CD image files: " + dir.filePath("my disc.cue") + ", " + dir.filePath("my disc.bin");
    QCOMPARE(ui->Requests[0].Text,
             QStringLiteral("\rCorvida success\r\r\r   \"Creation of the VideoCD as disc image\" "
                            "execution succeeded      \r") +
                 written + "\r");
    // WrittenFiles lists the cue sheet first and then the bin, the same order as in the success
    // text. This differs from the name-sorted FilesIn.
    QCOMPARE(param->WrittenFiles,
             (QStringList{dir.filePath("my disc.cue"), dir.filePath("my disc.bin")}));
    QVERIFY(run.log.join('\n').contains(written));
    // The simple cue sheet is what cdrdao accepts.
    QProcess cdrdao;
    cdrdao.setWorkingDirectory(dir.path());
    cdrdao.start("cdrdao", {"show-toc", dir.filePath("my disc.cue")});
    // Needs cdrdao on the PATH and waits at most 30 s. Exit code 0 means cdrdao read the sheet
    // without error.
    QVERIFY(cdrdao.waitForFinished(30000));
    QCOMPARE(cdrdao.exitCode(), 0);
  }

  void tocImage() {
    const QString xml = WriteXml("disc.xml", Description({TestMediaPath("pal_vcd.mpg")}));
    auto param = Param(xml, "toc disc", CdImageType::Toc);
    const TBuildRun run = Build(param);
    QVERIFY(run.succeeded);
    QVERIFY(QFile::exists(dir.filePath("toc disc.toc")));
    // A toc image is the .toc file plus at least one track file. The track is named from the base
    // with the suffix _01 and the extension .img.
    QVERIFY(param->WrittenFiles.size() >= 2);
    QCOMPARE(param->WrittenFiles.first(), dir.filePath("toc disc.toc"));
    QVERIFY(param->WrittenFiles.contains(dir.filePath("toc disc_01.img")));
    // Only the end of the last box is checked. The file list there follows WrittenFiles' order,
    // joined by a comma and a space.
    QVERIFY(ui->Requests.last().Text.endsWith("CD image files: " + param->WrittenFiles.join(", ") +
                                              "\r"));
    QProcess cdrdao;
    cdrdao.setWorkingDirectory(dir.path());
    cdrdao.start("cdrdao", {"toc-info", dir.filePath("toc disc.toc")});
    QVERIFY(cdrdao.waitForFinished(30000));
    QCOMPARE(cdrdao.exitCode(), 0);
  }

  // Each failure ends with its reason in the result box and no image file left behind.
  void failures_data() {
    QTest::addColumn<QString>("xmlText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing file") << Description({"/nowhere/clip.mpg"}) << "could not stat() file";
    QTest::newRow("renamed CD-XA file") << Description({TestMediaPath("riff_renamed.mpg")})
                                        << "seems to be a \".dat\" file renamed to \".mpg\"";
    QStringList sixty;
    // Sixty copies of the same clip make the total exceed what one image may hold.
    for (int i = 0; i < 60; ++i) sixty << TestMediaPath("pal_vcd_20mb.mpg");
    QTest::newRow("image too big") << Description(sixty) << "CD image file too big";
    // The volume text A<B goes into the description so that it no longer parses. The expected text
    // is the parser's error prefix.
    QTest::newRow("broken description")
        << Description({TestMediaPath("pal_vcd.mpg")}, "A<B") << "parser error :";
  }
  void failures() {
    QFETCH(QString, xmlText);
    QFETCH(QString, expected);
    const QString xml = WriteXml("bad.xml", xmlText);
    const TBuildRun run = Build(Param(xml, "bad", CdImageType::Cue));
    QVERIFY(run.done);
    QVERIFY(!run.succeeded);
    QCOMPARE(ui->Requests.size(), 1);
    QCOMPARE(ui->Requests[0].Kind, TMsgKind::Error);
    QVERIFY2(ui->Requests[0].Text.contains(expected), qPrintable(ui->Requests[0].Text));
    // Exactly one sound code is recorded for a failed run.
    QCOMPARE(ui->SoundCodes, QList<int>{4});
    QCOMPARE(FilesIn(), QStringList{});
  }

  void cancelledTocBuildLeavesNothing() {
    QStringList clips;
    // Eight copies of the same clip keep the build running long enough for the write-progress line
    // to arrive, so the cancel lands during the write.
    for (int i = 0; i < 8; ++i) clips << TestMediaPath("pal_vcd_20mb.mpg");
    const QString xml = WriteXml("long.xml", Description(clips));
    const TBuildRun run = Build(Param(xml, "long", CdImageType::Toc), true);
    QVERIFY(run.done);
    QVERIFY(!run.succeeded);
    QCOMPARE(ui->Requests.size(), 1);
    // A cancelled run ends in a warning, where the failures test expects an error.
    QCOMPARE(ui->Requests[0].Kind, TMsgKind::Warning);
    // The builder may still be writing for a moment: the files go once it has ended.
    QTRY_COMPARE_WITH_TIMEOUT(FilesIn(), QStringList{}, 10000);
    // Waiting another half second and listing again catches a file that the builder recreates
    // after the first empty listing.
    QTest::qWait(500);
    QCOMPARE(FilesIn(), QStringList{});
  }
};

// Runs with a core application and no GUI; qWait still has an event loop to spin.
QTEST_GUILESS_MAIN(TestImageBuild)
#include "tst_imagebuild.moc"
