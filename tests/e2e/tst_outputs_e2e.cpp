#include <QProcess>
#include <QtTest>

#include "TestSupport.h"

// What corvida-cli does with the files its outputs are named after: an existing file is
// replaced only with --yes, and only by a complete result; a failed run leaves it as it was
// and nothing of its own behind; the names are the user's, byte for byte; a result is a
// success only when it is really there. The real program, on images and CD-XA files made here
// with the VCDImager tools.
namespace {

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

TRun RunProgram(const QString& program, const QStringList& args) {
  TRun run;
  QProcess process;
  process.start(program, args);
  if (!process.waitForStarted(30000)) return run;
  if (!process.waitForFinished(600000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TRun Cli(const QStringList& args) { return RunProgram(QStringLiteral(CORVIDA_CLI_PATH), args); }

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
}

// The entries of a folder, hidden ones (a staging folder left behind) included.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Le32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return b;
}

// The sectors of the second track of a BIN/CUE image as the RIFF CD-XA file a copy of the
// track's ".dat" file gives.
bool SecondTrackAsCdxa(const QString& base, const QString& out) {
  QList<qint64> starts;
  for (const QString& line : QString::fromUtf8(ReadAll(base + ".cue")).split('\n')) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1String("INDEX 01"))) continue;
    const QStringList msf = t.mid(9).split(':');
    if (msf.size() != 3) return false;
    starts << (msf[0].toLongLong() * 60 + msf[1].toLongLong()) * 75 + msf[2].toLongLong();
  }
  const QByteArray image = ReadAll(base + ".bin");
  if (starts.size() < 2) return false;
  const qint64 end = starts.size() > 2 ? starts[2] * 2352 : image.size();
  const QByteArray data = image.mid(starts[1] * 2352, end - starts[1] * 2352);
  QByteArray fmt(16, '\0');
  fmt[4] = 0x15;
  fmt[5] = 0x55;
  fmt[6] = 'X';
  fmt[7] = 'A';
  QByteArray riff = "CDXA" + QByteArray("fmt ") + Le32(16) + fmt + "data" +
                    Le32(static_cast<quint32>(data.size())) + data;
  riff = "RIFF" + Le32(static_cast<quint32>(riff.size())) + riff;
  QFile file(out);
  return file.open(QIODevice::WriteOnly) && file.write(riff) == riff.size();
}

}  // namespace

