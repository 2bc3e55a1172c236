/*
 * Tests TCommandVcdXBuild in two ways. TReplay feeds recorded or hand-written builder output
 * straight to the command's line handler, to check the log filter, once-only warnings, fatal
 * errors and status. RunStandIn puts a shell script named vcdxbuild first on PATH and runs the
 * real command through a TCommandsManager, to check that success is judged from the files on disk
 * and from the builder's silence. Static helpers for cue post-processing, TOC data files, quote
 * escaping and image deletion are called directly on files written into temporary folders. The
 * hang tests lower the static DefaultHangSeconds and restore it after the run.
 */
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "vcdimager/CommandVcdXBuild.h"

namespace {

// The build command's filter fed with recorded vcdxbuild output, without a process.
class TReplay : public TCommandVcdXBuild {
 public:
  // No parent object, a fresh build parameter and options named vcdxbuild; Prepare runs once so
  // the filter state exists before any line is fed, and its ok result is not checked.
  TReplay() : TCommandVcdXBuild(nullptr, std::make_shared<TBuildParam>(), Options()) {
    // The sink captures this, so a TReplay must not be copied; every line the filter lets through
    // lands in logged.
    SetLogSink([this](QObject*, const QString& t) { logged << t; });
    bool ok = true;
    Prepare(ok);
  }
  QStringList logged;
  void Feed(const QStringList& lines) {
    // Lines go through HandleLine in order, with the replay itself as the sender, so state built
    // by earlier lines, such as notes already shown, carries over to later ones.
    for (const QString& raw : lines) HandleLine(this, raw);
  }
  void FeedFile(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splitting on \n leaves an empty last element when the file ends with a newline, and that
    // element is fed as well.
    Feed(QString::fromUtf8(f.readAll()).split('\n'));
  }

 private:
  static TOptions Options() {
    TOptions o;
    o.Name = "vcdxbuild";
    return o;
  }
};

// Counts the lines that hold the text anywhere, not the lines equal to it.
int CountContaining(const QStringList& lines, const QString& what) {
  int n = 0;
  for (const QString& l : lines) n += l.contains(what) ? 1 : 0;
  return n;
}

// Runs a build with a stand-in vcdxbuild whose script follows the argument parsing.
struct TStandInBuild {
  QTemporaryDir dir;
  // Shared with the command, so the test can read WrittenFiles after the run.
  std::shared_ptr<TBuildParam> param = std::make_shared<TBuildParam>();
  // Set by the run's completion callback.
  bool ok = false;
};
void RunStandIn(TStandInBuild& run, const QString& type, const QString& script) {
  QTemporaryDir& dir = run.dir;
  QVERIFY(QDir().mkpath(dir.filePath("tools")));
  const QString tool = dir.filePath("tools/vcdxbuild");
  {
    QFile f(tool);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script collects bin, cue and img from the bin=, cue= and img_base= arguments, takes toc
    // as img plus .toc, prints one line and then runs the row's script; the printed line lets
    // tests check that the tool's own output reaches the error message.
    f.write(("#!/bin/sh\nbin=; cue=; img=; toc=\n"
             "for a in \"$@\"; do case \"$a\" in bin=*) bin=\"${a#bin=}\";; "
             "cue=*) cue=\"${a#cue=}\";; img_base=*) img=\"${a#img_base=}\"; "
             "toc=\"$img.toc\";; esac; done\necho 'building the image'\n" +
             script)
                .toUtf8());
  }
  // The owner execute bit is added so the shell can run the script.
  QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner));
  const QByteArray path = qgetenv("PATH");
  // The tools folder goes first on PATH so this script is found before any installed vcdxbuild;
  // the old PATH is put back after the run.
  qputenv("PATH", QFile::encodeName(dir.filePath("tools")) + ':' + path);
  const QString xml = dir.filePath("disc.xml");
  // An empty description file is created; the temporary QFile closes at the end of the statement.
  QFile(xml).open(QIODevice::WriteOnly);

  auto& param = run.param;
  param->XmlFile = xml;
  param->OutputBase = dir.filePath("disc");
  // Any type other than toc builds a cue image.
  param->ImageType = type == "toc" ? CdImageType::Toc : CdImageType::Cue;
  TCommandsManager manager;
  // The command is created with new and handed to the manager, and it shares param with the test.
  manager.Add(new TCommandVcdXBuild(nullptr, param, TCommandVcdXBuild::AuthoringOptions({}, {})));
  bool done = false;
  bool& ok = run.ok;
  TRunOptions options;
  options.RunName = "Build";
  // Sets done and copies the success flag into run.ok through the captured references.
  options.OnAllDone = [&](TCommandsManager*, bool succeeded) {
    done = true;
    ok = succeeded;
  };
  manager.Run(std::move(options));
  // Waits up to 30 seconds while turning the event loop, so the process and its signals are
  // handled.
  QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
  qputenv("PATH", path);
}

}  // namespace

