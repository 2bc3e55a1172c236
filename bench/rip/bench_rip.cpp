// Rips an image of 98 motion videos (copies of one small clip, built with vcdxbuild) with
// "corvida-cli rip", and with a bare vcdxrip in the same run: the program's own work (its checks,
// reading the ripper's output, listing what it extracted) against the ripper alone.
// Usage: bench_rip [VIDEOS (98)] [CLIP SECONDS (4)] [ROUNDS (5)]. Needs ffmpeg, vcdxbuild and
// vcdxrip.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "../BenchClips.h"
#include "vcdimager/VcdImagerTools.h"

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
  if (clips.isEmpty()) return 1;
  const QString xml = dir.filePath(QStringLiteral("bench.xml"));
  QFile file(xml);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(ClipsDescription(clips, true).toUtf8());
  file.close();
  const QString image = dir.filePath(QStringLiteral("bench"));
  if (TimedRun(builder,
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
  const std::optional<TRoundTimes> times = TimeInTurns(
      rounds, [&] { return TimedRun(cli, cliArgs, cliFolder); },
      [&] { return TimedRun(ripper, bareArgs, bareFolder); });
  if (!times) return 1;
  PrintComparison("", "corvida-cli rip:", "bare vcdxrip:   ", *times);
  return 0;
}
