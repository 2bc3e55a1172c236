// The cdrdao commands on cdrdao 1.2.4's own output (recorded against the emulated writer and
// without a drive): what they log, what they collect, the flags they set, their arguments,
// the progress they report, and the driver tables.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "exec/LogLines.h"
#include "recording/BurnSequence.h"
#include "recording/CommandsCd.h"
#include "recording/DriverDatabase.h"
#include "settings/Settings.h"
#include "settings/UsefulRegistry.h"

namespace {

// Reads a recorded cdrdao output fixture as lines. If the file cannot be opened it returns an
// empty list, so the command under test is fed nothing.
QStringList FixtureLines(const QString& name) {
  QFile f(TestDataPath(QStringLiteral("cdrdao/") + name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  // Progress lines that cdrdao overwrites with a bare carriage return become separate lines here.
  // A CRLF pair splits into the line plus an empty line, so commands must tolerate empty input.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text.split(QLatin1Char('\n'));
}

struct TFed {
  QStringList Logged;
};

// Feeds a fixture to a command as the console would and returns what it logged.
QStringList Feed(TCommandInterface& command, const QString& fixture, QStringList* logged) {
  for (const QString& line : FixtureLines(fixture)) command.HandleLine(nullptr, line);
  return *logged;
}

// Writer and reader settings shared by most tests. The device, driver, speed 8 and buffers 32
// reappear verbatim in the expected argument lists below, so changing a value here means changing
// those lists too.
std::shared_ptr<TCdrDaoSettings> Drive() {
  auto s = std::make_shared<TCdrDaoSettings>();
  s->WriterDevice = QStringLiteral("/dev/sr0");
  s->WriterDriver = QStringLiteral("generic-mmc");
  s->WriterSpeed = 8;
  s->WriterBuffers = 32;
  s->ReaderDevice = QStringLiteral("/dev/sr1");
  return s;
}

// The lambda captures the raw list pointer, so that list must outlive the command that logs into
// it. Every test keeps it on the stack next to the command.
TCommandInterface::TOptions Sink(QStringList* logged) {
  TCommandInterface::TOptions o;
  o.LogSink = [logged](QObject*, const QString& text) { *logged << text; };
  return o;
}

// A substring match, not an equality test. Expected texts can therefore be fragments of longer
// logged or status lines.
bool AnyContains(const QStringList& list, const QString& text) {
  for (const QString& l : list)
    if (l.contains(text)) return true;
  return false;
}

}  // namespace

// Data-driven Qt tests that drive the cdrdao command classes with recorded output, direct calls
// and temporary files, then check their logs, status lists, arguments and side effects.
class TstCdrdaoCommands : public QObject {
  Q_OBJECT

  // Answers the boxes (the default buttons) and keeps sounds quiet.
  TScriptedUserInterface m_ui;

 private slots:
  // Each row pairs a disk-info fixture with the flags `TCdDiskInfo` should end with and fragments
  // expected in the log. The no-medium row expects `Known` to stay false and `NoDisc` to be set.
  void discInformation_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("rewritable");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("noDisc");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("written CD-RW")
        << "emulated-disk-info-cdrw-written.merged" << true << true << false << false
        << QStringList{"ReWritable disc: YES", "Disc empty: NO"};
    QTest::newRow("empty CD-R") << "emulated-disk-info-cdr-empty.merged" << true << false << true
                                << false << QStringList{"ReWritable disc: NO", "Disc empty: YES"};
    QTest::newRow("no medium") << "emulated-disk-info-nomedium.merged" << false << false << false
                               << true << QStringList{"A CD is required (if there is one"};
  }
  void discInformation() {
    QFETCH(QString, fixture);
    QFETCH(bool, known);
    QFETCH(bool, rewritable);
    QFETCH(bool, empty);
    QFETCH(bool, noDisc);
    QFETCH(QStringList, logged);
    QStringList out;
    // `FromWriter` is set before the command is built, so the command sees it from the start. The
    // expected arguments then use the writer device `/dev/sr0`, not the reader.
    auto info = std::make_shared<TCdDiskInfo>();
    info->FromWriter = true;
    TCommandCdDiskInfo command(nullptr, info, Drive(), Sink(&out));
    Feed(command, fixture, &out);
    QCOMPARE(info->Known, known);
    QCOMPARE(info->Rewritable, rewritable);
    QCOMPARE(info->Empty, empty);
    QCOMPARE(info->NoDisc, noDisc);
    // A failing check prints the missing fragment followed by the whole log, so the mismatch is
    // visible without rerunning.
    for (const QString& l : logged)
      QVERIFY2(AnyContains(out, l), qPrintable(l + "\n" + out.join('\n')));
    // Banner and cdrdao's notice about old data are not logged.
    QVERIFY(!AnyContains(out, QStringLiteral("Andreas Mueller")));
    QVERIFY(!AnyContains(
        out, QStringLiteral(
                 "That data below may not reflect the real status of the inserted medium\n")));
    // `-v 2` and the `--driver` pair are expected on disk-info even though `Drive()` only sets the
    // driver name.
    QCOMPARE(command.GetParameters(), (QStringList{"disk-info", "-v", "2", "--device", "/dev/sr0",
                                                   "--driver", "generic-mmc"}));
  }

  // cdrdao's driver list after "No driver found" is not logged; the error line keeps the
  // drive's name and gains the advice.
  void noDriver() {
    QStringList out;
    auto info = std::make_shared<TCdDiskInfo>();
    TCommandCdDiskInfo command(nullptr, info, Drive(), Sink(&out));
    Feed(command, QStringLiteral("emulated-disk-info-nodriver.merged"), &out);
    // `LineFilter()` keeps state across `HandleLine` calls. `NoDriverSeen` stays set after the
    // marker line so the driver list that follows can be dropped.
    QVERIFY(command.LineFilter().NoDriverSeen);
    QVERIFY(!AnyContains(out, QStringLiteral("cdd2600")));
    QVERIFY(!AnyContains(out, QStringLiteral("available drivers")));
    QVERIFY(AnyContains(
        command.Status().Errors,
        QStringLiteral("No driver found for 'FAKEVEND FAKE CD-RW 48X' (Use \"Driver\"")));
  }

  // Rows list log fragments, error fragments and info fragments per fixture. An empty error list
  // also means the test requires `Status().Errors` to be completely empty (see the check after the
  // loops).
  void writeLines_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("infos");
    QTest::newRow("write") << "emulated-write-std.merged"
                           << QStringList{"Please wait while finalizing the CD...",
                                          "Turning BURN-Proof on"}
                           << QStringList() << QStringList{"Writing finished successfully."};
    QTest::newRow("simulate") << "emulated-simulate-std.merged" << QStringList() << QStringList()
                              << QStringList{"Simulation finished successfully."};
    // Without overburn, an unknown capacity must become an error with advice. With overburn, the
    // same fixture must only warn and still finish, as the next row checks.
    QTest::newRow("zero capacity")
        << "emulated-write-zero-capacity.merged"
        << QStringList{"ERROR: Please use option \"Allow Overburn\" to force recording."}
        << QStringList{"Unable to determine the capacity of the CD-R(W)"} << QStringList();
    QTest::newRow("zero capacity, overburn")
        << "emulated-write-zero-capacity-overburn.merged"
        << QStringList{"WARNING: Ignored because of option \"Allow Overburn\".",
                       "WARNING: Unable to determine the capacity"}
        << QStringList() << QStringList{"Writing finished successfully."};
    QTest::newRow("cue refused") << "emulated-write-cue-rejected.merged" << QStringList()
                                 << QStringList{"does not seem to be a valid CD-R or CD-RW disc",
                                                "CDRDAO TOC"}
                                 << QStringList();
    QTest::newRow("written disc without reload")
        << "emulated-write-written-cdr-noreload.merged"
        << QStringList{"Disk seems to be written, will reload the disk to be sure..."}
        << QStringList{"Inserted disk is not empty and not appendable."} << QStringList();
    QTest::newRow("bad toc") << "write-bad-syntax.merged" << QStringList()
                             << QStringList{"syntax error at \"EOF\" missing {"} << QStringList();
    // The device path embedded in the expected error comes from the fixture, not from `Drive()`.
    // This shows the message keeps cdrdao's own device name.
    QTest::newRow("permission denied")
        << "disk-info-noperm.merged" << QStringList()
        << QStringList{"Permission denied. (You may not use /home/user/discs/noperm-dev: join the group \"cdrom\""}
        << QStringList();
  }
  void writeLines() {
    QFETCH(QString, fixture);
    QFETCH(QStringList, logged);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, infos);
    QStringList out;
    auto info = std::make_shared<TCdWriteInfo>();
    // No image file is set, so `GetParameters` is not involved. Only the line handling is
    // exercised.
    TCommandCdWrite command(nullptr, info, Drive(), Sink(&out));
    Feed(command, fixture, &out);
    for (const QString& l : logged)
      QVERIFY2(AnyContains(out, l), qPrintable(l + "\n" + out.join('\n')));
    for (const QString& l : errors)
      QVERIFY2(AnyContains(command.Status().Errors, l),
               qPrintable(l + "\n" + command.Status().Errors.join('\n')));
    for (const QString& l : infos) QVERIFY2(AnyContains(command.Status().Infos, l), qPrintable(l));
    // Only rows that expect no errors check for an empty error list. Rows that do expect errors
    // may carry extra ones.
    if (errors.isEmpty())
      QVERIFY2(command.Status().Errors.isEmpty(), qPrintable(command.Status().Errors.join('\n')));
    // The bad-disc advice is given once, and cdrdao's --device hint never.
    int advice = 0;
    // Counts log lines carrying the bad-disc advice, so a repeated cdrdao message that would
    // duplicate it is caught.
    for (const QString& l : out)
      advice += l.contains(QStringLiteral("does not seem to be a valid")) ? 1 : 0;
    QVERIFY(advice <= 1);
    QVERIFY(!AnyContains(out, QStringLiteral("--device {")));
  }

  // Percent is truncated, as traced: 100 of 650 MB gives 15.38, reported as 15; 3 of 25 MB gives
  // 12. A total above the written amount is capped at 100, and an unparsable or zero total gives
  // 0.
  void writeProgress_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("message");
    QTest::newRow("buffers") << "Wrote 100 of 650 MB (Buffers 100%  50%)." << 15
                             << "Written 100 MB of 650 MB - (Buffers 100%  50%)";
    // Without a buffer part, the expected message repeats the "3 of 25 MB" figures in place of the
    // buffer text.
    QTest::newRow("no buffer part")
        << "Wrote 3 of 25 MB." << 12 << "Written 3 MB of 25 MB - 3 of 25 MB";
    QTest::newRow("total not a number") << "Wrote 3 of x MB." << 0 << "";
    QTest::newRow("above the total") << "Wrote 30 of 25 MB." << 100 << "";
    QTest::newRow("zero total") << "Wrote 3 of 0 MB." << 0 << "";
  }
  void writeProgress() {
    QFETCH(QString, line);
    QFETCH(int, percent);
    QFETCH(QString, message);
    const TCdProgress p = WriteProgress(line);
    QCOMPARE(p.Percent, percent);
    // Rows with an empty message leave the message unchecked; only the percent is pinned.
    if (!message.isEmpty()) QCOMPARE(p.Message, message);
  }

  // Positions use minutes:seconds:frames. The lead-out 74:30:00 is 74*60+30 = 4470 s, which
  // matches 335250 frames at 75 per second. The position 37:15:00 is 2235 s, exactly half, so 50%.
  void readProgress() {
    QString text;
    QCOMPARE(LeadOutSeconds(QStringLiteral("Leadout DATA 4 74:30:00(335250)"), &text),
             74 * 60 + 30);
    QCOMPARE(text, QStringLiteral("74:30"));
    QCOMPARE(ReadProgress(QStringLiteral("37:15:00"), 74 * 60 + 30, text).Percent, 50);
    // With a zero length, the percent stays 0 and the message shows only the position, in the
    // "mm:ss" form followed by "s".
    const TCdProgress before = ReadProgress(QStringLiteral("00:01:00"), 0, {});
    QCOMPARE(before.Percent, 0);
    QCOMPARE(before.Message, QStringLiteral("00:01s"));
    // A read of the emulated disc: the length, then positions as progress lines.
    QStringList out;
    auto info = std::make_shared<TCdReadInfo>();
    info->DataFile = QStringLiteral("/tmp/x.bin");
    info->TocFile = QStringLiteral("/tmp/x.toc");
    TCommandCdRead command(nullptr, info, Drive(), Sink(&out));
    Feed(command, QStringLiteral("emulated-read-cd-std.merged"), &out);
    // The read logs progress lines built by `MakeProgressLine`. The length line carries 0%, and 5
    // of 11 seconds gives 45.45, reported as 45.
    QVERIFY(AnyContains(out, MakeProgressLine(QStringLiteral("CD Length 00:11 s"), 0)));
    QVERIFY(AnyContains(out, MakeProgressLine(QStringLiteral("00:05 / 00:11"), 45)));
    // Reading uses the reader device `/dev/sr1`, not the writer. The TOC file comes last, after
    // `--datafile` and its path.
    QCOMPARE(command.GetParameters(),
             (QStringList{"read-cd", "-v", "2", "--device", "/dev/sr1", "--read-raw", "--datafile",
                          "/tmp/x.bin", "/tmp/x.toc"}));
  }

  // `DeviceLines` keeps cdrdao's drive lines as "device: vendor, model , revision", with its
  // spacing.
  void scan_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<bool>("fails");
    QTest::newRow("two drives") << "scanbus-fake-sysfs.merged"
                                << QStringList{"/dev/sr0: HL-DT-ST, DVDRAM GH24NSD1 , LG00",
                                               "/dev/sr1: ASUS , DRW-24D5MT , 1.00"}
                                << false;
    QTest::newRow("emulated") << "emulated-scanbus.merged"
                              << QStringList{"/dev/fakecd: FAKEVEND, FAKE CD-RW 48X , 1.00"}
                              << false;
    // cdrdao exits with code 0 here, so failure is detected only through `MissingResult()` being
    // non-empty, not through the exit code.
    QTest::newRow("no sysfs, exit code 0") << "scanbus-nosysfs.merged" << QStringList() << true;
  }
  void scan() {
    QFETCH(QString, fixture);
    QFETCH(QStringList, drives);
    QFETCH(bool, fails);
    QStringList out;
    auto info = std::make_shared<TCdScanInfo>();
    TCommandCdScan command(nullptr, info, Sink(&out));
    Feed(command, fixture, &out);
    QCOMPARE(info->DeviceLines, drives);
    QCOMPARE(!command.MissingResult().isEmpty(), fails);
  }

  // A single settings object drives several commands. `BurnProofOff` is expected to produce
  // `--buffer-under-run-protection 0`, and `Overburn` to produce `--overburn` just before the
  // image.
  void arguments() {
    auto s = Drive();
    s->BurnProofOff = true;
    auto write = std::make_shared<TCdWriteInfo>();
    write->ImageFile = QStringLiteral("/tmp/a b/vcd.CUE");
    write->Simulate = false;
    write->Overburn = true;
    TCommandCdWrite w(nullptr, write, s, {});
    // The image path containing a space stays a single argument, and it is always last.
    QCOMPARE(
        w.GetParameters(),
        (QStringList{"write", "-v", "2", "--reload", "--speed", "8", "--device", "/dev/sr0", "-n",
                     "--driver", "generic-mmc", "--buffers", "32", "--buffer-under-run-protection",
                     "0", "--eject", "--overburn", "/tmp/a b/vcd.CUE"}));
    // The working directory is the image's folder, so relative file names inside the image resolve
    // next to it.
    QCOMPARE(w.GetWorkingDirectory(), QStringLiteral("/tmp/a b"));
    // The same command object is queried again after its shared info changes. An image ending in
    // .bin yields no arguments at all.
    write->ImageFile = QStringLiteral("/tmp/vcd.bin");
    QVERIFY(w.GetParameters().isEmpty());
    auto blank = std::make_shared<TCdBlankInfo>();
    TCommandCdBlank b(nullptr, blank, Drive(), {});
    QCOMPARE(b.GetParameters(),
             (QStringList{"blank", "-v", "2", "--device", "/dev/sr0", "--speed", "8", "--driver",
                          "generic-mmc", "--reload", "--blank-mode", "minimal"}));
    // cdrdao's own default is minimal: a full blank says so.
    blank->Minimal = false;
    // `mid(9)` skips the nine entries from "blank" through "generic-mmc", which are unchanged.
    // Only the tail differs between minimal and full.
    QCOMPARE(b.GetParameters().mid(9), (QStringList{"--reload", "--blank-mode", "full"}));
    // No writer selected: no arguments, cdrdao is not asked anything.
    auto none = std::make_shared<TCdrDaoSettings>();
    // `TCdrDaoSettings` built with defaults has no writer device, and the test expects an empty
    // argument list rather than a partial one.
    TCommandCdBlank b2(nullptr, blank, none, {});
    QVERIFY(b2.GetParameters().isEmpty());
    auto unlock = std::make_shared<TCdUnlockInfo>();
    TCommandCdUnlock u(nullptr, unlock, Drive(), {});
    QCOMPARE(u.GetParameters(),
             (QStringList{"unlock", "-v", "2", "--device", "/dev/sr0", "--driver", "generic-mmc"}));
  }

  // The size a read image must have, from the table of contents cdrdao wrote for it.
  void tocDataSize_data() {
    // Each row gives a TOC's bytes, the data file being checked, and the expected byte size. -1
    // means the TOC does not describe that file.
    QTest::addColumn<QByteArray>("toc");
    QTest::addColumn<QString>("data");
    QTest::addColumn<qint64>("size");
    QFile fixture(TestDataPath(QStringLiteral("cdrdao/read-cd-output.toc")));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray read = fixture.readAll();
    // 897 blocks of 2352 bytes, where 2352 is the raw sector size.
    QTest::newRow("cdrdao's read") << read << "/home/user/discs/rd.bin" << qint64(897) * 2352;
    QTest::newRow("another file") << read << "/home/user/discs/other.bin" << qint64(-1);
    // 00:01:00 is one second, which is 75 sectors. MODE2_FORM_MIX blocks are 2336 bytes, giving
    // 175200. The bare name "r.bin" is resolved against the "/t" directory passed in
    // `tocDataSize`.
    QTest::newRow("relative, 2336-byte blocks")
        << QByteArray("CD_ROM_XA\nTRACK MODE2_FORM_MIX\nDATAFILE \"r.bin\" 00:01:00\n")
        << "/t/r.bin" << qint64(75) * 2336;
    QTest::newRow("unknown mode") << QByteArray("TRACK BOGUS\nDATAFILE \"r.bin\" 00:01:00\n")
                                  << "/t/r.bin" << qint64(-1);
  }
  void tocDataSize() {
    QFETCH(QByteArray, toc);
    QFETCH(QString, data);
    QFETCH(qint64, size);
    QCOMPARE(TCommandCdRead::TocDataSize(toc, QStringLiteral("/t"), data), size);
  }

  // After a burn only the files the image names go, with the image: never other files of
  // the folder that look alike, never a source MPEG; a simulation deletes nothing.
  void deletionAfterBurn_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QStringList>("deleted");
    // A TOC image takes with it only the two data files it names and the XML. v_03.img, v_clip.mpg
    // and mine.bin must remain although they sit in the same folder.
    QTest::newRow("toc") << "v.toc" << false
                         << QStringList{"v.toc", "v_01.img", "v_02.img", "v.xml"};
    // A CUE image takes only the BIN it names and the XML. The TOC and the .img files stay.
    QTest::newRow("cue") << "v.cue" << false << QStringList{"v.cue", "v.bin", "v.xml"};
    QTest::newRow("simulated") << "v.toc" << true << QStringList();
  }
  void deletionAfterBurn() {
    QFETCH(QString, image);
    QFETCH(bool, simulate);
    QFETCH(QStringList, deleted);
    QTemporaryDir dir;
    const auto put = [&](const QString& name, const QByteArray& text) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(text);
    };
    // Both images are written for every row. Which one is used depends on `ImageFile`, so the
    // untouched one checks that nothing outside the chosen image is removed.
    put(QStringLiteral("v.toc"),
        "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"v_01.img\"\nTRACK MODE2_RAW\n DATAFILE "
        "\"v_02.img\"\n");
    put(QStringLiteral("v.cue"),
        "FILE \"v.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    for (const char* f :
         {"v_01.img", "v_02.img", "v_03.img", "v.bin", "v.xml", "v_clip.mpg", "mine.bin"})
      put(QString::fromLatin1(f), "x");
    auto info = std::make_shared<TCdWriteInfo>();
    info->ImageFile = dir.filePath(image);
    info->Simulate = simulate;
    info->DeleteImages = true;
    info->DeleteXml = true;
    TCommandCdWrite w(nullptr, info, Drive(), {});
    // `OnSucceeded` is called directly, without running cdrdao, to trigger the post-burn cleanup
    // alone.
    w.OnSucceeded();
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    QStringList all = {"mine.bin", "v.bin",    "v.cue",    "v.toc",     "v.xml",
                       "v_01.img", "v_02.img", "v_03.img", "v_clip.mpg"};
    // Expected survivors are the full file list minus the deleted names. Both lists are sorted
    // before comparing, because `entryList` order is not relied on.
    for (const QString& d : deleted) all.removeAll(d);
    left.sort();
    QCOMPARE(left, all);
  }

  // Both keys are declared before use, since `CountSuccess` reads and writes them through
  // `TSettings`.
  void successStatistics() {
    TSettings settings;
    settings.Declare(QStringLiteral("CdWriterConf"), TSettingType::stInteger,
                     TSettingStorage::ssIniFile, 0);
    settings.Declare(QStringLiteral("CdWriterInfo"), TSettingType::stString,
                     TSettingStorage::ssIniFile, QString());
    // Five successes with the same configuration text are expected to leave the counter at 3, not
    // 5.
    for (int i = 0; i < 5; ++i)
      TCommandCdWrite::CountSuccess(&settings, QStringLiteral("CdWriterConf"),
                                    QStringLiteral("CdWriterInfo"), QStringLiteral("[W"),
                                    QStringLiteral("124,A] [generic-mmc]"));
    QCOMPARE(settings.GetInt(QStringLiteral("CdWriterConf")), 3);
    // The counter is preset to 2, then a success with a different configuration text is expected
    // to drop it to 1 rather than add to it.
    settings.SetValue(QStringLiteral("CdWriterConf"), 2);
    TCommandCdWrite::CountSuccess(&settings, QStringLiteral("CdWriterConf"),
                                  QStringLiteral("CdWriterInfo"), QStringLiteral("[W"),
                                  QStringLiteral("124,B] [generic-mmc]"));
    QCOMPARE(settings.GetInt(QStringLiteral("CdWriterConf")), 1);
  }

  // Each row: a driver-table line, whether it parses as an entry, and the expected probe, driver
  // and option bits.
  void driverTableLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<uint>("options");
    // Case is folded to upper, the trailing "# mine" is dropped, and the double space in "crw
    // 2100e" collapses to one in the probe.
    QTest::newRow("lower case, comment")
        << "w|yamaha|crw  2100e|generic-mmc-raw # mine" << true << "W:YAMAHA, CRW 2100E"
        << "GENERIC-MMC-RAW" << 0u;
    // The two option names after the driver are expected to combine into the bit value 3.
    QTest::newRow("options") << "R|MATSHITA|CD-ROM CR-589|generic-mmc|OPT_MMC_USE_PQ|OPT_MMC_PQ_BCD"
                             << true << "R:MATSHITA, CD-ROM CR-589"
                             << "GENERIC-MMC" << 3u;
    // Lines with fewer than four fields, comment lines and kinds other than R or W are rejected.
    // No fields are then checked.
    QTest::newRow("two fields") << "W|YAMAHA|CRW2100E" << false << ""
                                << "" << 0u;
    QTest::newRow("comment") << "# Drivers for read operations" << false << ""
                             << "" << 0u;
    QTest::newRow("other kind") << "X|A|B|generic-mmc" << false << ""
                                << "" << 0u;
  }
  void driverTableLines() {
    QFETCH(QString, line);
    QFETCH(bool, entry);
    QFETCH(QString, probe);
    QFETCH(QString, driver);
    QFETCH(uint, options);
    TDriverEntry e;
    QCOMPARE(TDriverDatabase::ParseLine(line, e), entry);
    if (!entry) return;
    QCOMPARE(e.Probe, probe);
    QCOMPARE(e.Driver, driver);
    QCOMPARE(e.Options, quint32(options));
  }

  void driverLookup() {
    // The table file is expected to hold more than 250 entries, so a truncated fixture fails here
    // first.
    TDriverDatabase db({TestDataPath(QStringLiteral("cdrdao/drivers.txt"))});
    QVERIFY(db.FileTable().size() > 250);
    // `DriveKey` drops the device prefix and the revision, and trims the model. A line without the
    // drive layout gives an empty key.
    QCOMPARE(
        TDriverDatabase::DriveKey(QStringLiteral("/dev/sr0: HL-DT-ST, DVDRAM GH24NSD1 , LG00")),
        QStringLiteral("HL-DT-ST, DVDRAM GH24NSD1"));
    QVERIFY(TDriverDatabase::DriveKey(QStringLiteral("ERROR: nothing")).isEmpty());
    // Compiled tables first; the first of two drivers; the loose match on a trailing letter.
    QCOMPARE(db.FindWriterDriver(QStringLiteral("YAMAHA, CRW2100E")),
             QStringLiteral("GENERIC-MMC"));
    QCOMPARE(db.FindWriterDriver(QStringLiteral(", 48X12X50 CD-RW")),
             QStringLiteral("GENERIC-MMC"));
    QCOMPARE(db.FindWriterDriver(QStringLiteral("PHILIPS, CDD2600X")), QStringLiteral("CDD2600"));
    // A writer listed only as a reader; a drive in no table.
    QCOMPARE(db.DriverForDrive(QStringLiteral("/dev/sr0: SONY, CD-ROM CDU5231 , 1.0"), true),
             QStringLiteral("DEFAULT"));
    QCOMPARE(db.DriverForDrive(QStringLiteral("/dev/sr0: NOBODY, NOTHING , 1.0"), true),
             QStringLiteral("GENERIC-MMC"));
    // The drive's table options stay when the driver is passed; BURN-Proof off adds 0x40.
    QCOMPARE(db.DriverArgument(QStringLiteral("/dev/sr1: MATSHITA, CD-ROM CR-589 , 1.0"),
                               QStringLiteral("generic-mmc"), false),
             QStringLiteral("generic-mmc:0x00000003"));
    QCOMPARE(db.DriverArgument(QStringLiteral("/dev/sr1: NOBODY, X , 1"),
                               QStringLiteral("generic-mmc-raw"), true),
             QStringLiteral("generic-mmc-raw:0x00000040"));
    // A leading-space "default" name is expected to yield no driver argument at all.
    QCOMPARE(db.DriverArgument(QStringLiteral("/dev/sr1: NOBODY, X , 1"),
                               QStringLiteral(" default"), false),
             QString());
  }

  // Three copies with a simulation: disc information and blank before every write, the
  // simulation once, the next-disc question after the first two writes, and only the last
  // write deletes the image.
  void burnSequence() {
    // The expected count 10 is pinned, and the kind sequence below repeats the same three-kind
    // group three times, with one extra write in the first group.
    TCommandsManager manager;
    TBurnOptions o;
    o.ImageFile = QStringLiteral("/tmp/x.toc");
    o.Simulate = true;
    o.Burn = true;
    o.Copies = 3;
    o.DeleteImages = true;
    o.DeleteXml = true;
    QCOMPARE(QueueBurnSequence(manager, o, Drive(), {}), 10);
    QStringList kinds;
    QList<TCdWriteInfo*> writes;
    for (int i = 0; i < manager.Count(); ++i) {
      kinds << QString::number(manager.Get(i)->CommandKind);
      // Writes are picked out by their parameter type, not by kind number. This gives four writes:
      // the simulation and three real copies.
      if (auto* w = dynamic_cast<TCdWriteInfo*>(manager.Get(i)->Parameter())) writes << w;
    }
    QCOMPARE(kinds.join(','), QStringLiteral("7,6,9,9,7,6,9,7,6,9"));
    QCOMPARE(writes.size(), 4);
    // The simulation does not eject and carries disc info. The first real write follows it
    // directly without new disc info, while the second copy gets disc info again.
    QVERIFY(writes[0]->Simulate && !writes[0]->Eject && writes[0]->DiscInfo);
    QVERIFY(!writes[1]->Simulate && writes[1]->AfterSimulation && !writes[1]->DiscInfo);
    QVERIFY(writes[2]->DiscInfo && !writes[2]->AfterSimulation);
    QCOMPARE(writes[1]->DeleteImages || writes[2]->DeleteImages, false);
    QVERIFY(writes[3]->DeleteImages && writes[3]->DeleteXml);
    // Finished handlers sit on the writes at queue positions 3 and 6 only, so there is no handler
    // after the last copy.
    QVERIFY(manager.Get(3)->FinishedHandler() && manager.Get(6)->FinishedHandler());
    QVERIFY(!manager.Get(9)->FinishedHandler());
    manager.Clear();
    // No writer selected, or neither box: nothing is queued.
    QCOMPARE(QueueBurnSequence(manager, o, std::make_shared<TCdrDaoSettings>(), {}), 0);
    o.Simulate = o.Burn = false;
    QCOMPARE(QueueBurnSequence(manager, o, Drive(), {}), 0);
  }

  // The blank asks before erasing a CD-RW that holds data; a CD-R is refused before cdrdao
  // starts; in the burn sequence an empty disc is not blanked at all.
  void blankQuestions_data() {
    // Rows give the disc state, whether blanking happens only when needed, the scripted answer,
    // whether `Prepare` lets the command run, and how many questions were asked.
    QTest::addColumn<bool>("rewritable");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("onlyWhenNeeded");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("questions");
    QTest::newRow("written CD-RW, yes")
        << true << false << false << int(TMsgButton::Yes) << true << 1;
    QTest::newRow("written CD-RW, no")
        << true << false << false << int(TMsgButton::No) << false << 1;
    QTest::newRow("empty CD-RW, tools")
        << true << true << false << int(TMsgButton::Yes) << true << 0;
    QTest::newRow("CD-R") << false << false << false << int(TMsgButton::Yes) << false << 1;
    QTest::newRow("empty CD-R, burn sequence")
        << false << true << true << int(TMsgButton::Yes) << false << 0;
  }
  void blankQuestions() {
    QFETCH(bool, rewritable);
    QFETCH(bool, empty);
    QFETCH(bool, onlyWhenNeeded);
    QFETCH(int, answer);
    QFETCH(bool, runs);
    QFETCH(int, questions);
    // A local scripted UI supplies the answer and records `Requests`. The question count is read
    // from it, not from the member `m_ui`.
    TScriptedUserInterface ui;
    ui.Answers << TMsgButton(answer);
    auto disc = std::make_shared<TCdDiskInfo>();
    disc->Known = true;
    disc->Rewritable = rewritable;
    disc->Empty = empty;
    auto blank = std::make_shared<TCdBlankInfo>();
    blank->DiscInfo = disc;
    blank->OnlyWhenNeeded = onlyWhenNeeded;
    TCommandCdBlank command(nullptr, blank, Drive(), {});
    bool ok = true;
    // `ok` starts true, so a false result can only come from `Prepare` refusing, whether by the
    // user's No or by a CD-R.
    command.Prepare(ok);
    QCOMPARE(ok, runs);
    QCOMPARE(int(ui.Requests.size()), questions);
    // In the burn sequence, a disc that needs no blanking is skipped with a succeeded status
    // rather than a failure.
    if (onlyWhenNeeded) QVERIFY(command.Status().IsSucceeded());
  }

  void rememberedDriver() {
    QTemporaryDir dir;
    // The registry is pointed at a file inside the temporary directory, so remembered drivers
    // start empty and do not persist.
    SetRegistryFileName(dir.filePath(QStringLiteral("Registry.ini")));
    const QString line = QStringLiteral("/dev/sr0: FAKEVEND, FAKE CD-RW 48X , 1.00");
    QVERIFY(TDriverDatabase::RememberedDriver(line, true).isEmpty());
    // The stored driver is trimmed and upper-cased. A later `RememberDriver` for the same line
    // replaces it.
    TDriverDatabase::RememberDriver(line, QStringLiteral(" generic-mmc-raw "), false);
    QCOMPARE(TDriverDatabase::RememberedDriver(line, true), QStringLiteral("GENERIC-MMC-RAW"));
    TDriverDatabase::RememberDriver(line, QStringLiteral("generic-mmc"), true);
    QCOMPARE(TDriverDatabase::RememberedDriver(line, true), QStringLiteral("GENERIC-MMC"));
    // The registry file name is reset after the test so later tests do not write into the deleted
    // temporary directory.
    SetRegistryFileName(QString());
  }
};

QTEST_MAIN(TstCdrdaoCommands)
#include "tst_cdrdao_commands.moc"