class TestOutputsEndToEnd : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_image;  // BASE of a two-clip BIN/CUE image
  QString m_dat;    // its first clip as a RIFF CD-XA file
  int m_cases = 0;

  QString Folder() {
    const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_cases));
    QDir().mkpath(folder);
    return folder;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    m_image = m_dir.filePath(QStringLiteral("disc"));
    WriteFile(m_image + ".xml",
              BuilderDescription({TestMediaPath("pal_vcd_6s.mpg"), TestMediaPath("pal_vcd.mpg")},
                                 "OUTPUTS", "1.000")
                  .toUtf8());
    const TRun build = RunProgram("vcdxbuild", {"-i", "bincue", "-o", "bin=" + m_image + ".bin",
                                                "-o", "cue=" + m_image + ".cue", m_image + ".xml"});
    QVERIFY2(build.Code == 0, qPrintable(build.Err));
    m_dat = m_dir.filePath(QStringLiteral("AVSEQ01.DAT"));
    QVERIFY(SecondTrackAsCdxa(m_image, m_dat));
  }

  // dat2mpg: an existing output is replaced only with --yes and only by a whole conversion;
  // a name with a double quote is used as given in every step; the result names the file
  // written and its size.
  void datToMpg_data() {
    QTest::addColumn<QString>("input");   // "dat": the CD-XA file, "mpg": a plain MPEG
    QTest::addColumn<QString>("output");  // in the case's folder
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("kept");  // the file that was there keeps its bytes
    QTest::newRow("existing output, no --yes")
        << "dat"
        << "out.mpg" << QStringList{} << 1 << "were not replaced" << true;
    QTest::newRow("existing output, --yes, conversion fails")
        << "mpg"
        << "out.mpg" << QStringList{"--yes"} << 1 << "is not a RIFF CD-XA" << true;
    QTest::newRow("existing output, --yes")
        << "dat"
        << "out.mpg" << QStringList{"--yes"} << 0 << "MPEG file written: " << false;
    QTest::newRow("double quote in the names")
        << "dat"
        << "q\"uote.mpg" << QStringList{} << 0 << "MPEG file written: " << true;
  }
  void datToMpg() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, says);
    QFETCH(bool, kept);
    const QString folder = Folder();
    // The file that must survive: the output itself, or for the quoted name the one a name
    // without its quotes would be.
    const bool quoted = output.contains('"');
    const QString precious = folder + "/" + (quoted ? QString(output).remove('"') : output);
    WriteFile(precious, "precious");
    QString in = input == "dat" ? folder + (quoted ? "/q\"uote.dat" : "/in.dat")
                                : TestMediaPath("pal_vcd.mpg");
    if (input == "dat") QVERIFY(QFile::copy(m_dat, in));
    const QString out = folder + "/" + output;
    const TRun run = Cli(QStringList{"dat2mpg", in, out} + extra);
    QVERIFY2(run.Code == code, qPrintable(run.Err));
    QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
    QCOMPARE(ReadAll(precious) == "precious", kept);
    if (code == 0) {
      QCOMPARE(ReadAll(out), ReadAll(TestMediaPath("pal_vcd_6s.mpg")));
      QCOMPARE(run.Out.trimmed(), out);
      QVERIFY2(run.Err.contains(out + QStringLiteral(" (%1 bytes)").arg(QFileInfo(out).size())),
               qPrintable(run.Err));
    }
    // Nothing of the run is left beside the files.
    QStringList expected{QFileInfo(precious).fileName()};
    if (input == "dat") expected << QFileInfo(in).fileName();
    if (code == 0 && out != precious) expected << output;
    expected.sort();
    QCOMPARE(Entries(folder), expected);
  }

  // cdxa2mpeg on a full disk writes part of the file, sizes it as if whole (the rest a hole)
  // and exits 0: the conversion fails, saying so, and leaves nothing on the disk.
  void datToMpgOnAFullDisk() {
    TSmallDisk disk(128);
    if (!disk.Mounted()) QSKIP("mounting a small disk needs root");
    const QString out = disk.Path("out.mpg");
    const TRun run = Cli({"dat2mpg", m_dat, out});
    QCOMPARE(run.Code, 1);
    QVERIFY2(run.Err.contains("was not written completely"), qPrintable(run.Err));
    QVERIFY2(run.Err.contains(out), qPrintable(run.Err));
    QCOMPARE(Entries(disk.Path()), QStringList{});
  }

  // A second rip into a folder replaces the first rip's files only with --yes: the first
  // description would point at another disc's videos. Without it the first rip stays whole and
  // the refusal names the files.
  void ripIntoAFolderThatHoldsARip_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::newRow("no --yes") << QStringList{} << 1;
    QTest::newRow("--yes") << QStringList{"--yes"} << 0;
  }
  void ripIntoAFolderThatHoldsARip() {
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    const QString folder = Folder();
    const TRun first = Cli({"rip", m_image + ".cue", "-o", folder + "/first.xml"});
    QVERIFY2(first.Code == 0, qPrintable(first.Err));
    WriteFile(folder + "/avseq01.mpg", "the first disc's video");
    const TRun second =
        Cli(QStringList{"rip", m_image + ".bin", "-o", folder + "/second.xml"} + extra);
    QVERIFY2(second.Code == code, qPrintable(second.Err));
    if (code != 0) {
      QVERIFY2(second.Err.contains(folder + "/avseq01.mpg"), qPrintable(second.Err));
      QCOMPARE(ReadAll(folder + "/avseq01.mpg"), QByteArray("the first disc's video"));
      QCOMPARE(Entries(folder), (QStringList{"avseq01.mpg", "avseq02.mpg", "first.xml"}));
    } else {
      QCOMPARE(ReadAll(folder + "/avseq01.mpg"), ReadAll(TestMediaPath("pal_vcd_6s.mpg")));
      QCOMPARE(Entries(folder),
               (QStringList{"avseq01.mpg", "avseq02.mpg", "first.xml", "second.xml"}));
    }
  }

  // The files a rip lists are those it wrote: the description-only and partial rips list no
  // file they did not extract, even when an earlier rip left one of that name.
  void ripListsWhatItWrote_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("listed");  // besides the description
    QTest::newRow("everything") << "" << QStringList{"avseq01.mpg", "avseq02.mpg"};
    QTest::newRow("--xml-only") << "--xml-only" << QStringList{};
    QTest::newRow("--no-sequences") << "--no-sequences" << QStringList{};
    QTest::newRow("--no-segments") << "--no-segments" << QStringList{"avseq01.mpg", "avseq02.mpg"};
  }
  void ripListsWhatItWrote() {
    QFETCH(QString, option);
    QFETCH(QStringList, listed);
    const QString folder = Folder();
    QStringList args{"rip", m_image + ".cue", "-o", folder + "/r.xml"};
    if (!option.isEmpty()) args << option;
    const TRun run = Cli(args);
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    QStringList expected{folder + "/r.xml"};
    for (const QString& name : listed) expected << folder + "/" + name;
    QCOMPARE(run.Out.split('\n', Qt::SkipEmptyParts), expected);
    for (const QString& f : expected) QVERIFY(QFileInfo(f).size() > 0);
  }
};

QTEST_GUILESS_MAIN(TestOutputsEndToEnd)
#include "tst_outputs_e2e.moc"
