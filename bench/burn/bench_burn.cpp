// Simulates the burn of a Video CD image of many motion videos on the emulated writer (the
// real cdrdao with tests/tools' SG_IO emulation) with "corvida-cli burn --simulate", and with a
// bare "cdrdao write --simulate" of the same arguments on the same image: the program's own
// work (the disc information it asks first, reading cdrdao's lines, the progress) against
// cdrdao alone.
// Two paces: the emulated drive answering at once (the comparison then measures start-up
// and the disc information run against cdrdao alone, a fixed cost of some 100 ms), and the
// emulated drive writing at 48x as a real writer does at best (the comparison a user sees).
// Usage: bench_burn [VIDEOS (20)] [CLIP SECONDS (4)] [ROUNDS (3)]. Needs ffmpeg and vcdxbuild.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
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

qint64 Timed(const QString& program, const QStringList& args, const QString& workDir,
             const QProcessEnvironment& env) {
  QProcess process;
  process.setWorkingDirectory(workDir);
  process.setProcessEnvironment(env);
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
                 "</sequence-item>\n")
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
  if (clips.isEmpty()) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return 1;
  }
  QFile file(dir.filePath(QStringLiteral("bench.xml")));
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(Description(clips).toUtf8());
  file.close();
  const QProcessEnvironment env = Emulated(dir.filePath(QStringLiteral("disc")));
  if (Timed(QStringLiteral("vcdxbuild"),
            {QStringLiteral("-i"), QStringLiteral("bincue"), QStringLiteral("-o"),
             QStringLiteral("bin=bench.bin"), QStringLiteral("-o"), QStringLiteral("cue=bench.cue"),
             QStringLiteral("bench.xml")},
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
    if (Timed(cli, cliArgs, dir.path(), paced) < 0 ||
        Timed(wrapper, bareArgs, dir.path(), paced) < 0) {
      std::fprintf(stderr, "a first run failed\n");
      return 1;
    }
    QList<qint64> ours, bare;
    for (int r = 0; r < rounds; ++r) {
      ours << Timed(cli, cliArgs, dir.path(), paced);
      bare << Timed(wrapper, bareArgs, dir.path(), paced);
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
    std::printf("  corvida-cli burn --simulate:  best %lld ms, median %lld ms\n",
                static_cast<long long>(best(ours)), static_cast<long long>(median(ours)));
    std::printf("  bare cdrdao write --simulate: best %lld ms, median %lld ms\n",
                static_cast<long long>(best(bare)), static_cast<long long>(median(bare)));
    std::printf(
        "  ratio: best %.3f, median %.3f (goal at most 1.10)\n",
        static_cast<double>(best(ours)) / static_cast<double>(qMax<qint64>(1, best(bare))),
        static_cast<double>(median(ours)) / static_cast<double>(qMax<qint64>(1, median(bare))));
  }
  return 0;
}
