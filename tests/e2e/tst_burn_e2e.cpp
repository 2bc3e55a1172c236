// corvida-cli's disc commands on the emulated writer (the real cdrdao against tests/tools'
// SG_IO emulation): every medium state and failure, what each command prints and returns,
// and the sectors a burn leaves on the disc.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "EmulatedWriter.h"
#include "TestSupport.h"

namespace {

// Code stays −1 when the process did not start in time, did not finish in time, or ended by a
// crash; the texts are then empty, except after a crash.
struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

}  // namespace

// Runs the built corvida-cli as a child process, using each TEmulatedWriter's environment.
// initTestCase builds one image in m_dir/img, and every test works on it or on copies.
// m_cueSectors and m_tocSectors hold what a correct burn of the CUE and TOC forms must leave on
// the emulated disc, so burns are checked byte for byte.
class TstBurnE2e : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  // Computed once from the built image, then compared with writer.Written() after each burn.
  QByteArray m_cueSectors;
  QByteArray m_tocSectors;

  QString Images() const { return m_dir.filePath(QStringLiteral("img")); }

  // By default the CLI runs inside the image folder, so relative names such as "vcd.cue" resolve
  // there. Closing stdin means any question the CLI asks reads end of input, which the "next disc
  // refused" row relies on. The wait allows 30 s to start and 300 s to finish.
  TRun Cli(TEmulatedWriter& writer, const QStringList& args, const QString& workDir = {}) {
    TRun run;
    QProcess p;
    p.setProcessEnvironment(writer.Environment());
    p.setWorkingDirectory(workDir.isEmpty() ? Images() : workDir);
    p.start(QStringLiteral(CORVIDA_CLI_PATH), args);
    p.closeWriteChannel();
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) return run;
    // A crash counts as −1 so that it can never match an expected exit code.
    run.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.Out = QString::fromUtf8(p.readAllStandardOutput());
    run.Err = QString::fromUtf8(p.readAllStandardError());
    return run;
  }

 private slots:
  // Builds the shared image from the PAL test clip. It then writes two broken TOC files: "bad.toc"
  // has an unknown track mode, for the syntax error row, and "missing.toc" names a data file that
  // is never made. "missing" is flushed and closed when it goes out of scope at the end of the
  // function.
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir().mkpath(Images());
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd.mpg")),
                        Images() + QStringLiteral("/clip.mpg")));
    // An empty string means the image was made. Otherwise the message goes into the failure
    // report.
    const QString error = MakeVcdImage(Images(), {QStringLiteral("clip.mpg")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile bin(Images() + QStringLiteral("/vcd.bin"));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    m_cueSectors = ExpectedSectors(bin.readAll());
    // The TOC image's bytes come from TocImageBytes rather than from one .bin file, so the two
    // expectations are built separately.
    m_tocSectors = ExpectedSectors(TocImageBytes(Images() + QStringLiteral("/vcdimg.toc")));
    QFile bad(Images() + QStringLiteral("/bad.toc"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("CD_ROM_XA\nTRACK BOGUS\n");
    bad.close();
    QFile missing(Images() + QStringLiteral("/missing.toc"));
    QVERIFY(missing.open(QIODevice::WriteOnly));
    missing.write("CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"nothere.img\"\n");
  }

  // written: "cue", "toc", "cue2" (two copies), "" (nothing), "-" (not checked).
  void scenarios_data() {
    // Columns: the starting disc state, environment switches as NAME=VALUE, the CLI arguments, the
    // exit code, phrases that must appear in stdout and stderr together, which sectors must be
    // written (see above), and the disc state afterwards, where "-" means it is not checked.
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("discAfter");
    const QStringList dev = {QStringLiteral("--device"), TEmulatedWriter::Device()};
    // Makes an argument list from words and appends "--device <emulated node>". Passing false
    // leaves the device out, so the CLI has to find the drive by scanning, and such rows are
    // skipped where scanning is unavailable.
    const auto a = [&](std::initializer_list<const char*> words, bool withDevice = true) {
      QStringList list;
      for (const char* w : words) list << QString::fromLatin1(w);
      if (withDevice) list += dev;
      return list;
    };
    QTest::newRow("scan") << "cdr-empty" << QStringList() << a({"devices"}, false) << 0
                          << QStringList{"/dev/fakecd: FAKEVEND, FAKE CD-RW 48X , 1.00"} << ""
                          << "cdr-empty";
    // With FAKESG_SYSFS=0 the device scan has no device list to read, so "devices" fails with code
    // 1.
    QTest::newRow("scan without sysfs")
        << "cdr-empty" << QStringList{"FAKESG_SYSFS=0"} << a({"devices"}, false) << 1
        << QStringList{"cannot read the system's device list"} << ""
        << "cdr-empty";
    QTest::newRow("disc info, empty CD-R") << "cdr-empty" << QStringList() << a({"disc-info"}) << 0
                                           << QStringList{"rewritable: no", "empty: yes"} << ""
                                           << "cdr-empty";
    QTest::newRow("disc info, written CD-RW")
        << "cdrw-written" << QStringList() << a({"disc-info"}) << 0
        << QStringList{"rewritable: yes", "empty: no"} << ""
        << "cdrw-written";
    QTest::newRow("disc info, scanned drive")
        << "cdrw-empty" << QStringList() << a({"disc-info"}, false) << 0
        << QStringList{"rewritable: yes", "empty: yes"} << ""
        << "cdrw-empty";
    QTest::newRow("disc info, no disc") << "none" << QStringList() << a({"disc-info"}) << 1
                                        << QStringList{"Unit not ready, giving up"} << ""
                                        << "none";
    // A CUE burn must leave exactly m_cueSectors and turn the blank CD-R into cdr-written.
    QTest::newRow("burn cue") << "cdr-empty" << QStringList() << a({"burn", "vcd.cue"}) << 0
                              << QStringList{"Writing finished successfully."} << "cue"
                              << "cdr-written";
    QTest::newRow("burn toc") << "cdr-empty" << QStringList()
                              << a({"burn", "vcdimg.toc", "--speed", "8", "--eject"}) << 0
                              << QStringList{"Writing finished successfully."} << "toc"
                              << "cdr-written";
    // A simulation writes no sectors and leaves the disc empty.
    QTest::newRow("simulate") << "cdr-empty" << QStringList()
                              << a({"burn", "vcd.cue", "--simulate"}) << 0
                              << QStringList{"Simulation finished successfully."} << ""
                              << "cdr-empty";
    // A simulation alone asks no disc information first: cdrdao tells the written disc.
    QTest::newRow("simulate on a written CD-R")
        << "cdr-written" << QStringList() << a({"burn", "vcd.cue", "--simulate"}) << 1
        << QStringList{"not empty"} << ""
        << "cdr-written";
    // Two copies with --yes: Written() holds two full copies one after the other, and the final
    // state is cdr-empty.
    QTest::newRow("two copies") << "cdr-empty" << QStringList{"FAKESG_SWAP_ON_EJECT=1"}
                                << a({"burn", "vcd.cue", "--copies", "2", "--yes"}) << 0
                                << QStringList{"Please, insert the next CD and then answer \"y\""}
                                << "cue2"
                                << "cdr-empty";
    // Without --yes, and with stdin closed, the CLI cannot confirm the next disc. One copy is
    // written, the run exits 1, and the message gives the count "1 of 2".
    QTest::newRow("two copies, next disc refused")
        << "cdr-empty" << QStringList{"FAKESG_SWAP_ON_EJECT=1"}
        << a({"burn", "vcd.cue", "--copies", "2"}) << 1
        << QStringList{"Please, insert the next CD",
                       "1 of 2 copies written: the next disc was not confirmed (no terminal to "
                       "ask; use --yes)"}
        << "cue"
        << "cdr-empty";
    QTest::newRow("written CD-R") << "cdr-written" << QStringList() << a({"burn", "vcd.cue"}) << 1
                                  << QStringList{"An empty disk is required"} << ""
                                  << "cdr-written";
    // With --yes a written CD-RW is blanked and then written; it ends as cdrw-written again,
    // holding the TOC image.
    QTest::newRow("written CD-RW, blanked first")
        << "cdrw-written" << QStringList() << a({"burn", "vcdimg.toc", "--yes"}) << 0
        << QStringList{"Disc blanked", "Writing finished successfully."} << "toc"
        << "cdrw-written";
    // Without --yes the erase question is printed, gets no answer, and nothing is written.
    QTest::newRow("written CD-RW, blank refused")
        << "cdrw-written" << QStringList() << a({"burn", "vcdimg.toc"}) << 1
        << QStringList{"Do you really want to erase the CD ?"} << ""
        << "cdrw-written";
    // When the capacity reads as 0 the burn is refused and the message points to the overburn
    // setting; --overburn in the next row makes the same burn succeed.
    QTest::newRow("zero capacity")
        << "cdr-empty" << QStringList{"FAKESG_CAPACITY=0"} << a({"burn", "vcd.cue"}) << 1
        << QStringList{"Unable to determine the capacity", "\"Allow Overburn\""} << ""
        << "cdr-empty";
    QTest::newRow("zero capacity, overburn")
        << "cdr-empty" << QStringList{"FAKESG_CAPACITY=0"} << a({"burn", "vcd.cue", "--overburn"})
        << 0 << QStringList{"Writing finished successfully."} << "cue"
        << "cdr-written";
    QTest::newRow("cue refused") << "cdr-empty" << QStringList{"FAKESG_FAIL_CUE=1"}
                                 << a({"burn", "vcd.cue"}) << 1 << QStringList{"CDRDAO TOC"} << ""
                                 << "cdr-empty";
    QTest::newRow("no driver") << "cdr-empty" << QStringList{"FAKESG_NOMMC=1"} << a({"disc-info"})
                               << 1
                               << QStringList{"No driver found for", "to set a driver manually"}
                               << ""
                               << "cdr-empty";
    QTest::newRow("permission denied")
        << "cdr-empty" << QStringList{"FAKESG_DENY=1"} << a({"burn", "vcd.cue"}) << 1
        << QStringList{"Permission denied", "join the group"} << ""
        << "cdr-empty";
    QTest::newRow("bad toc") << "cdr-empty" << QStringList() << a({"burn", "bad.toc"}) << 1
                             << QStringList{"syntax error"} << ""
                             << "cdr-empty";
    QTest::newRow("missing data file")
        << "cdr-empty" << QStringList() << a({"burn", "missing.toc"}) << 1
        << QStringList{"nothere.img\" that the image names does not exist"} << ""
        << "cdr-empty";
    // Neither the sectors nor the final disc state are checked here, since the write stops
    // partway; only the exit code and the message are checked.
    QTest::newRow("drive gone while writing")
        << "cdr-empty" << QStringList{"FAKESG_GONE_AFTER=5"} << a({"burn", "vcd.cue"}) << 1
        << QStringList{"The write stopped before its end"} << "-"
        << "-";
    QTest::newRow("quick blank") << "cdrw-written" << QStringList()
                                 << a({"blank", "--quick", "--yes"}) << 0
                                 << QStringList{"Disc blanked"} << ""
                                 << "cdrw-empty";
    QTest::newRow("full blank") << "cdrw-written" << QStringList() << a({"blank", "--yes"}) << 0
                                << QStringList{"Disc blanked"} << ""
                                << "cdrw-empty";
    // Blanking needs a CD-RW, so a written CD-R is refused and left unchanged.
    QTest::newRow("blank of a CD-R") << "cdr-written" << QStringList() << a({"blank", "--yes"}) << 1
                                     << QStringList{"A CD-RW is required"} << ""
                                     << "cdr-written";
    QTest::newRow("unlock") << "cdr-empty" << QStringList() << a({"unlock"}) << 0
                            << QStringList{"Drive unlocked"} << ""
                            << "cdr-empty";
  }

  void scenarios() {
    QFETCH(QString, disc);
    QFETCH(QStringList, switches);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QStringList, said);
    QFETCH(QString, written);
    QFETCH(QString, discAfter);
    // Rows without --device rely on a scan. They are skipped, with the reason given, when the
    // emulated writer cannot be found by scanning.
    if (!args.contains(QStringLiteral("--device")) &&
        !TEmulatedWriter::ScanUnavailableReason().isEmpty())
      QSKIP(qPrintable(TEmulatedWriter::ScanUnavailableReason()));
    TEmulatedWriter writer;
    writer.SetDisc(disc);
    for (const QString& s : switches)
      writer.Switches.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
    // A list of the image folder's files taken before the run. The comparison at the end requires
    // exactly the same names afterwards: none removed and none added.
    const QStringList before = QDir(Images()).entryList(QDir::Files);
    // --log is added to every row. Each expected phrase is searched in stdout and stderr together,
    // and the full text is printed when a check fails.
    const TRun run = Cli(writer, args + QStringList{QStringLiteral("--log")});
    const QString all = run.Out + run.Err;
    QVERIFY2(run.Code == code, qPrintable(QStringLiteral("exit code %1\n").arg(run.Code) + all));
    for (const QString& s : said)
      QVERIFY2(all.contains(s), qPrintable(s + QStringLiteral("\n---\n") + all));
    if (written == QLatin1String("cue")) QVERIFY(writer.Written() == m_cueSectors);
    if (written == QLatin1String("toc")) QVERIFY(writer.Written() == m_tocSectors);
    if (written == QLatin1String("cue2")) QVERIFY(writer.Written() == m_cueSectors + m_cueSectors);
    // For rows that expect nothing written, any byte reaching the disc is a failure.
    if (written.isEmpty()) QCOMPARE(writer.Written().size(), 0);
    if (discAfter != QLatin1String("-")) QCOMPARE(writer.Disc(), discAfter);
    // A burn never blanks a CD-R, and its log does not say it does.
    if (disc.startsWith(QLatin1String("cdr-")) && args.first() == QLatin1String("burn"))
      QVERIFY2(!all.contains(QStringLiteral("Blanking the CDRW")), qPrintable(all));
    // A burn never deletes the image it was given, whatever happened.
    QCOMPARE(QDir(Images()).entryList(QDir::Files), before);
  }

  // The disc commands burn, blank and read with the window's writer and reader settings (the
  // same Corvida.ini); what the command line gives wins. The cdrdao run checked is the last.
  void windowSettings_data() {
    // Each row gives the settings lines written under [Corvida], the CLI arguments, the disc, and
    // the cdrdao command line expected as the last run the writer records.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("run");
    const QString node = TEmulatedWriter::Device();
    const QString line = QStringLiteral("/dev/fakecd: FAKEVEND, FAKE CD-RW 48X , 1.00");
    // CdWriterSelected holds the scan's device line encoded in Base64, as the settings file stores
    // the chosen drive.
    const QString selected = QString::fromLatin1(line.toUtf8().toBase64());
    // Traced from the expectation: CdWriterSpeed=8x gives --speed 8, CdWriterBuffer=64 gives
    // --buffers 64, and DisableBurnProof=1 gives --buffer-under-run-protection 0. --reload appears
    // without DisableReload, and --eject is absent with CdWriterEject=0.
    QTest::newRow("burn, scanned drive")
        << "CdWriterSpeed=8x\nCdWriterBuffer=64\nDisableBurnProof=1\nCdWriterEject=0"
        << QStringList{"burn", "vcd.cue"} << "cdr-empty"
        << "write -v 2 --reload --speed 8 --device " + node +
               " -n --driver generic-mmc --buffers 64 --buffer-under-run-protection 0 " + Images() +
               "/vcd.cue";
    // Here the command line's --speed 2 replaces the MAX setting. DisableReload=1 drops --reload,
    // and --eject appears where the first row, with CdWriterEject=0, had none.
    QTest::newRow("burn, the settings' drive given")
        << "CdWriterSpeed=MAX\nCdWriterBuffer=1024\nDisableReload=1\nCdWriterSelected=" + selected
        << QStringList{"burn", "vcd.cue", "--device", node, "--speed", "2"} << "cdr-empty"
        << "write -v 2 --speed 2 --device " + node +
               " -n --driver generic-mmc --buffers 1024 --eject " + Images() + "/vcd.cue";
    // The blank takes its speed, 12, from the settings, and --quick becomes --blank-mode minimal.
    QTest::newRow("blank") << "CdWriterSpeed=12x\nDisableReload=1"
                           << QStringList{"blank", "--yes", "--quick", "--device", node}
                           << "cdrw-written"
                           << "blank -v 2 --device " + node + " --speed 12 --blank-mode minimal";
  }
  void windowSettings() {
    QFETCH(QString, ini);
    QFETCH(QStringList, args);
    QFETCH(QString, disc);
    QFETCH(QString, run);
    if (!args.contains(QStringLiteral("--device")) &&
        !TEmulatedWriter::ScanUnavailableReason().isEmpty())
      QSKIP(qPrintable(TEmulatedWriter::ScanUnavailableReason()));
    // Each row gets its own config folder named after its data tag. XDG_CONFIG_HOME points the CLI
    // there, so it reads Corvida/Corvida.ini from it.
    const QString config = m_dir.filePath(QStringLiteral("config-") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(config + QStringLiteral("/Corvida")));
    QFile file(config + QStringLiteral("/Corvida/Corvida.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Corvida]\n" + ini.toUtf8() + "\n");
    file.close();
    TEmulatedWriter writer;
    writer.SetDisc(disc);
    writer.Switches.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    const TRun result = Cli(writer, args);
    QVERIFY2(result.Code == 0, qPrintable(result.Out + result.Err));
    QVERIFY(!writer.Runs().isEmpty());
    // Only the last recorded cdrdao run is compared, because a command may first run cdrdao for
    // other purposes.
    QCOMPARE(writer.Runs().last(), run);
  }

  // A cdrdao that ends well without doing its work is not taken at its word: each command
  // asks for its own evidence and says which is missing.
  void standInEvidence_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    const QString node = TEmulatedWriter::Device();
    QTest::newRow("disc-info") << QStringList{"disc-info", "--device", node}
                               << "no \"CD-RW\", \"CD-R empty\" line";
    QTest::newRow("simulation") << QStringList{"burn", "img/vcd.cue", "--simulate", "--device",
                                               node}
                                << "without reporting a finished simulation";
    QTest::newRow("burn") << QStringList{"burn", "img/vcd.cue", "--device", node}
                          << "without reporting a finished write";
    QTest::newRow("read-cd, nothing")
        << QStringList{"read-cd", "-o", "none", "--device", node} << "cdrdao ended without writing";
    QTest::newRow("read-cd, short") << QStringList{"read-cd", "-o", "short", "--device", node}
                                    << "holds 1 bytes where its table of contents gives 23520";
  }
  void standInEvidence() {
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    // Tells an empty CD-R when "short" is in the arguments, reads one byte of a ten-block
    // track into the image then; otherwise does nothing at all.
    const QString script = m_dir.filePath(QStringLiteral("lazy-cdrdao"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The loop keeps the argument after --datafile as bin and the last argument as toc. "00:00:10"
    // declares ten blocks of 2352 bytes, 10 × 2352 = 23520, while the bin holds only 1 byte, which
    // is the mismatch the "short" row expects.
    file.write(
        "#!/bin/sh\n"
        "case \"$1\" in disk-info) [ \"$FAKESG_LAZY\" = 1 ] && printf 'CD-RW : no\\nCD-R "
        "empty : yes\\n';; esac\n"
        "[ \"$FAKESG_LAZY\" = 1 ] || exit 0\n"
        "while [ $# -gt 0 ]; do case $1 in --datafile) bin=$2; shift;; esac; toc=$1; "
        "shift; done\n"
        "[ -n \"$bin\" ] || exit 0\n"
        "printf x > \"$bin\"\n"
        "printf 'CD_ROM\\nTRACK MODE2_RAW\\nDATAFILE \"%s\" 00:00:10\\n' \"$bin\" > "
        "\"$toc\"\n");
    file.close();
    // The script must be executable by its owner for the emulated writer to run it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TEmulatedWriter writer;
    writer.Switches.insert(QStringLiteral("FAKESG_CDRDAO"), script);
    // FAKESG_LAZY=1 is set for the "short" read and for the burn. The burn's disc check then
    // reports an empty CD-R, so the burn goes on to its write call, which the script ends
    // silently. The other rows get a script that prints nothing for any call.
    const bool lazyButWriting = QString(QTest::currentDataTag()).contains(QLatin1String("short")) ||
                                args.first() == QLatin1String("burn");
    if (lazyButWriting) writer.Switches.insert(QStringLiteral("FAKESG_LAZY"), QStringLiteral("1"));
    // Running from m_dir makes "img/vcd.cue" reach the shared image, and puts the read outputs
    // "none" and "short" in m_dir, where the loop below looks for them.
    const TRun run = Cli(writer, args + QStringList{QStringLiteral("--log")}, m_dir.path());
    QVERIFY2(run.Code == 1, qPrintable(run.Out + run.Err));
    QVERIFY2(run.Err.contains(said), qPrintable(run.Err));
    // Stdout must not carry the disc summary: with no evidence, no result is printed.
    QVERIFY2(!run.Out.contains(QStringLiteral("rewritable")), qPrintable(run.Out));
    // A read that cannot be vouched for leaves no image behind.
    for (const QString& base : {QStringLiteral("none"), QStringLiteral("short")})
      for (const QString& ext : {QStringLiteral(".bin"), QStringLiteral(".toc")})
        QVERIFY(!QFileInfo::exists(m_dir.filePath(base + ext)));
  }

  // A blank without --quick erases the whole disc: the drive receives BLANK with the type
  // "blank the disc" (0), a quick one the type "minimal" (1).
  void blankType_data() {
    // The expected type is the low three bits of the BLANK command's second byte: 0 for a full
    // blank, 1 for a minimal one.
    QTest::addColumn<bool>("quick");
    QTest::addColumn<int>("type");
    QTest::newRow("full") << false << 0;
    QTest::newRow("quick") << true << 1;
  }
  void blankType() {
    QFETCH(bool, quick);
    QFETCH(int, type);
    TEmulatedWriter writer;
    writer.SetDisc(QStringLiteral("cdrw-written"));
    QStringList args = {QStringLiteral("blank"), QStringLiteral("--yes"),
                        QStringLiteral("--device"), TEmulatedWriter::Device()};
    if (quick) args << QStringLiteral("--quick");
    const TRun run = Cli(writer, args);
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    // Keeps the traced commands that start with opcode a1, BLANK in MMC. The second field is
    // parsed as hex and masked with 7, so "a1 11 …" gives 0x11 & 7 = 1, and the bit above the type
    // does not affect the result.
    const QStringList blanks = writer.Trace().filter(QRegularExpression(QStringLiteral("^a1 ")));
    QCOMPARE(blanks.size(), 1);
    QCOMPARE(blanks.first().section(QLatin1Char(' '), 1, 1).toInt(nullptr, 16) & 7, type);
    QCOMPARE(writer.Disc(), QStringLiteral("cdrw-empty"));
  }

  // On a terminal the progress line is ended before anything else is printed.
  void progressLineEnds() {
    // util-linux script runs the command on a pseudo-terminal. -q keeps it quiet, -e returns the
    // command's exit code, -c gives the command, and /dev/null discards the typescript.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
      QSKIP("script (util-linux) is needed for a terminal");
    TEmulatedWriter writer;
    QProcessEnvironment env = writer.Environment();
    // The CLI's path is passed through the environment so the shell command can quote it as
    // "$CORVIDA_CLI".
    env.insert(QStringLiteral("CORVIDA_CLI"), QStringLiteral(CORVIDA_CLI_PATH));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(Images());
    p.start(QStringLiteral("script"),
            {QStringLiteral("-qec"),
             QStringLiteral("\"$CORVIDA_CLI\" burn vcd.cue --simulate --device ") +
                 TEmulatedWriter::Device(),
             QStringLiteral("/dev/null")});
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    const QString all = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() == 0, qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("%")), qPrintable(all));
    // A digit, '%' and a letter side by side, such as "42%Simulation", would mean the next message
    // was printed on the progress line without ending it first.
    QVERIFY2(!all.contains(QRegularExpression(QStringLiteral("\\d%[A-Za-z]"))), qPrintable(all));
  }

  // SIGINT during the write: cdrdao is not stopped (a stopped write ruins the disc), the
  // terminal hears so at once, and the outcome is the write's.
  void interruptDuringWrite() {
    TEmulatedWriter writer;
    writer.Switches.insert(QStringLiteral("FAKESG_KBPS"), QStringLiteral("400"));
    QProcess p;
    p.setProcessEnvironment(writer.Environment());
    p.setWorkingDirectory(Images());
    p.start(QStringLiteral(CORVIDA_CLI_PATH),
            {QStringLiteral("burn"), QStringLiteral("vcd.cue"), QStringLiteral("--device"),
             TEmulatedWriter::Device()});
    p.closeWriteChannel();
    QVERIFY(p.waitForStarted(30000));
    // Well into the write: past its first progress line.
    QTRY_VERIFY_WITH_TIMEOUT(writer.Written().size() > 1200 * 1024, 60000);
    // The signal is sent to the CLI's own process only.
    QCOMPARE(::kill(static_cast<pid_t>(p.processId()), SIGINT), 0);
    QVERIFY(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Exit code 0, a full copy of m_cueSectors and a written disc together show the write went on
    // to its end after SIGINT.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("the write cannot be interrupted safely; it continues")),
             qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("cancelled")), qPrintable(err));
    QVERIFY(writer.Written() == m_cueSectors);
    QCOMPARE(writer.Disc(), QStringLiteral("cdr-written"));
  }

  // rip --device: the disc in the drive is read into an image beside the description, then
  // taken apart; the MPEG files are those the served image was made of. A disc that is no
  // VideoCD leaves neither a description nor an image behind.
  void ripFromDisc_data() {
    QTest::addColumn<bool>("videoCd");
    QTest::newRow("VideoCD") << true;
    QTest::newRow("not a VideoCD") << false;
  }
  void ripFromDisc() {
    QFETCH(bool, videoCd);
    TEmulatedWriter writer;
    // With ServeImage the emulated disc holds the built image. Otherwise it is a written CD-R that
    // is not a VideoCD.
    if (videoCd)
      writer.ServeImage(Images() + QStringLiteral("/vcd.bin"),
                        Images() + QStringLiteral("/vcd.cue"));
    else
      writer.SetDisc(QStringLiteral("cdr-written"));
    // Each row works in its own folder, named after its data tag, so the empty-folder check for
    // the failing row sees only that row's files.
    const QString folder = m_dir.filePath(QStringLiteral("rip-") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    const TRun run =
        Cli(writer,
            {QStringLiteral("rip"), QStringLiteral("--device"), TEmulatedWriter::Device(),
             QStringLiteral("-o"), QStringLiteral("disc.xml")},
            folder);
    if (!videoCd) {
      QVERIFY2(run.Code == 1, qPrintable(run.Out + run.Err));
      // A failed rip must leave the folder empty: no description, no image, no MPEG.
      QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
      return;
    }
    QVERIFY2(run.Code == 0, qPrintable(run.Out + run.Err));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/disc.xml")));
    // avseq01.mpg, taken from the disc, must equal the source clip byte for byte.
    QFile ripped(folder + QStringLiteral("/avseq01.mpg"));
    QFile source(Images() + QStringLiteral("/clip.mpg"));
    QVERIFY(ripped.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QVERIFY(ripped.readAll() == source.readAll());
    // The image read from the disc is the one served, and is kept.
    QFile read(folder + QStringLiteral("/disc.bin"));
    QFile served(Images() + QStringLiteral("/vcd.bin"));
    QVERIFY(read.open(QIODevice::ReadOnly) && served.open(QIODevice::ReadOnly));
    QVERIFY(read.readAll() == served.readAll());
  }

  // A disc information whose cdrdao hangs is stopped by its watchdog (its setting given for
  // the run), or at once by SIGINT: it only looks at the disc, so it may be interrupted.
  void hungDiscInfo_data() {
    QTest::addColumn<bool>("interrupt");
    QTest::newRow("watchdog") << false;
    QTest::newRow("SIGINT") << true;
  }
  void hungDiscInfo() {
    QFETCH(bool, interrupt);
    const QString script = m_dir.filePath(QStringLiteral("hung-cdrdao"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // exec makes sleep replace the shell, so the process the watchdog or SIGINT stops is the sleep
    // itself.
    file.write("#!/bin/sh\nexec sleep 600\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TEmulatedWriter writer;
    writer.Switches.insert(QStringLiteral("FAKESG_CDRDAO"), script);
    QProcess p;
    p.setProcessEnvironment(writer.Environment());
    p.setWorkingDirectory(Images());
    QElapsedTimer clock;
    clock.start();
    // --set DiscInfoHangSeconds=2 sets a 2 s watchdog for this run only.
    p.start(QStringLiteral(CORVIDA_CLI_PATH),
            {QStringLiteral("disc-info"), QStringLiteral("--device"), TEmulatedWriter::Device(),
             QStringLiteral("--set"), QStringLiteral("DiscInfoHangSeconds=2")});
    p.closeWriteChannel();
    QVERIFY(p.waitForStarted(30000));
    if (interrupt) {
      // SIGINT is sent after 700 ms, well before the 2 s watchdog could fire.
      QTest::qWait(700);
      QCOMPARE(::kill(static_cast<pid_t>(p.processId()), SIGINT), 0);
    }
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // An interrupt must end within 1.9 s, proving it did not wait for the watchdog. A watchdog
    // stop must end within 15 s. Exit code 130 is 128 + SIGINT (2); a watchdog stop exits 1.
    QVERIFY2(clock.elapsed() < (interrupt ? 1900 : 15000), qPrintable(err));
    QCOMPARE(p.exitCode(), interrupt ? 130 : 1);
    if (!interrupt) QVERIFY2(err.contains(QStringLiteral("gave no sign of life")), qPrintable(err));
  }

  // cdrdao 1.2.4 aborts on a 255-byte cue name before it writes anything: the reason is the
  // name, and the disc is unchanged (not "probably unusable").
  void longImageName() {
    const QString folder = m_dir.filePath(QStringLiteral("long"));
    QVERIFY(QDir().mkpath(folder));
    // 251 'a' characters plus ".cue" make a 255-byte file name.
    const QString base = QString(251, QLatin1Char('a'));
    QVERIFY(QFile::copy(Images() + QStringLiteral("/vcd.bin"), folder + "/" + base + ".bin"));
    QFile cue(Images() + QStringLiteral("/vcd.cue"));
    QVERIFY(cue.open(QIODevice::ReadOnly));
    QFile longCue(folder + "/" + base + ".cue");
    QVERIFY(longCue.open(QIODevice::WriteOnly));
    // The copied cue's reference to "vcd.bin" is rewritten to the long bin name beside it.
    longCue.write(cue.readAll().replace("vcd.bin", (base + ".bin").toUtf8()));
    longCue.close();
    TEmulatedWriter writer;
    const TRun run = Cli(writer,
                         {QStringLiteral("burn"), base + ".cue", QStringLiteral("--device"),
                          TEmulatedWriter::Device(), QStringLiteral("--log")},
                         folder);
    QVERIFY2(run.Code == 1, qPrintable(run.Out + run.Err));
    QVERIFY2(run.Err.contains(QStringLiteral("cannot take a name this long (255 bytes)")),
             qPrintable(run.Err));
    QVERIFY2(!run.Err.contains(QStringLiteral("probably unusable")), qPrintable(run.Err));
    // Nothing reached the disc, and it is still an empty CD-R.
    QCOMPARE(writer.Written().size(), 0);
    QCOMPARE(writer.Disc(), QStringLiteral("cdr-empty"));
  }

  // read-cd makes BASE.bin and BASE.toc; an existing file is not replaced.
  void readCd() {
    TEmulatedWriter writer;
    writer.SetDisc(QStringLiteral("cdrw-written"));
    const QString base = m_dir.filePath(QStringLiteral("copy"));
    TRun run = Cli(writer, {QStringLiteral("read-cd"), QStringLiteral("-o"), base,
                            QStringLiteral("--device"), TEmulatedWriter::Device()});
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    // The emulated cdrw-written disc reads as 897 raw sectors: 897 × 2352 = 2,109,744 bytes.
    QCOMPARE(QFileInfo(base + QStringLiteral(".bin")).size(), qint64(897) * 2352);
    QVERIFY(QFileInfo(base + QStringLiteral(".toc")).size() > 0);
    // Stdout lists exactly the two paths made, one per line, bin first.
    QCOMPARE(run.Out, base + QStringLiteral(".bin\n") + base + QStringLiteral(".toc\n"));
    // Reading again to the same base must fail, since both files now exist and --yes is not given.
    run = Cli(writer, {QStringLiteral("read-cd"), QStringLiteral("-o"), base,
                       QStringLiteral("--device"), TEmulatedWriter::Device()});
    QCOMPARE(run.Code, 1);
    // Without a disc the read fails and leaves nothing.
    writer.SetDisc(QStringLiteral("none"));
    const QString other = m_dir.filePath(QStringLiteral("nodisc"));
    run = Cli(writer, {QStringLiteral("read-cd"), QStringLiteral("-o"), other,
                       QStringLiteral("--device"), TEmulatedWriter::Device()});
    QCOMPARE(run.Code, 1);
    QVERIFY(!QFileInfo::exists(other + QStringLiteral(".bin")));
    QVERIFY(!QFileInfo::exists(other + QStringLiteral(".toc")));
  }

  // read-cd's outputs: a name given with the image's extension is the base; files of those
  // names are replaced only with --yes, and only by a complete read, whose table of contents
  // names the data file where it is; a failed read leaves them as they were (cdrdao never
  // sees them, and the clean-up removes only what the read wrote).
  void readCdOutputs_data() {
    // Each row gives the disc, the -o name inside the row's folder, extra arguments, whether
    // mine.bin and mine.toc exist beforehand with the content "precious", and the expected exit
    // code.
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("output");  // -o, below the case's folder
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("existing");  // mine.bin and mine.toc are there before
    QTest::addColumn<int>("code");
    // "mine.bin" is taken as the base "mine", so the outputs are mine.bin and mine.toc, not
    // mine.bin.bin.
    QTest::newRow("name with the extension") << "cdrw-written"
                                             << "mine.bin" << QStringList{} << false << 0;
    QTest::newRow("existing files, no --yes") << "cdrw-written"
                                              << "mine" << QStringList{} << true << 1;
    QTest::newRow("existing files, --yes") << "cdrw-written"
                                           << "mine" << QStringList{"--yes"} << true << 0;
    // With --yes but no disc the read fails, and both existing files must keep "precious".
    QTest::newRow("existing files, --yes, no disc") << "none"
                                                    << "mine" << QStringList{"--yes"} << true << 1;
  }
  void readCdOutputs() {
    QFETCH(QString, disc);
    QFETCH(QString, output);
    QFETCH(QStringList, extra);
    QFETCH(bool, existing);
    QFETCH(int, code);
    // A counter gives each row its own folder, readcd1 to readcd4, so files from one row never
    // affect the next.
    static int cases = 0;
    const QString folder = m_dir.filePath(QStringLiteral("readcd%1").arg(++cases));
    QVERIFY(QDir().mkpath(folder));
    const QString base = folder + QStringLiteral("/mine");
    if (existing) {
      for (const char* ext : {".bin", ".toc"}) {
        QFile f(base + QLatin1String(ext));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
      }
    }
    TEmulatedWriter writer;
    writer.SetDisc(disc);
    const TRun run =
        Cli(writer, QStringList{QStringLiteral("read-cd"), QStringLiteral("-o"),
                                folder + QLatin1Char('/') + output, QStringLiteral("--device"),
                                TEmulatedWriter::Device()} +
                        extra);
    QVERIFY2(run.Code == code, qPrintable(run.Err));
    const auto bytes = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QStringList expected{QStringLiteral("mine.bin"), QStringLiteral("mine.toc")};
    // On success, the table of contents must name the bin by its full encoded path in quotes, so
    // the pair stays usable from any folder.
    if (code == 0) {
      QCOMPARE(run.Out, base + QStringLiteral(".bin\n") + base + QStringLiteral(".toc\n"));
      QCOMPARE(QFileInfo(base + QStringLiteral(".bin")).size(), qint64(897) * 2352);
      QVERIFY(
          bytes(base + QStringLiteral(".toc")).contains("\"" + QFile::encodeName(base) + ".bin\""));
    } else if (existing) {
      QCOMPARE(bytes(base + QStringLiteral(".bin")), QByteArray("precious"));
      QCOMPARE(bytes(base + QStringLiteral(".toc")), QByteArray("precious"));
    } else {
      expected.clear();
    }
    // Hidden entries are listed too, so a temporary or partial file left behind by the read fails
    // the comparison.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expected);
  }

  // The whole chain: a project authored and burned by "author --burn", the disc holding
  // exactly the image that was built (kept afterwards), for a TOC and a CUE image.
  void authorAndBurn_data() {
    QTest::addColumn<QString>("image");
    QTest::newRow("toc") << "toc";
    QTest::newRow("cue") << "cue";
  }
  // A NEW project made from one clip is then authored with --burn in a second run. The disc must
  // hold exactly the image that run built.
  void authorAndBurn() {
    QFETCH(QString, image);
    TEmulatedWriter writer;
    const QString folder = m_dir.filePath(QStringLiteral("author-") + image);
    QDir().mkpath(folder);
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")),
                        folder + QStringLiteral("/a.mpg")));
    // Makes p.cpj, a VCD 2.0 PAL project holding a.mpg, inside the case's folder.
    TRun run = Cli(writer,
                   {QStringLiteral("new"), QStringLiteral("-t"), QStringLiteral("vcd20"),
                    QStringLiteral("-s"), QStringLiteral("pal"), QStringLiteral("-o"),
                    QStringLiteral("p.cpj"), QStringLiteral("a.mpg")},
                   folder);
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    run = Cli(writer,
              {QStringLiteral("author"), QStringLiteral("p.cpj"), QStringLiteral("-o"),
               QStringLiteral("disc"), QStringLiteral("--image"), image, QStringLiteral("--burn"),
               QStringLiteral("--device"), TEmulatedWriter::Device()},
              folder);
    QVERIFY2(run.Code == 0, qPrintable(run.Out + run.Err));
    QByteArray raw;
    // A TOC image's bytes are gathered by TocImageBytes; a CUE image is its single disc.bin.
    if (image == QLatin1String("toc")) {
      raw = TocImageBytes(folder + QStringLiteral("/disc.toc"));
    } else {
      QFile bin(folder + QStringLiteral("/disc.bin"));
      QVERIFY(bin.open(QIODevice::ReadOnly));
      raw = bin.readAll();
    }
    QVERIFY(raw.size() > 0);
    QVERIFY(writer.Written() == ExpectedSectors(raw));
    QCOMPARE(writer.Disc(), QStringLiteral("cdr-written"));
    // The source clip and the description written by author must both still exist after the burn.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/a.mpg")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/disc.xml")));
  }
};

QTEST_MAIN(TstBurnE2e)
#include "tst_burn_e2e.moc"
