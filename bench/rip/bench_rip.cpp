// Rips an image of 98 motion videos (copies of one small clip, built with vcdxbuild) with
// "corvida-cli rip", and with a bare vcdxrip in the same run: the program's own work (its checks,
// reading the ripper's output, listing what it extracted) against the ripper alone.
// Usage: bench_rip [VIDEOS (98)] [CLIP SECONDS (4)] [ROUNDS (5)]. Needs ffmpeg, vcdxbuild and
// vcdxrip.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "../BenchClips.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

qint64 Timed(const QString& program, const QStringList& args, const QString& workDir) {
  QProcess process;
  process.setWorkingDirectory(workDir);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  process.start(program, args);
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return -1;
  return timer.elapsed();
}

QString Description(const QStringList& clips) {
  QString items;
  for (int i = 0; i < clips.size(); ++i)
    items += QStringLiteral(
                 "<sequence-item src=\"%1\" id=\"seq%2\"><default-entry id=\"e%2\"/>"
                 "<entry id=\"c%2\">1.000</entry></sequence-item>\n")
                 .arg(clips[i])
                 .arg(i);
  return QStringLiteral(
             "<?xml version=\"1.0\"?>\n<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
             "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n"
             "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" "
             "version=\"2.0\"><info><album-id/><volume-count>1</volume-count>"
             "<volume-number>1</volume-number><restriction>0</restriction></info>"
             "<pvd><volume-id>BENCH</volume-id><system-id>CD-RTOS CD-BRIDGE</system-id>"
             "<application-id/><preparer-id/><publisher-id/></pvd>\n"
             "<sequence-items>\n%1</sequence-items></videocd>\n")
      .arg(items);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? atoi(argv[1]) : 98;
  const QString seconds = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("4");
  const int rounds = argc > 3 ? qMax(1, atoi(argv[3])) : 5;
  const QString builder = VcdImagerTools::Executable(TVcdTool::Build);
  const QString ripper = VcdImagerTools::Executable(TVcdTool::Rip);
  if (builder.isEmpty() || ripper.isEmpty()) {
    std::fprintf(stderr, "vcdxbuild or vcdxrip not found\n");
    return 1;
  }
  QTemporaryDir dir;
  const QStringList clips = MakeClipCopies(dir, seconds, count);
  if (clips.isEmpty()) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return 1;
  }
  const QString xml = dir.filePath(QStringLiteral("bench.xml"));
  QFile file(xml);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(Description(clips).toUtf8());
  file.close();
  const QString image = dir.filePath(QStringLiteral("bench"));
  if (Timed(builder,
            {QStringLiteral("-i"), QStringLiteral("bincue"), QStringLiteral("-o"),
             QStringLiteral("bin=") + image + QStringLiteral(".bin"), QStringLiteral("-o"),
             QStringLiteral("cue=") + image + QStringLiteral(".cue"), xml},
            dir.path()) < 0) {
    std::fprintf(stderr, "the image could not be built\n");
    return 1;
  }
  std::printf("%d motion videos, image of %lld bytes\n", count,
              static_cast<long long>(QFile(image + QStringLiteral(".bin")).size()));

  const QString cliFolder = dir.filePath(QStringLiteral("cli"));
  const QString bareFolder = dir.filePath(QStringLiteral("bare"));
  QDir().mkpath(cliFolder);
  QDir().mkpath(bareFolder);
  const QString cli = QStringLiteral(CORVIDA_CLI_PATH);
  const QStringList cliArgs{QStringLiteral("rip"), image + QStringLiteral(".bin"),
                            QStringLiteral("-o"), cliFolder + QStringLiteral("/rip.xml")};
  const QStringList bareArgs{QStringLiteral("-v"),
                             QStringLiteral("--gui"),
                             QStringLiteral("-p"),
                             QStringLiteral("-o"),
                             bareFolder + QStringLiteral("/rip.xml"),
                             QStringLiteral("--bin-file=") + image + QStringLiteral(".bin")};
  if (Timed(cli, cliArgs, cliFolder) < 0 || Timed(ripper, bareArgs, bareFolder) < 0) {
    std::fprintf(stderr, "a first run failed\n");
    return 1;
  }
  QList<qint64> ours, bare;
  for (int r = 0; r < rounds; ++r) {
    ours << Timed(cli, cliArgs, cliFolder);
    bare << Timed(ripper, bareArgs, bareFolder);
    if (ours.last() < 0 || bare.last() < 0) {
      std::fprintf(stderr, "round %d failed\n", r + 1);
      return 1;
    }
  }
  const auto median = [](QList<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const auto best = [](QList<qint64> v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("corvida-cli rip: best %lld ms, median %lld ms\n", static_cast<long long>(best(ours)),
              static_cast<long long>(median(ours)));
  std::printf("bare vcdxrip:    best %lld ms, median %lld ms\n", static_cast<long long>(best(bare)),
              static_cast<long long>(median(bare)));
  std::printf(
      "ratio: best %.3f, median %.3f (goal at most 1.10)\n",
      static_cast<double>(best(ours)) / static_cast<double>(qMax<qint64>(1, best(bare))),
      static_cast<double>(median(ours)) / static_cast<double>(qMax<qint64>(1, median(bare))));
  return 0;
}
