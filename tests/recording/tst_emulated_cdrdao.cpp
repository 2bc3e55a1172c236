// The emulated writer of tests/tools, proven with the unmodified cdrdao: every medium state
// and failure the recording code reacts to, with cdrdao's own lines, and the sectors a write
// leaves on the emulated disc.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "EmulatedWriter.h"
#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "recording/CommandsCd.h"

// Every test drives the cdrdao wrapper against the emulated writer. Each test makes its own
// TEmulatedWriter, so no disc state or switch carries over from one test to the next. Only the
// image folder is shared.
class TstEmulatedCdrdao : public QObject {
  Q_OBJECT

  QTemporaryDir m_images;

  struct TRun {
    // Stays -1 when the process did not finish within the minute Run allows, so an expected 0 or 1
    // then fails the comparison instead of passing by accident.
    int ExitCode = -1;
    QString Output;
  };

  // Starts the wrapper with the writer's environment and merges stdout and stderr into one stream,
  // so a check finds cdrdao's line whichever channel printed it. The write channel is closed even
  // when there is no input, so anything cdrdao reads from stdin gets end of file instead of
  // blocking the run.
  TRun Run(TEmulatedWriter& writer, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.setProcessEnvironment(writer.Environment());
    p.setWorkingDirectory(m_images.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TEmulatedWriter::Wrapper(), args);
    p.waitForStarted();
    if (!input.isNull()) p.write(input);
    p.closeWriteChannel();
    TRun run;
    // On time-out the child is killed and reaped, and the default TRun (ExitCode -1, empty output)
    // is returned, so a hang shows up as a wrong exit code.
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      return run;
    }
    run.ExitCode = p.exitCode();
    run.Output = QString::fromLocal8Bit(p.readAll());
    return run;
  }

 private slots:
  // Builds the single image that every write and simulate row uses. The rows refer to vcd.cue,
  // vcdimg.toc and vcd.bin in this folder by relative name.
  void initTestCase() {
    QVERIFY(m_images.isValid());
    QFile::copy(TestMediaPath(QStringLiteral("pal_vcd.mpg")),
                m_images.filePath(QStringLiteral("clip.mpg")));
    // MakeVcdImage reports failure through its returned text; an empty string means the image was
    // made.
    const QString error = MakeVcdImage(m_images.path(), {QStringLiteral("clip.mpg")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }

  // The columns are: the disc state handed to SetDisc, switches as NAME=value pairs for
  // writer.Switches, the cdrdao arguments, the expected exit code, and lines that must each appear
  // somewhere in the output. Order and the rest of the output are not checked.
  void scenarios_data() {
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    const QString dev = TEmulatedWriter::Device();
    const QStringList drive = {QStringLiteral("--device"), dev, QStringLiteral("--driver"),
                               QStringLiteral("generic-mmc")};
    // The info, write and blank prefixes all end with the drive list. Rows append their own
    // options and, for writes, the image name last, which is where cdrdao takes its file argument.
    const QStringList info =
        QStringList{QStringLiteral("disk-info"), QStringLiteral("-v"), QStringLiteral("2")} + drive;
    const QStringList write =
        QStringList{QStringLiteral("write"), QStringLiteral("-v"), QStringLiteral("2"),
                    QStringLiteral("--reload"), QStringLiteral("-n")} +
        drive;
    const QStringList blank =
        QStringList{QStringLiteral("blank"), QStringLiteral("-v"), QStringLiteral("2")} + drive;
    QTest::newRow("disc info, empty CD-R")
        << "cdr-empty" << QStringList() << info << 0
        << QStringList{"/dev/fakecd: FAKEVEND FAKE CD-RW 48X\tRev: 1.00",
                       "CD-RW                : no",
                       "Total Capacity       : 79:57:74 (359849 blocks, 702/807 MB)",
                       "CD-R medium          : CMC Magnetics Corporation",
                       "Recording Speed      : 2X - 8X",
                       "CD-R empty           : yes"};
    QTest::newRow("disc info, empty CD-RW")
        << "cdrw-empty" << QStringList() << info << 0
        << QStringList{"CD-RW                : yes", "CD-R empty           : yes"};
    QTest::newRow("disc info, written CD-RW")
        << "cdrw-written" << QStringList() << info << 0
        << QStringList{"CD-RW                : yes", "CD-R empty           : no",
                       "Toc Type             : CD-ROM XA", "Last Track           : 2",
                       "Appendable           : no"};
    QTest::newRow("disc info, written CD-R")
        << "cdr-written" << QStringList() << info << 0
        << QStringList{"CD-RW                : no", "CD-R empty           : no"};
    // Expects exit 1 after the "still trying" warning. The 20-second limit in scenarios is what
    // proves the emulation does not make cdrdao wait out its retries.
    QTest::newRow("disc info, no medium (answered at once)")
        << "none" << QStringList() << info << 1
        << QStringList{"WARNING: Unit not ready, still trying...",
                       "ERROR: Unit not ready, giving up.",
                       "ERROR: Cannot setup device /dev/fakecd."};
    // The drive list is left out here, so no --driver is given and cdrdao must choose one from the
    // drive's identity. With the FAKESG_NOMMC switch it is expected to find none.
    QTest::newRow("no driver for a drive without MMC capabilities")
        << "cdr-empty" << QStringList{"FAKESG_NOMMC=1"}
        << QStringList{"disk-info", "-v", "2", "--device", dev} << 1
        << QStringList{"ERROR: No driver found for 'FAKEVEND FAKE CD-RW 48X', available drivers:"};
    QTest::newRow("permission denied")
        << "cdr-empty" << QStringList{"FAKESG_DENY=1"} << info << 1
        << QStringList{"ERROR: Unable to open SCSI device /dev/fakecd: Permission denied."};
    QTest::newRow("simulate") << "cdr-empty" << QStringList()
                              << (write + QStringList{"--simulate", "vcd.cue"}) << 0
                              << QStringList{"Starting write simulation at speed 48...",
                                             "Writing track 01 (mode MODE2_RAW/MODE2_RAW )...",
                                             "Wrote 897 blocks. Buffer fill min 100%/max 100%.",
                                             "Simulation finished successfully."};
    QTest::newRow("written CD-R, reload")
        << "cdr-written" << QStringList() << (write + QStringList{"vcdimg.toc"}) << 1
        << QStringList{"Reloading disk...",
                       "ERROR: Inserted disk is not empty and not appendable."};
    // Spelled out without --reload: cdrdao prints its "hit return" prompt, and because Run closed
    // stdin, the run still ends with exit 1 rather than hanging.
    QTest::newRow("written CD-R, no reload")
        << "cdr-written" << QStringList()
        << QStringList{"write", "-v",       "2",           "-n",        "--device",
                       dev,     "--driver", "generic-mmc", "vcdimg.toc"}
        << 1
        << QStringList{"Disk seems to be written - hit return to reload disk.",
                       "ERROR: Inserted disk is not empty and not appendable."};
    // With capacity switched to zero, the 897-block image no longer fits. cdrdao refuses without
    // --overburn; the next row shows the same check turned into a warning with exit 0.
    QTest::newRow("zero capacity")
        << "cdr-empty" << QStringList{"FAKESG_CAPACITY=0"} << (write + QStringList{"vcd.cue"}) << 1
        << QStringList{"exceeds capacity of CD-R (00:00:00, 0 blocks).",
                       "ERROR: Please use option '--overburn' to startrecording anyway."};
    QTest::newRow("zero capacity, overburn")
        << "cdr-empty" << QStringList{"FAKESG_CAPACITY=0"}
        << (write + QStringList{"--overburn", "vcd.cue"}) << 0
        << QStringList{"WARNING: Ignored because of option '--overburn'.",
                       "Writing finished successfully."};
    QTest::newRow("cue sheet refused")
        << "cdr-empty" << QStringList{"FAKESG_FAIL_CUE=1"} << (write + QStringList{"vcd.cue"}) << 1
        << QStringList{"ERROR: Drive does not accept any cue sheet variant - please report."};
    QTest::newRow("blank CD-RW, quick")
        << "cdrw-written" << QStringList()
        << (blank + QStringList{"--reload", "--blank-mode", "minimal"}) << 0
        << QStringList{"Blanking disk..."};
    QTest::newRow("blank CD-RW, full")
        << "cdrw-written" << QStringList() << blank << 0 << QStringList{"Blanking disk..."};
    QTest::newRow("blank CD-R refused")
        << "cdr-written" << QStringList() << blank << 1
        << QStringList{"ERROR: Cannot erase CD-RW.", "ERROR: Blanking failed."};
    QTest::newRow("unlock") << "cdr-empty" << QStringList()
                            << QStringList{"unlock", "-v", "2", "--device", dev} << 0
                            << QStringList{"Trying to unlock drive..."};
    // scanbus still exits 0 while reporting the missing sysfs folder, so the row checks the
    // message rather than a failure code.
    QTest::newRow("missing sysfs")
        << "cdr-empty" << QStringList{"FAKESG_SYSFS=0"} << QStringList{"scanbus"} << 0
        << QStringList{"ERROR: Unable to access sysfs filesystem at /sys/bus/scsi/devices"};
    QTest::newRow("scan") << "cdr-empty" << QStringList() << QStringList{"scanbus"} << 0
                          << QStringList{"/dev/fakecd : FAKEVEND, FAKE CD-RW 48X  , 1.00"};
    // Gives no --device, so scenarios treats this row as a scan and skips it where scanning is
    // unavailable.
    QTest::newRow("auto-detected drive")
        << "cdrw-empty" << QStringList() << QStringList{"disk-info", "-v", "2"} << 0
        << QStringList{"/dev/fakecd: FAKEVEND FAKE CD-RW 48X\tRev: 1.00",
                       "CD-RW                : yes"};
  }

  void scenarios() {
    QFETCH(QString, disc);
    QFETCH(QStringList, switches);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    // A row counts as a scan when its command is scanbus or it names no --device. For example,
    // "auto-detected drive" passes disk-info -v 2, so scans is true, and the row is skipped with
    // ScanUnavailableReason's text whenever that text is not empty.
    const bool scans =
        args.first() == QLatin1String("scanbus") || !args.contains(QStringLiteral("--device"));
    if (scans && !TEmulatedWriter::ScanUnavailableReason().isEmpty())
      QSKIP(qPrintable(TEmulatedWriter::ScanUnavailableReason()));
    TEmulatedWriter writer;
    writer.SetDisc(disc);
    // Splits at the first '=' only: FAKESG_CAPACITY=0 becomes key FAKESG_CAPACITY with value "0",
    // and a value that itself held '=' would be kept whole.
    for (const QString& s : switches)
      writer.Switches.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
    QElapsedTimer clock;
    clock.start();
    const TRun run = Run(writer, args);
    // Set well inside Run's 60-second limit, so a drive that answers slowly fails here with its
    // own message rather than looking like a hang.
    QVERIFY2(clock.elapsed() < 20000, "the emulated drive answers at once");
    QCOMPARE(run.ExitCode, exitCode);
    // Each expected line is a substring test, and the failure message carries the whole output for
    // diagnosis.
    for (const QString& line : lines)
      QVERIFY2(run.Output.contains(line),
               qPrintable(line + QStringLiteral("\n--- output:\n") + run.Output));
  }

  // A write of a CUE or a TOC image leaves exactly the image's sectors on the disc, and the
  // disc is written afterwards.
  void writeCapturesTheImage_data() {
    QTest::addColumn<QString>("image");
    QTest::newRow("cue") << "vcd.cue";
    QTest::newRow("toc") << "vcdimg.toc";
  }
  // The writer is given no disc state here, so whatever TEmulatedWriter starts with must accept a
  // write. The run uses -n and no --reload.
  void writeCapturesTheImage() {
    QFETCH(QString, image);
    TEmulatedWriter writer;
    const TRun run =
        Run(writer, {QStringLiteral("write"), QStringLiteral("-v"), QStringLiteral("2"),
                     QStringLiteral("--device"), TEmulatedWriter::Device(), QStringLiteral("-n"),
                     QStringLiteral("--driver"), QStringLiteral("generic-mmc"), image});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Output.contains(QStringLiteral("Writing finished successfully.")));
    QFile bin(m_images.filePath(QStringLiteral("vcd.bin")));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    // For the CUE row the BIN file is the image itself. For the TOC row, TocImageBytes assembles
    // the bytes the TOC describes from its file.
    const QByteArray raw = image.endsWith(QLatin1String(".cue"))
                               ? bin.readAll()
                               : TocImageBytes(m_images.filePath(image));
    // 2352 is the raw CD sector size. For example, the 897 blocks the simulate row reports make
    // 897 × 2352 = 2,109,744 bytes.
    QCOMPARE(raw.size() % 2352, 0);
    QVERIFY(writer.Written() == ExpectedSectors(raw));
    // A successful write must leave the emulated disc in the same cdr-written state that other
    // rows start from.
    QCOMPARE(writer.Disc(), QStringLiteral("cdr-written"));
  }

  // Without --reload cdrdao waits for Return on a written disc: the write answers it, so the
  // run ends (with cdrdao's refusal) instead of hanging.
  void writtenDiscWithoutReloadIsAnswered() {
    // There is no Run here: TCommandCdWrite starts cdrdao itself, with Reload off, against a disc
    // put into cdr-written state and applied before the command starts.
    TScriptedUserInterface ui;
    TEmulatedWriter writer;
    writer.SetDisc(QStringLiteral("cdr-written"));
    writer.Apply();
    auto settings = std::make_shared<TCdrDaoSettings>();
    settings->WriterDevice = TEmulatedWriter::Device();
    settings->WriterDriver = QStringLiteral("generic-mmc");
    auto info = std::make_shared<TCdWriteInfo>();
    info->ImageFile = m_images.filePath(QStringLiteral("vcdimg.toc"));
    info->Simulate = false;
    info->Reload = false;
    QStringList log;
    TCommandInterface::TOptions options = TCommandCdWrite::WriteOptions(false);
    // Collects every line the command logs, so the checks below can search the whole exchange.
    options.LogSink = [&log](QObject*, const QString& line) { log << line; };
    auto* command = new TCommandCdWrite(nullptr, info, settings, std::move(options));
    // Twenty seconds stays under the 30-second wait below. The absence of "gave no sign of life"
    // then shows that the run ended through cdrdao's refusal, not through this watchdog.
    command->HangSeconds = 20;
    TCommandsManager manager;
    bool done = false, ok = true;
    // The callback records that the run ended and whether all commands succeeded. QTRY keeps the
    // event loop turning until done is set.
    manager.RunSimpleCommand(command, TRunSound::None, TRunSound::None,
                             [&](TCommandsManager*, bool all) {
                               done = true;
                               ok = all;
                             });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    // cdrdao's refusal of the written disc must make the command report failure.
    QVERIFY(!ok);
    const QString all = log.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(
                 QStringLiteral("Disk seems to be written, will reload the disk to be sure...")),
             qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Inserted disk is not empty and not appendable")),
             qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("gave no sign of life")));
  }

  // read-cd makes a BIN and a TOC of the written disc's length.
  void readCd() {
    // Reads the cdrw-written disc in raw mode into read.bin and read.toc inside the shared folder.
    TEmulatedWriter writer;
    writer.SetDisc(QStringLiteral("cdrw-written"));
    const QString bin = m_images.filePath(QStringLiteral("read.bin"));
    const QString toc = m_images.filePath(QStringLiteral("read.toc"));
    const TRun run =
        Run(writer, {QStringLiteral("read-cd"), QStringLiteral("-v"), QStringLiteral("2"),
                     QStringLiteral("--device"), TEmulatedWriter::Device(),
                     QStringLiteral("--driver"), QStringLiteral("generic-mmc"),
                     QStringLiteral("--read-raw"), QStringLiteral("--datafile"), bin, toc});
    QCOMPARE(run.ExitCode, 0);
    // The leadout at 00:11:72 is 11 × 75 + 72 = 897 blocks, the same length the write rows record.
    QVERIFY(run.Output.contains(QStringLiteral("Leadout DATA    4      00:11:72(   897)")));
    // Raw reading stores full 2352-byte sectors, so the BIN must be 897 × 2352 bytes.
    QCOMPARE(QFileInfo(bin).size(), qint64(897) * 2352);
    QVERIFY(QFileInfo::exists(toc));
  }
};

QTEST_MAIN(TstEmulatedCdrdao)
#include "tst_emulated_cdrdao.moc"
