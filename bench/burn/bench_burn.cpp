// Simulates the burn of a Video CD image of many motion videos on the emulated writer (the
// real cdrdao with tests/tools' SG_IO emulation) with "corvida-cli burn --simulate", which runs
// the simulation alone, and with a bare "cdrdao write --simulate" of the same arguments on the
// same image: the program's own work (its start-up, reading cdrdao's lines, the progress)
// against cdrdao alone.
// Two paces: the emulated drive answering at once (the comparison then measures the fixed cost
// of corvida-cli's start-up and of its reading of cdrdao's lines), and the emulated drive
// writing at 48x as a real writer does at best (the comparison a user sees).
// Usage: bench_burn [VIDEOS (20)] [CLIP SECONDS (4)] [ROUNDS (3); ten times as many at once].
// Needs ffmpeg and vcdxbuild.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "../BenchClips.h"

namespace {

QProcessEnvironment Emulated(const QString& stateFile) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PATH"), QStringLiteral(CORVIDA_EMULATED_CDRDAO_DIR) +
                                         QLatin1Char(':') + env.value(QStringLiteral("PATH")));
  env.insert(QStringLiteral("FAKESG_DEVICE"), QStringLiteral("/dev/fakecd"));
  env.insert(QStringLiteral("FAKESG_STATE"), stateFile);
  return env;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? atoi(argv[1]) : 20;
  const QString seconds = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("4");
  const int rounds = argc > 3 ? qMax(1, atoi(argv[3])) : 3;
  const QString wrapper = QStringLiteral(CORVIDA_EMULATED_CDRDAO_DIR) + QStringLiteral("/cdrdao");
  if (!QFileInfo(wrapper).isExecutable() ||
      QStandardPaths::findExecutable(QStringLiteral("vcdxbuild")).isEmpty()) {
    std::fprintf(stderr, "the emulated cdrdao (build fakesg) or vcdxbuild is missing\n");
    return 1;
  }
  QTemporaryDir dir;
  const QStringList clips = MakeClipCopies(dir, seconds, count);
  if (clips.isEmpty()) return 1;
  QFile file(dir.filePath(QStringLiteral("bench.xml")));
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(ClipsDescription(clips, false).toUtf8());
  file.close();
  const QProcessEnvironment env = Emulated(dir.filePath(QStringLiteral("disc")));
  if (TimedRun(QStringLiteral("vcdxbuild"),
               {QStringLiteral("-i"), QStringLiteral("bincue"), QStringLiteral("-o"),
                QStringLiteral("bin=bench.bin"), QStringLiteral("-o"),
                QStringLiteral("cue=bench.cue"), QStringLiteral("bench.xml")},
               dir.path(), env) < 0) {
    std::fprintf(stderr, "the image could not be built\n");
    return 1;
  }
  std::printf("%d motion videos, image of %lld bytes\n", count,
              static_cast<long long>(QFile(dir.filePath(QStringLiteral("bench.bin"))).size()));
  const QString cue = dir.filePath(QStringLiteral("bench.cue"));
  const QString cli = QStringLiteral(CORVIDA_CLI_PATH);
  const QStringList cliArgs{QStringLiteral("burn"),
                            cue,
                            QStringLiteral("--simulate"),
                            QStringLiteral("--device"),
                            QStringLiteral("/dev/fakecd"),
                            QStringLiteral("--speed"),
                            QStringLiteral("8")};
  // What corvida-cli passes cdrdao for that burn.
  const QStringList bareArgs{QStringLiteral("write"),
                             QStringLiteral("-v"),
                             QStringLiteral("2"),
                             QStringLiteral("--reload"),
                             QStringLiteral("--speed"),
                             QStringLiteral("8"),
                             QStringLiteral("--device"),
                             QStringLiteral("/dev/fakecd"),
                             QStringLiteral("-n"),
                             QStringLiteral("--simulate"),
                             cue};
  for (const char* pace : {"", "8467"}) {
    QProcessEnvironment paced = env;
    if (*pace) paced.insert(QStringLiteral("FAKESG_KBPS"), QString::fromLatin1(pace));
    std::printf("%s\n",
                *pace ? "emulated drive at 48x (8467 KB/s):" : "emulated drive answering at once:");
    // A round at once takes a tenth of a second and varies with the machine: ten times as many.
    const std::optional<TRoundTimes> times = TimeInTurns(
        *pace ? rounds : 10 * rounds, [&] { return TimedRun(cli, cliArgs, dir.path(), paced); },
        [&] { return TimedRun(wrapper, bareArgs, dir.path(), paced); });
    if (!times) return 1;
    PrintComparison("  ", "corvida-cli burn --simulate: ", "bare cdrdao write --simulate:", *times);
  }
  return 0;
}
