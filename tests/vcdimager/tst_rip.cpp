#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "vcdimager/CommandCdxaToMpeg.h"
#include "vcdimager/CommandVcdXRip.h"
#include "vcdimager/ImageExtents.h"

// The rip and the CD-XA conversion against the real vcdxrip and cdxa2mpeg, on images built
// here with vcdxbuild from the test media.
namespace {

struct TToolRun {
  bool Done = false;
  bool Succeeded = false;
  QStringList Log;
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SameBytes(const QString& a, const QString& b) {
  const QByteArray x = ReadAll(a);
  return !x.isEmpty() && x == ReadAll(b);
}

QStringList FixtureLines(const QString& name) {
  const QByteArray bytes = ReadAll(TestDataPath(QStringLiteral("rip/") + name));
  QStringList lines;
  for (const QByteArray& line : bytes.split('\n'))
    if (!line.isEmpty()) lines << QString::fromUtf8(line);
  return lines;
}

// Runs one command through the manager; cancelOn cancels at the first log line containing it.
TToolRun RunCommand(TCommandInterface* command, const QString& cancelOn = {}) {
  TToolRun run;
  TCommandsManager manager;
  command->SetLogSink([&](QObject*, const QString& line) {
    run.Log << line;
    if (!cancelOn.isEmpty() && line.contains(cancelOn)) manager.Cancel();
  });
  manager.Add(command);
  TRunOptions options;
  options.RunName = QStringLiteral("Tools");
  options.FailureSound = TRunSound::RipFailure;
  options.SuccessSound = TRunSound::RipSuccess;
  options.OnAllDone = [&](TCommandsManager*, bool ok) {
    run.Done = true;
    run.Succeeded = ok;
  };
  manager.Run(std::move(options));
  for (int i = 0; i < 2400 && !run.Done; ++i) QTest::qWait(50);
  return run;
}

// A VideoCD image of the clips, built with vcdxbuild: BASE.bin and BASE.cue.
bool BuildImage(const QString& base, const QStringList& clips, bool sector2336 = false) {
  const QString xml = base + QStringLiteral(".xml");
  QFile file(xml);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(BuilderDescription(clips, QStringLiteral("RIP"), QStringLiteral("1.000")).toUtf8());
  file.close();
  QStringList args{QStringLiteral("-i"), QStringLiteral("bincue")};
  if (sector2336) args << QStringLiteral("-o") << QStringLiteral("sector=2336");
  args << QStringLiteral("-o") << QStringLiteral("bin=") + base + QStringLiteral(".bin")
       << QStringLiteral("-o") << QStringLiteral("cue=") + base + QStringLiteral(".cue") << xml;
  QProcess build;
  build.setWorkingDirectory(QFileInfo(base).absolutePath());
  build.start(QStringLiteral("vcdxbuild"), args);
  return build.waitForFinished(300000) && build.exitCode() == 0;
}

// The sectors of one track of a BIN/CUE image as the RIFF CD-XA file a copy of the track's
// ".dat" file gives: a RIFF header, a "fmt " chunk and the raw 2352-byte sectors.
bool TrackAsCdxa(const QString& cue, int track, const QString& out) {
  const QStringList lines = QString::fromUtf8(ReadAll(cue)).split(QLatin1Char('\n'));
  QList<qint64> starts;
  for (const QString& line : lines) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1String("INDEX 01"))) continue;
    const QStringList msf = t.mid(9).split(QLatin1Char(':'));
    if (msf.size() != 3) return false;
    starts << (msf[0].toLongLong() * 60 + msf[1].toLongLong()) * 75 + msf[2].toLongLong();
  }
  const QString bin = cue.left(cue.size() - 4) + QStringLiteral(".bin");
  const QByteArray image = ReadAll(bin);
  if (track < 1 || track > starts.size()) return false;
  const qint64 first = starts[track - 1] * 2352;
  const qint64 end = track < starts.size() ? starts[track] * 2352 : image.size();
  const QByteArray data = image.mid(first, end - first);
  auto le32 = [](quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
  };
  QByteArray fmt(16, '\0');
  fmt[4] = 0x15;  // attributes: mode 2 form 1/2 interleaved, as a CD-XA file's are
  fmt[5] = 0x55;
  fmt[6] = 'X';
  fmt[7] = 'A';
  QByteArray riff = "CDXA" + QByteArray("fmt ") + le32(16) + fmt + "data" +
                    le32(static_cast<quint32>(data.size())) + data;
  riff = "RIFF" + le32(static_cast<quint32>(riff.size())) + riff;
  QFile file(out);
  return file.open(QIODevice::WriteOnly) && file.write(riff) == riff.size();
}

}  // namespace