class TestBuildFilter : public QObject {
  Q_OBJECT

 private slots:
  void chaptersOnOneEntryPoint() {
    TReplay r;
    r.FeedFile(TestDataPath("vcdimager/entry_clash.build.out"));
    // The recorded output has chapters merged on one entry point; the warning shows once and the
    // status keeps a single info line.
    QVERIFY(r.Param().ChaptersMerged);
    QCOMPARE(CountContaining(r.logged, "Attention: several chapters at the same entry point"), 1);
    QCOMPARE(r.Status().Infos, QStringList{"VideoCD, 1122 sectors [00:14:72]"});
  }

  void sameTimeDifferentIdsIsNoClash() {
    TReplay r;
    r.Feed(
        {R"(<log level="debug">requested entry point (id=Chapter-0001-02) at 2.000000, closest possible entry point at 1.810911</log>)",
         R"(<log level="debug">requested entry point (id=Chapter-0002-02) at 2.000000, closest possible entry point at 1.810911</log>)",
         "<log level=\"information\">next</log>"});
    // Two different ids landing on the same closest entry point set no ChaptersMerged and log no
    // warning.
    QVERIFY(!r.Param().ChaptersMerged);
    QCOMPARE(CountContaining(r.logged, "Attention"), 0);
  }

  void repeatedNotesShownOncePerTrack() {
    TReplay r;
    // Verbose logging is on, so only the filter's own de-duplication keeps the count at one.
    r.Param().LogVerbose = true;
    r.FeedFile(TestDataPath("vcdimager/svcd10_mpegav.build.out"));
    // Repeated 15 times while one track is written: shown once.
    QCOMPARE(CountContaining(r.logged, "non-MPEG1 audio stream header seen"), 1);
    // The OGT line is dropped entirely, even in verbose mode.
    QCOMPARE(CountContaining(r.logged, "OGT streams available: 0 0 0 0"), 0);
    QVERIFY(r.Status().Errors.isEmpty());
  }

  void iecWarningOnce() {
    TReplay r;
    const QString iec =
        R"(<log level="warning">tag 0x07 not allowed for IEC62107 compliant SVCDs</log>)";
    r.Feed({iec, iec, iec});
    QCOMPARE(CountContaining(r.logged, "IEC62107"), 1);
    // A new track line resets the once-only memory, so the same warning shows again: two in all.
    r.Feed({R"(<log level="information">writing track 3, MPEG2</log>)", iec});
    QCOMPARE(CountContaining(r.logged, "IEC62107"), 2);
  }

