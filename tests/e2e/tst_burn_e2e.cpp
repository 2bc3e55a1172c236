// corvida-cli's disc commands on the emulated writer (the real cdrdao against tests/tools'
// SG_IO emulation): every medium state and failure, what each command prints and returns,
// and the sectors a burn leaves on the disc.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "EmulatedWriter.h"
#include "TestSupport.h"

namespace {

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

}  // namespace

class TstBurnE2e : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QByteArray m_cueSectors;
  QByteArray m_tocSectors;

  QString Images() const { return m_dir.filePath(QStringLiteral("img")); }

  TRun Cli(TEmulatedWriter& writer, const QStringList& args, const QString& workDir = {}) {
    TRun run;
    QProcess p;
    p.setProcessEnvironment(writer.Environment());
    p.setWorkingDirectory(workDir.isEmpty() ? Images() : workDir);
    p.start(QStringLiteral(CORVIDA_CLI_PATH), args);
    p.closeWriteChannel();
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) return run;
    run.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.Out = QString::fromUtf8(p.readAllStandardOutput());
    run.Err = QString::fromUtf8(p.readAllStandardError());
    return run;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir().mkpath(Images());
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd.mpg")),
                        Images() + QStringLiteral("/clip.mpg")));
    const QString error = MakeVcdImage(Images(), {QStringLiteral("clip.mpg")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile bin(Images() + QStringLiteral("/vcd.bin"));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    m_cueSectors = ExpectedSectors(bin.readAll());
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
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("discAfter");
    const QStringList dev = {QStringLiteral("--device"), TEmulatedWriter::Device()};
    const auto a = [&](std::initializer_list<const char*> words, bool withDevice = true) {
      QStringList list;
      for (const char* w : words) list << QString::fromLatin1(w);
      if (withDevice) list += dev;
      return list;
    };
    QTest::newRow("scan") << "cdr-empty" << QStringList() << a({"devices"}, false) << 0
                          << QStringList{"/dev/fakecd: FAKEVEND, FAKE CD-RW 48X , 1.00"} << ""
                          << "cdr-empty";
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
    QTest::newRow("burn cue") << "cdr-empty" << QStringList() << a({"burn", "vcd.cue"}) << 0
                              << QStringList{"Writing finished successfully."} << "cue"
                              << "cdr-written";
    QTest::newRow("burn toc") << "cdr-empty" << QStringList()
                              << a({"burn", "vcdimg.toc", "--speed", "8", "--eject"}) << 0
                              << QStringList{"Writing finished successfully."} << "toc"
                              << "cdr-written";
    QTest::newRow("simulate") << "cdr-empty" << QStringList()
                              << a({"burn", "vcd.cue", "--simulate"}) << 0
                              << QStringList{"Simulation finished successfully."} << ""
                              << "cdr-empty";
    // A simulation alone asks no disc information first: cdrdao tells the written disc.
    QTest::newRow("simulate on a written CD-R")
        << "cdr-written" << QStringList() << a({"burn", "vcd.cue", "--simulate"}) << 1
        << QStringList{"not empty"} << ""
        << "cdr-written";
    QTest::newRow("two copies") << "cdr-empty" << QStringList{"FAKESG_SWAP_ON_EJECT=1"}
                                << a({"burn", "vcd.cue", "--copies", "2", "--yes"}) << 0
                                << QStringList{"Please, insert the next CD and then click ok"}
                                << "cue2"
                                << "cdr-empty";
    QTest::newRow("two copies, next disc refused")
        << "cdr-empty" << QStringList{"FAKESG_SWAP_ON_EJECT=1"}
        << a({"burn", "vcd.cue", "--copies", "2"}) << 1 << QStringList{"Please, insert the next CD"}
        << "cue"
        << "cdr-empty";
    QTest::newRow("written CD-R") << "cdr-written" << QStringList() << a({"burn", "vcd.cue"}) << 1
                                  << QStringList{"An empty disk is required"} << ""
                                  << "cdr-written";
    QTest::newRow("written CD-RW, blanked first")
        << "cdrw-written" << QStringList() << a({"burn", "vcdimg.toc", "--yes"}) << 0
        << QStringList{"Disc blanked", "Writing finished successfully."} << "toc"
        << "cdrw-written";
    QTest::newRow("written CD-RW, blank refused")
        << "cdrw-written" << QStringList() << a({"burn", "vcdimg.toc"}) << 1
        << QStringList{"Do you really want to erase the CD ?"} << ""
        << "cdrw-written";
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
    if (!args.contains(QStringLiteral("--device")) &&
        !TEmulatedWriter::ScanUnavailableReason().isEmpty())
      QSKIP(qPrintable(TEmulatedWriter::ScanUnavailableReason()));
    TEmulatedWriter writer;
    writer.SetDisc(disc);
    for (const QString& s : switches)
      writer.Switches.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
    const QStringList before = QDir(Images()).entryList(QDir::Files);
    const TRun run = Cli(writer, args + QStringList{QStringLiteral("--log")});
    const QString all = run.Out + run.Err;
    QVERIFY2(run.Code == code, qPrintable(QStringLiteral("exit code %1\n").arg(run.Code) + all));
    for (const QString& s : said)
      QVERIFY2(all.contains(s), qPrintable(s + QStringLiteral("\n---\n") + all));
    if (written == QLatin1String("cue")) QVERIFY(writer.Written() == m_cueSectors);
    if (written == QLatin1String("toc")) QVERIFY(writer.Written() == m_tocSectors);
    if (written == QLatin1String("cue2")) QVERIFY(writer.Written() == m_cueSectors + m_cueSectors);
    if (written.isEmpty()) QCOMPARE(writer.Written().size(), 0);
    if (discAfter != QLatin1String("-")) QCOMPARE(writer.Disc(), discAfter);
    // A burn never deletes the image it was given, whatever happened.
    QCOMPARE(QDir(Images()).entryList(QDir::Files), before);
  }

  // read-cd makes BASE.bin and BASE.toc; an existing file is not replaced.
  void readCd() {
    TEmulatedWriter writer;
    writer.SetDisc(QStringLiteral("cdrw-written"));
    const QString base = m_dir.filePath(QStringLiteral("copy"));
    TRun run = Cli(writer, {QStringLiteral("read-cd"), QStringLiteral("-o"), base,
                            QStringLiteral("--device"), TEmulatedWriter::Device()});
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    QCOMPARE(QFileInfo(base + QStringLiteral(".bin")).size(), qint64(897) * 2352);
    QVERIFY(QFileInfo(base + QStringLiteral(".toc")).size() > 0);
    QCOMPARE(run.Out, base + QStringLiteral(".bin\n") + base + QStringLiteral(".toc\n"));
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
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("output");  // -o, below the case's folder
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("existing");  // mine.bin and mine.toc are there before
    QTest::addColumn<int>("code");
    QTest::newRow("name with the extension") << "cdrw-written"
                                             << "mine.bin" << QStringList{} << false << 0;
    QTest::newRow("existing files, no --yes") << "cdrw-written"
                                              << "mine" << QStringList{} << true << 1;
    QTest::newRow("existing files, --yes") << "cdrw-written"
                                           << "mine" << QStringList{"--yes"} << true << 0;
    QTest::newRow("existing files, --yes, no disc") << "none"
                                                    << "mine" << QStringList{"--yes"} << true << 1;
  }
  void readCdOutputs() {
    QFETCH(QString, disc);
    QFETCH(QString, output);
    QFETCH(QStringList, extra);
    QFETCH(bool, existing);
    QFETCH(int, code);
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
  void authorAndBurn() {
    QFETCH(QString, image);
    TEmulatedWriter writer;
    const QString folder = m_dir.filePath(QStringLiteral("author-") + image);
    QDir().mkpath(folder);
    QVERIFY(QFile::copy(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")),
                        folder + QStringLiteral("/a.mpg")));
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
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/a.mpg")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/disc.xml")));
  }
};

QTEST_MAIN(TstBurnE2e)
#include "tst_burn_e2e.moc"