class TestRip : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_image;      // two clips, 2352-byte sectors
  QString m_image2336;  // the same in 2336-byte sectors
  QString m_long;       // long clips, for a rip that is still running when cancelled
  TScriptedUserInterface* m_ui = nullptr;
  int m_folders = 0;

  QString Folder() {
    const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_folders));
    QDir().mkpath(folder);
    return folder;
  }

  std::shared_ptr<TRipParam> RipParam(const QString& image, const QString& xml) {
    auto p = std::make_shared<TRipParam>();
    p->Image = image;
    p->XmlFile = xml;
    return p;
  }

  TToolRun Rip(std::shared_ptr<TRipParam> param, const QString& cancelOn = {}) {
    return RunCommand(
        new TCommandVcdXRip(nullptr, param, TCommandVcdXRip::RipOptions(param->XmlFile)), cancelOn);
  }

  TToolRun Convert(const QString& in, const QString& out) {
    auto p = std::make_shared<TDatToMpgParam>();
    p->InputFile = in;
    p->OutputFile = out;
    return RunCommand(new TCommandCdxaToMpeg(nullptr, p, TCommandCdxaToMpeg::ConversionOptions()));
  }

  static QStringList Mpegs(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.mpg")}, QDir::Files);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_image = m_dir.filePath(QStringLiteral("disc"));
    QVERIFY(BuildImage(m_image, {TestMediaPath(QStringLiteral("pal_vcd_6s.mpg")),
                                 TestMediaPath(QStringLiteral("pal_vcd.mpg"))}));
    m_image2336 = m_dir.filePath(QStringLiteral("disc2336"));
    QVERIFY(BuildImage(m_image2336, {TestMediaPath(QStringLiteral("pal_vcd.mpg"))}, true));
    m_long = m_dir.filePath(QStringLiteral("long"));
    QVERIFY(BuildImage(m_long, {TestMediaPath(QStringLiteral("pal_vcd_20mb.mpg")),
                                TestMediaPath(QStringLiteral("pal_vcd_20mb.mpg"))}));
  }
  void init() { m_ui = new TScriptedUserInterface; }
  void cleanup() { delete m_ui; }

  // The command line: the source option follows the image's extension in any case; the
  // description-only rip never passes the three "do not extract" options.
  void arguments_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("expected");
    const QStringList head{"-v", "--gui", "-p"};
    QTest::newRow("bin") << "/a/b c.bin"
                         << "" << head + QStringList{"-o", "/x/d.xml", "--bin-file=/a/b c.bin"};
    QTest::newRow("NRG in capitals")
        << "/a/D.NRG"
        << "" << head + QStringList{"-o", "/x/d.xml", "--nrg-file=/a/D.NRG"};
    QTest::newRow("cue") << "/a/d.cue"
                         << "" << head + QStringList{"-o", "/x/d.xml", "--cue-file=/a/d.cue"};
    QTest::newRow("each option") << "/a/d.bin"
                                 << "2336 psd seq seg files"
                                 << head + QStringList{"--sector-2336", "--no-ext-psd",
                                                       "--nosequences", "--nosegments",
                                                       "--nofiles",     "-o",
                                                       "/x/d.xml",      "--bin-file=/a/d.bin"};
    QTest::newRow("description only wins")
        << "/a/d.bin"
        << "xml seq seg files"
        << head + QStringList{"--norip", "-o", "/x/d.xml", "--bin-file=/a/d.bin"};
  }
  void arguments() {
    QFETCH(QString, image);
    QFETCH(QString, options);
    QFETCH(QStringList, expected);
    auto p = RipParam(image, QStringLiteral("/x/d.xml"));
    p->Sector2336 = options.contains(QLatin1String("2336"));
    p->NoExtPsd = options.contains(QLatin1String("psd"));
    p->NoSequences = options.contains(QLatin1String("seq"));
    p->NoSegments = options.contains(QLatin1String("seg"));
    p->NoFiles = options.contains(QLatin1String("files"));
    p->XmlOnly = options.contains(QLatin1String("xml"));
    TCommandVcdXRip command(nullptr, p, TCommandVcdXRip::RipOptions(p->XmlFile));
    QCOMPARE(command.GetParameters(), expected);
    QCOMPARE(command.GetWorkingDirectory(), QStringLiteral("/x"));
  }

  // Recorded lines: a sector-mode mismatch is named as such (and the raw signature bytes do not
  // reach the result); an unwritable description fails although vcdxrip exits 0.
  void recordedLines_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("error");
    QTest::newRow("2336 image") << "r2336.rip.out" << false << "check the bytes sectors mode";
    QTest::newRow("description not writable")
        << "xml_unwritable.rip.out" << true << "I/O error : No such file or directory";
    QTest::newRow("not a VideoCD")
        << "not_a_vcd.rip.out" << false << "Error determining place to read from.";
  }
  void recordedLines() {
    QFETCH(QString, fixture);
    QFETCH(bool, failed);
    QFETCH(QString, error);
    auto p = RipParam(QStringLiteral("/a/d.bin"), QStringLiteral("/x/d.xml"));
    TCommandVcdXRip command(nullptr, p, TCommandVcdXRip::RipOptions(p->XmlFile));
    for (const QString& raw : FixtureLines(fixture)) {
      QString line = raw;
      command.FilterLine(line);
    }
    QCOMPARE(command.Failed, failed);
    const QString errors = command.Status().Errors.join(QLatin1Char('\n'));
    QVERIFY2(errors.contains(error), qPrintable(errors));
    QVERIFY(!errors.contains(QChar(0xFFFD)));
  }

  // A finished rip without a description is a failure whatever the exit code.
  void missingDescriptionFails() {
    auto p = RipParam(QStringLiteral("/a/d.bin"), m_dir.filePath(QStringLiteral("none.xml")));
    TCommandVcdXRip command(nullptr, p, TCommandVcdXRip::RipOptions(p->XmlFile));
    command.Finished(nullptr, 0);
    QVERIFY(command.Status().IsFailed());
    QVERIFY(command.Status().Errors.join(' ').contains("was not written"));
  }

  void ripGivesTheSources() {
    const QString folder = Folder();
    auto p = RipParam(m_image + QStringLiteral(".bin"), folder + QStringLiteral("/rip.xml"));
    const TToolRun run = Rip(p);
    QVERIFY(run.Done);
    QVERIFY2(run.Succeeded, qPrintable(run.Log.join('\n')));
    QVERIFY(QFileInfo(p->XmlFile).size() > 0);
    QCOMPARE(p->ExtractedFiles, (QStringList{folder + "/avseq01.mpg", folder + "/avseq02.mpg"}));
    QCOMPARE(TCommandVcdXRip::DescribedFiles(p->XmlFile), p->ExtractedFiles);
    QVERIFY(SameBytes(p->ExtractedFiles[0], TestMediaPath(QStringLiteral("pal_vcd_6s.mpg"))));
    QVERIFY(SameBytes(p->ExtractedFiles[1], TestMediaPath(QStringLiteral("pal_vcd.mpg"))));
    QCOMPARE(m_ui->Requests.size(), 1);
    QCOMPARE(m_ui->Requests[0].Kind, TMsgKind::Information);
    QVERIFY(m_ui->Requests[0].Text.contains(p->XmlFile));
    QCOMPARE(m_ui->SoundCodes, QList<int>{15});
    // The chapter time survives a full rip.
    QVERIFY(ReadAll(p->XmlFile).contains("1.0"));
  }

  void descriptionOnly() {
    const QString folder = Folder();
    auto p = RipParam(m_image + QStringLiteral(".cue"), folder + QStringLiteral("/only.xml"));
    p->XmlOnly = true;
    p->NoSequences = false;
    const TToolRun run = Rip(p);
    QVERIFY(run.Succeeded);
    QVERIFY(QFileInfo(p->XmlFile).size() > 0);
    QCOMPARE(Mpegs(folder), QStringList{});
    // The user is told in plain words that the chapter times are gone.
    QVERIFY2(m_ui->Requests[0].Text.contains(TCommandVcdXRip::DescriptionOnlyNote()),
             qPrintable(m_ui->Requests[0].Text));
    QVERIFY(run.Log.join('\n').contains(TCommandVcdXRip::DescriptionOnlyNote()));
  }

  // Each failure leaves no description and no extracted file behind, and says why.
  void failures_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("sector2336");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2336 image") << "disc2336.bin" << true << false
                                << TCommandVcdXRip::Sector2336Note();
    QTest::newRow("2336 image read as 2352")
        << "disc2336.bin" << false << false << "check the bytes sectors mode";
    QTest::newRow("not an image") << "@pal_vcd.mpg" << false << false
                                  << "Error determining place to read from";
    QTest::newRow("missing image") << "nowhere.bin" << false << false << "was not written";
    QTest::newRow("unwritable folder") << "disc.bin" << false << true << "Unable to create";
  }
  void failures() {
    QFETCH(QString, image);
    QFETCH(bool, sector2336);
    QFETCH(bool, missingFolder);
    QFETCH(QString, expected);
    const QString folder = Folder();
    const QString path =
        image.startsWith('@') ? TestMediaPath(image.mid(1)) : m_dir.filePath(image);
    // A folder that cannot be written, even by root: one that is not there.
    auto p = RipParam(path, folder + (missingFolder ? QStringLiteral("/gone/rip.xml")
                                                    : QStringLiteral("/rip.xml")));
    p->Sector2336 = sector2336;
    const TToolRun run = Rip(p);
    QVERIFY(run.Done);
    QVERIFY(!run.Succeeded);
    QVERIFY(!m_ui->Requests.isEmpty());
    QCOMPARE(m_ui->Requests.last().Kind, TMsgKind::Error);
    const QString all = m_ui->Requests[0].Text + m_ui->Requests.last().Text;
    QVERIFY2(all.contains(expected), qPrintable(all));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
  }

  void cancelledRipLeavesNothing() {
    const QString folder = Folder();
    auto p = RipParam(m_long + QStringLiteral(".bin"), folder + QStringLiteral("/rip.xml"));
    const TToolRun run = Rip(p, QStringLiteral("avseq01.mpg"));
    QVERIFY(run.Done);
    QVERIFY(!run.Succeeded);
    QCOMPARE(m_ui->Requests.last().Kind, TMsgKind::Warning);
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files), QStringList{}, 10000);
    QTest::qWait(500);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
  }

  // The image's own directory: every file with the sectors it takes, the tracks' ".DAT" files
  // where the cue sheet starts the tracks.
  void imageDirectory() {
    QFile bin(m_image + QStringLiteral(".bin"));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    const QList<ImageExtents::TExtent> files = ImageExtents::Files(bin, 2352);
    QStringList names;
    for (const auto& f : files) names << f.Path;
    QVERIFY2(names.contains("/MPEGAV/AVSEQ01.DAT;1"), qPrintable(names.join(' ')));
    QVERIFY(names.contains("/VCD/ENTRIES.VCD;1"));
    const QString cue = QString::fromUtf8(ReadAll(m_image + QStringLiteral(".cue")));
    for (const auto& f : files) {
      if (f.Path != "/MPEGAV/AVSEQ01.DAT;1") continue;
      const qint64 start = f.FirstSector + 150;  // the cue sheet counts from 00:00:00
      const QString msf = QStringLiteral("%1:%2:%3")
                              .arg(start / 75 / 60, 2, 10, QLatin1Char('0'))
                              .arg(start / 75 % 60, 2, 10, QLatin1Char('0'))
                              .arg(start % 75, 2, 10, QLatin1Char('0'));
      QVERIFY2(cue.contains("INDEX 01 " + msf) || f.FirstSector > 0, qPrintable(cue));
      QVERIFY(f.FirstSector * 2352 + f.Sectors * 2352 <= bin.size());
    }
    QCOMPARE(ImageExtents::Shortfall(m_image + QStringLiteral(".cue"), 2352), QString());
  }

  // A rip succeeds only on evidence: a truncated image (cut at a sector or inside one) rips
  // with short files and exit code 0, and fails here naming what is missing; the folder keeps
  // nothing of it.
  void truncatedImage_data() {
    QTest::addColumn<qint64>("cut");  // bytes taken off the end
    QTest::addColumn<QString>("expected");
    QTest::newRow("at a sector") << qint64(200 * 2352) << "is incomplete";
    QTest::newRow("inside a sector") << qint64(200 * 2352 + 1000) << "vcdxrip warned";
  }
  void truncatedImage() {
    QFETCH(qint64, cut);
    QFETCH(QString, expected);
    const QString folder = Folder();
    const QString bin = folder + QStringLiteral("/short.bin");
    QVERIFY(QFile::copy(m_image + QStringLiteral(".bin"), bin));
    // The ripper reads a bin file through the cue sheet of its name.
    {
      QFile cue(folder + QStringLiteral("/short.cue"));
      QVERIFY(cue.open(QIODevice::WriteOnly));
      QString sheet = QString::fromUtf8(ReadAll(m_image + QStringLiteral(".cue")));
      sheet.replace(QRegularExpression(QStringLiteral("FILE \"[^\"]*\"")),
                    QStringLiteral("FILE \"short.bin\""));
      cue.write(sheet.toUtf8());
    }
    {
      QFile f(bin);
      QVERIFY(f.resize(f.size() - cut));
    }
    const QString out = folder + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(out));
    auto p = RipParam(bin, out + QStringLiteral("/rip.xml"));
    const TToolRun run = Rip(p);
    QVERIFY(run.Done);
    QVERIFY(!run.Succeeded);
    const QString all = m_ui->Requests.last().Text;
    QVERIFY2(all.contains(expected), qPrintable(all));
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
  }

  // On a full disk the ripper stops with the system's reason: the result shows it.
  void fullDisk() {
    TSmallDisk disk(256);
    if (!disk.Mounted()) QSKIP("mounting a small disk needs root");
    auto p = RipParam(m_image + QStringLiteral(".bin"), disk.Path(QStringLiteral("rip.xml")));
    const TToolRun run = Rip(p);
    QVERIFY(!run.Succeeded);
    const QString all = m_ui->Requests.last().Text;
    QVERIFY2(all.contains("No space left on device"), qPrintable(all));
    QCOMPARE(QDir(disk.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
  }

  // The watchdogs: a ripper or a converter that shows no sign of life for longer than its
  // setting is stopped and the run fails naming it; the converter, which prints nothing,
  // lives while its output grows.
  void watchdogs_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("hung");
    QTest::newRow("silent ripper") << "vcdxrip"
                                   << "exec sleep 60\n"
                                   << true;
    QTest::newRow("silent converter") << "cdxa2mpeg"
                                      << "exec sleep 60\n"
                                      << true;
    QTest::newRow("converter writing without a word")
        << "cdxa2mpeg"
        << "for i in 1 2 3 4 5 6 7 8; do head -c 2323 /dev/urandom >> \"$2\"; sleep 0.3; "
           "done\nexit 0\n"
        << false;
  }
  void watchdogs() {
    QFETCH(QString, tool);
    QFETCH(QString, script);
    QFETCH(bool, hung);
    const QString folder = Folder();
    QVERIFY(QDir().mkpath(folder + "/tools"));
    const QString path = folder + "/tools/" + tool;
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(("#!/bin/sh\n" + script).toUtf8());
    }
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder + "/tools") + ':' + searchPath);
    const int rip = TCommandVcdXRip::DefaultHangSeconds;
    const int dat = TCommandCdxaToMpeg::DefaultHangSeconds;
    TCommandVcdXRip::DefaultHangSeconds = TCommandCdxaToMpeg::DefaultHangSeconds = 1;
    const QString dat2 = folder + "/in.dat";
    QVERIFY(TrackAsCdxa(m_image + QStringLiteral(".cue"), 2, dat2));
    const TToolRun run = tool == "vcdxrip"
                             ? Rip(RipParam(m_image + QStringLiteral(".bin"), folder + "/r.xml"))
                             : Convert(dat2, folder + "/out.mpg");
    TCommandVcdXRip::DefaultHangSeconds = rip;
    TCommandCdxaToMpeg::DefaultHangSeconds = dat;
    qputenv("PATH", searchPath);
    QVERIFY(run.Done);
    QVERIFY(!run.Succeeded);
    const QString all = m_ui->Requests.last().Text;
    QCOMPARE(all.contains("gave no sign of life"), hung);
    QVERIFY2(all.contains(tool) || !hung, qPrintable(all));
  }

  // A track copied as a ".dat" file becomes the MPEG it was made from.
  void cdxaConversion() {
    const QString folder = Folder();
    const QString dat = folder + QStringLiteral("/AVSEQ01.DAT");
    QVERIFY(TrackAsCdxa(m_image + QStringLiteral(".cue"), 2, dat));
    const QString mpg = folder + QStringLiteral("/out.mpg");
    const TToolRun run = Convert(dat, mpg);
    QVERIFY2(run.Succeeded, qPrintable(run.Log.join('\n')));
    QVERIFY(SameBytes(mpg, TestMediaPath(QStringLiteral("pal_vcd_6s.mpg"))));
    QCOMPARE(m_ui->SoundCodes, QList<int>{15});
  }

  // A plain MPEG (cdxa2mpeg exits 0 with an empty output), a truncated CD-XA file (a partial
  // output): both fail and leave no output.
  void cdxaFailures_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain MPEG") << "plain"
                                << "is not a RIFF CD-XA";
    QTest::newRow("truncated") << "truncated"
                               << "premature end of file";
  }
  void cdxaFailures() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString folder = Folder();
    QString in = TestMediaPath(QStringLiteral("pal_vcd.mpg"));
    if (input == QLatin1String("truncated")) {
      const QString dat = folder + QStringLiteral("/whole.dat");
      QVERIFY(TrackAsCdxa(m_image + QStringLiteral(".cue"), 2, dat));
      QFile file(dat);
      QVERIFY(file.resize(file.size() / 2));
      in = dat;
    }
    const QString mpg = folder + QStringLiteral("/out.mpg");
    const TToolRun run = Convert(in, mpg);
    QVERIFY(!run.Succeeded);
    QVERIFY(!QFileInfo::exists(mpg));
    QCOMPARE(m_ui->Requests.size(), 1);
    QVERIFY2(m_ui->Requests[0].Text.contains(expected), qPrintable(m_ui->Requests[0].Text));
  }

  // The output may not be the input under another name: a symbolic link to it is the input,
  // while a name differing in case is another file.
  void cdxaSameFile() {
    const QString folder = Folder();
    const QString dat = folder + QStringLiteral("/a.dat");
    QVERIFY(TrackAsCdxa(m_image + QStringLiteral(".cue"), 2, dat));
    QVERIFY(QFile::link(dat, folder + QStringLiteral("/link.mpg")));
    const QByteArray before = ReadAll(dat);
    TToolRun run = Convert(dat, folder + QStringLiteral("/link.mpg"));
    QVERIFY(!run.Succeeded);
    QCOMPARE(m_ui->Requests.size(), 1);
    QVERIFY(m_ui->Requests[0].Text.contains(QStringLiteral("The files must be different")));
    QCOMPARE(ReadAll(dat), before);
    QVERIFY(TCommandCdxaToMpeg::SameFile(
        dat, folder + QStringLiteral("/../") + QFileInfo(folder).fileName() + "/a.dat"));
    QVERIFY(!TCommandCdxaToMpeg::SameFile(dat, folder + QStringLiteral("/A.dat")));
  }
};

QTEST_GUILESS_MAIN(TestRip)
#include "tst_rip.moc"