  void fatalMessages_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("firstError");
    QTest::newRow("image too big")
        << R"(<log level="error">image too big (543270 sectors > 449850 sectors)</log>)"
        << "image too big (543270 sectors > 449850 sectors)";
    // A warning about a RIFF header still fails the build, and the error is rewritten into a plain
    // explanation.
    QTest::newRow("renamed CD-XA file")
        << R"(<log level="warning">...this looks like a RIFF header but a plain multiplexed program stream was required.</log>)"
        << "Invalid MPEG file, seems to be a \".dat\" file renamed to \".mpg\".";
    // A bare **ERROR line fails the build, and its first recorded error is an empty string.
    QTest::newRow("too many ISO entries") << "**ERROR: directory section to big for a single sector"
                                          << "";
  }
  void fatalMessages() {
    QFETCH(QString, line);
    QFETCH(QString, firstError);
    TReplay r;
    r.Feed({line});
    // Failed is set by the line alone, without any exit code.
    QVERIFY(r.Failed);
    QVERIFY(!r.Status().Errors.isEmpty());
    QCOMPARE(r.Status().Errors.first(), firstError);
  }

  void cuePostProcessing_data() {
    QTest::addColumn<QString>("bin");  // as the builder writes it
    QTest::addColumn<bool>("simple");
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QString>("expected");
    const QString head = "FILE \"%1\" BINARY\n";
    const QString bin = "/data/out/my disc.bin";
    // simple drops the FLAGS lines and INDEX 02 and keeps the full FILE path.
    QTest::newRow("simple cue, full path")
        << bin << true << false
        << head.arg("/data/out/my disc.bin") +
               "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n"
               "    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n";
    const QString detailed =
        "  TRACK 01 MODE2/2352\n    FLAGS DCP\n    INDEX 01 00:00:00\n"
        "  TRACK 02 MODE2/2352\n    FLAGS DCP\n    INDEX 00 00:04:00\n"
        "    INDEX 01 00:06:00\n    INDEX 02 00:08:20\n";
    // bare keeps every line and cuts the FILE name down to its last path part.
    QTest::newRow("detailed cue, bare name")
        << bin << false << true << head.arg("my disc.bin") + detailed;
    // The name runs to the line's last quote.
    QTest::newRow("bare name with quotes") << "/data/\"x\"/my \"best\" disc.bin" << false << true
                                           << head.arg("my \"best\" disc.bin") + detailed;
  }
  void cuePostProcessing() {
    QFETCH(QString, bin);
    QFETCH(bool, simple);
    QFETCH(bool, bare);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString cue = dir.filePath("disc.cue");
    QFile f(cue);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The written sheet always has the full detail; only the two flags change the result.
    f.write("FILE \"" + bin.toUtf8() +
            "\" BINARY\n  TRACK 01 MODE2/2352\n    FLAGS DCP\n"
            "    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n    FLAGS DCP\n    INDEX 00 00:04:00\n"
            "    INDEX 01 00:06:00\n    INDEX 02 00:08:20\n");
    f.close();
    QVERIFY(TCommandVcdXBuild::PostProcessCue(cue, simple, bare));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), expected);
    // Post-processing leaves no backup or temporary file beside the sheet.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"disc.cue"});
  }

  // The data files of a table of contents are found by the literal names its DATAFILE lines
  // give, in the folder of the base: look-alikes (another disc's, the user's, a pattern in
  // the base) and names elsewhere are neither listed nor deleted.
  void tocDataFilesAreLiteral_data() {
    QTest::addColumn<QString>("base");
    // Bases holding [ ] or * would match other files if their names were read as patterns.
    QTest::newRow("plain") << "holiday";
    QTest::newRow("brackets") << "disc[1]";
    QTest::newRow("star") << "a*";
    // vcdxbuild writes the quotes of the name as they are.
    QTest::newRow("quotes") << "my \"best\" disc";
  }
  void tocDataFilesAreLiteral() {
    QFETCH(QString, base);
    QTemporaryDir dir;
    const auto touch = [&](const QString& name) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("x");
    };
    QFile toc(dir.filePath(base + ".toc"));
    QVERIFY(toc.open(QIODevice::WriteOnly));
    // The toc lists a relative name, a name under sub/, an absolute path inside the folder, an
    // absolute path outside it and a name not built from the base.
    toc.write(("CD_ROM_XA\n\nTRACK MODE2_RAW\n COPY\n DATAFILE \"" + base +
               "_01.img\"\n\nTRACK MODE2_RAW\n DATAFILE \"sub/" + base +
               "_02_pregap.img\"\n START\n DATAFILE \"" + dir.filePath(base + "_02.img") +
               "\"\n DATAFILE \"/etc/passwd\"\n DATAFILE \"notes.img\"\n")
                  .toUtf8());
    toc.close();
    // The sub/ entry is expected as the file of that name in the base's own folder; ab_01.img and
    // disc1_01.img would match the star and bracket bases only as patterns.
    const QStringList own{base + "_01.img", base + "_02_pregap.img", base + "_02.img"};
    const QStringList others{base + "_2_01.img",  base + "_notes.txt", "holiday_2_01.img",
                             "holiday_notes.img", "disc1_01.img",      "notes.img",
                             "ab_01.img"};
    for (const QString& f : own + others) touch(f);
    QStringList expected{dir.filePath(base + ".toc")};
    for (const QString& f : own) expected << dir.filePath(f);
    // The list starts with the toc, then gives the data files in DATAFILE order.
    QCOMPARE(TCommandVcdXBuild::ImageFiles(dir.filePath(base), CdImageType::Toc), expected);

    TCommandVcdXBuild::DeleteImage(dir.filePath(base), CdImageType::Toc);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList kept = others;
    // For base holiday, base + "_2_01.img" and "holiday_2_01.img" are the same name, so the
    // duplicate is removed before the comparison.
    kept.removeDuplicates();
    kept.sort();
    QCOMPARE(left, kept);
    // The absolute path outside the folder is neither listed nor deleted.
    QVERIFY(QFileInfo::exists("/etc/passwd"));
  }

  // cdrdao reads a quote in a DATAFILE name only as \": the table of contents is rewritten so,
  // and its data files are still found by their names.
  void tocQuotesEscaped() {
    QTemporaryDir dir;
    // The base holds an apostrophe and double quotes.
    const QString base = dir.filePath("it's \"the\" disc");
    QFile toc(base + ".toc");
    QVERIFY(toc.open(QIODevice::WriteOnly));
    toc.write(
        "CD_ROM_XA\n\nTRACK MODE2_RAW\n DATAFILE \"it's \"the\" disc_01.img\"\n"
        "\nTRACK MODE2_RAW\n DATAFILE \"it's \"the\" disc_02_pregap.img\"\n START\n"
        " DATAFILE \"it's \"the\" disc_02.img\"\n");
    toc.close();
    const QStringList images = TCommandVcdXBuild::ImageFiles(base, CdImageType::Toc);
    // The toc and its three data files make four names, already found before escaping.
    QCOMPARE(images.size(), 4);
    QVERIFY(TCommandVcdXBuild::EscapeTocQuotes(base + ".toc"));
    QVERIFY(toc.open(QIODevice::ReadOnly));
    QCOMPARE(toc.readAll(),
             QByteArray("CD_ROM_XA\n\nTRACK MODE2_RAW\n DATAFILE \"it's \\\"the\\\" disc_01.img\"\n"
                        "\nTRACK MODE2_RAW\n DATAFILE \"it's \\\"the\\\" disc_02_pregap.img\"\n"
                        " START\n DATAFILE \"it's \\\"the\\\" disc_02.img\"\n"));
    toc.close();
    // After escaping, the \" form is read back to the same names.
    QCOMPARE(TCommandVcdXBuild::ImageFiles(base, CdImageType::Toc), images);
  }

  // An exit code that says success is not enough: the image files must be there, the bin of
  // the size the builder reported. A stand-in vcdxbuild on the search path plays each case.
  void successNeedsTheImage_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("script");  // after the argument parsing
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("says");
    const QString report = QStringLiteral(
        "echo '<log level=\"information\">finished ok, image created with 10 sectors "
        "[00:00:10]</log>'\n");
    // Exit 0 with nothing written fails.
    QTest::newRow("nothing written, exit 0") << "cue"
                                             << "echo 'all is well'\nexit 0\n"
                                             << false << "was not written";
    // The success line in the output does not outweigh exit code 2.
    QTest::newRow("finished ok reported, exit 2, nothing written") << "cue" << report + "exit 2\n"
                                                                   << false << "was not written";
    // head writes 100 bytes, while the reported 10 sectors are 23,520 bytes (2352 each), so the
    // bin is too short.
    QTest::newRow("bin shorter than reported")
        << "cue"
        << "head -c 100 /dev/zero > \"$bin\"; echo x > \"$cue\"\n" + report + "exit 0\n"
        << false << "reported an image of 10 sectors (23520 bytes)";
    QTest::newRow("bin as reported")
        << "cue"
        << "head -c 23520 /dev/zero > \"$bin\"; echo x > \"$cue\"\n" + report + "exit 0\n"
        << true << "";
    // The toc names ${img}_01.img, which is never written.
    QTest::newRow("toc without its data file")
        << "toc"
        << "printf 'TRACK MODE2_RAW\\n DATAFILE \"%s_01.img\"\\n' \"$img\" > \"$toc\"\n" + report +
               "exit 0\n"
        << false << "_01.img\" was not written";
    QTest::newRow("toc and its data file")
        << "toc"
        << "printf 'TRACK MODE2_RAW\\n DATAFILE \"%s_01.img\"\\n' \"$img\" > \"$toc\"\n"
           "head -c 23520 /dev/zero > \"${img}_01.img\"\n" +
               report + "exit 0\n"
        << true << "";
  }
  void successNeedsTheImage() {
    QFETCH(QString, type);
    QFETCH(QString, script);
    QFETCH(bool, succeeds);
    QFETCH(QString, says);
    TStandInBuild run;
    TScriptedUserInterface ui;
    RunStandIn(run, type, script);
    const bool ok = run.ok;
    const auto& param = run.param;
    QTemporaryDir& dir = run.dir;
    QCOMPARE(ok, succeeds);
    // A message is recorded for success too, so Requests is not empty either way.
    QVERIFY(!ui.Requests.isEmpty());
    const QString text = ui.Requests.last().Text;
    if (succeeds) {
      QVERIFY(!param->WrittenFiles.isEmpty());
    } else {
      QCOMPARE(ui.Requests.last().Kind, TMsgKind::Error);
      QVERIFY2(text.contains(says), qPrintable(text));
      // The tool's own last lines come with the reason.
      QVERIFY2(text.contains("building the image"), qPrintable(text));
      // After a failure, no image file of the disc is left in the folder.
      QCOMPARE(
          QDir(dir.path()).entryList({"disc.bin", "disc.cue", "disc.toc", "disc_*"}, QDir::Files),
          QStringList{});
    }
  }

  // The image of a name that already holds one is built beside it: a build that fails (or
  // exits 0 without its image) leaves the previous image as it was, and only a complete one
  // replaces it, its table of contents naming the data files where they are.
  void existingImageKeptUntilComplete_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("succeeds");
    const QString report = QStringLiteral(
        "echo '<log level=\"information\">finished ok, image created with 10 sectors "
        "[00:00:10]</log>'\n");
    // The failing builder writes part of the bin before it stops.
    QTest::newRow("cue, builder fails half way")
        << "cue"
        << "head -c 5000 /dev/zero > \"$bin\"; echo '**ERROR: disk full'; exit 1\n"
        << false;
    // A bin without its cue sheet counts as incomplete.
    QTest::newRow("cue, exit 0 without a cue sheet")
        << "cue"
        << "head -c 23520 /dev/zero > \"$bin\"\n" + report + "exit 0\n"
        << false;
    QTest::newRow("cue, complete")
        << "cue"
        << "head -c 23520 /dev/zero > \"$bin\"; printf 'FILE \"%s\" BINARY\\n' \"$bin\" > "
           "\"$cue\"\n" +
               report + "exit 0\n"
        << true;
    QTest::newRow("toc, complete")
        << "toc"
        << "printf 'TRACK MODE2_RAW\\n DATAFILE \"%s_01.img\"\\n' \"$img\" > \"$toc\"\n"
           "head -c 23520 /dev/zero > \"${img}_01.img\"\n" +
               report + "exit 0\n"
        << true;
  }
  void existingImageKeptUntilComplete() {
    QFETCH(QString, type);
    QFETCH(QString, script);
    QFETCH(bool, succeeds);
    TStandInBuild run;
    TScriptedUserInterface ui;
    const QStringList names = type == "toc" ? QStringList{"disc.toc", "disc_01.img"}
                                            : QStringList{"disc.bin", "disc.cue"};
    for (const QString& name : names) {
      QFile f(run.dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Each existing file holds its own marker text, so any replacement shows.
      f.write("precious " + name.toUtf8());
    }
    RunStandIn(run, type, script);
    QCOMPARE(run.ok, succeeds);
    for (const QString& name : names) {
      QFile f(run.dir.filePath(name));
      QVERIFY(f.open(QIODevice::ReadOnly));
      // The marker stays exactly when the build failed.
      QCOMPARE(f.readAll() == "precious " + name.toUtf8(), !succeeds);
    }
    // Nothing of the run is left beside the image.
    QCOMPARE(QDir(run.dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .filter(".corvida"),
             QStringList{});
    if (!succeeds) return;
    const QString sheet = run.dir.filePath(type == "toc" ? "disc.toc" : "disc.cue");
    QFile f(sheet);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The bare name of the bin in the cue sheet; the data file's place in the toc.
    QVERIFY2(text.contains(type == "toc" ? "\"" + run.dir.filePath("disc_01.img") + "\""
                                         : QString("FILE \"disc.bin\"")),
             qPrintable(text));
  }

  // The watchdog: a builder silent for longer than its limit is stopped and the run fails
  // naming it; one that keeps writing lines is left to finish however long it takes.
  void silentBuilderIsTakenAsHung_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("succeeds");
    // The image is written in a staging folder that goes with the builder: the pid is noted in
    // the folder the builder runs in.
    QTest::newRow("silent") << "echo $$ > disc.bin.pid\nexec sleep 60\n" << false;
    QTest::newRow("slow but talking")
        << "for i in 1 2 3 4 5 6; do sleep 0.4; echo \"<progress operation=\\\"write\\\" "
           "position=\\\"$i\\\" size=\\\"6\\\"/>\"; done\n"
           "head -c 23520 /dev/zero > \"$bin\"; echo x > \"$cue\"\nexit 0\n"
        << true;
  }
  void silentBuilderIsTakenAsHung() {
    QFETCH(QString, script);
    QFETCH(bool, succeeds);
    // The limit is static: it is saved, lowered to one second for this run and restored right
    // after.
    const int limit = TCommandVcdXBuild::DefaultHangSeconds;
    TCommandVcdXBuild::DefaultHangSeconds = 1;
    TStandInBuild run;
    TScriptedUserInterface ui;
    QElapsedTimer timer;
    timer.start();
    RunStandIn(run, "cue", script);
    TCommandVcdXBuild::DefaultHangSeconds = limit;
    QCOMPARE(run.ok, succeeds);
    if (succeeds) return;
    // The builder was stopped long before the script's 60-second sleep would have ended.
    QVERIFY(timer.elapsed() < 20000);
    QVERIFY(!ui.Requests.isEmpty());
    const QString text = ui.Requests.last().Text;
    QVERIFY2(text.contains("\"vcdxbuild\" gave no sign of life"), qPrintable(text));
    QVERIFY2(text.contains("for 1 seconds"), qPrintable(text));
    QFile pidFile(run.dir.filePath("disc.bin.pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QByteArray pid = pidFile.readAll().trimmed();
    // The process counts as gone when /proc has no entry for it, or when its state, the field
    // after the closing parenthesis and a space, is Z (a zombie).
    const auto gone = [&pid] {
      QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
      if (!stat.open(QIODevice::ReadOnly)) return true;
      const QByteArray state = stat.readAll();
      // lastIndexOf is used because the command name inside the parentheses may itself contain
      // ')'.
      const qsizetype close = state.lastIndexOf(')');
      return close < 0 || state.mid(close + 2, 1) == "Z";
    };
    // Polled for up to 10 seconds, since the stop may reach the process after the run has
    // reported.
    QTRY_VERIFY_WITH_TIMEOUT(gone(), 10000);
  }
};

// Runs without a GUI application; the .moc include provides the meta-object code for the slots
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBuildFilter)
#include "tst_buildfilter.moc"
