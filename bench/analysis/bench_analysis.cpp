// Analyses 200 copies of one small clip through the command manager, the way the add-files run
// does it (one vcdxminfo per file), and compares with a shell loop of bare vcdxminfo runs over
// the same files; then with two slots (two analyses side by side) against one; then analyses
// them again, now from the analysis cache.
// Usage: bench_analysis [FILES] (default 200). Needs ffmpeg and vcdxminfo.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "../BenchClips.h"
#include "exec/CommandsManager.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/LoadSaveVCDxmInfo.h"

namespace {

// One manager run: its wall time, how many items came back analysed, how many the cache served and
// how many lines reached the log sink.
struct TPass {
  qint64 ms = 0;
  int analysed = 0;
  int fromCache = 0;
  qint64 logLines = 0;
};

// Builds the analysis batch for `files`, counts results in the finished handler and the log sink,
// runs it on `slotCount` slots and spins the event loop until the manager reports all done.
TPass RunManager(const QStringList& files, int slotCount = 1) {
  TPass pass;
  TCommandsManager manager;
  const TCommandFinishedHandler finished = [&](TCommandInterface* sender, TExecuteStatus&, bool&,
                                               TCommandParam* param) {
    // The parameter comes from MakeAnalysisBatch, so it is a minfo parameter; an item not analysed
    // is not counted.
    auto* p = static_cast<TMinfoParam*>(param);
    if (p->Item && p->Item->Analysed()) ++pass.analysed;
    if (static_cast<TCommandVcdXMinfo*>(sender)->FromCache()) ++pass.fromCache;
  };
  const TLogSink sink = [&](QObject*, const QString&) { ++pass.logLines; };
  for (TCommandInterface* c : MakeAnalysisBatch(files, false, {}, finished, sink)) manager.Add(c);
  bool done = false;
  QElapsedTimer timer;
  timer.start();
  TRunOptions options;
  options.RunName = QStringLiteral("MpegFilesVcdAddRequest");
  // A failing file does not end the run; it shows up as a shortfall in `analysed` instead.
  options.StopOnFailure = false;
  options.OnAllDone = [&](TCommandsManager*, bool) { done = true; };
  options.Slots = slotCount;
  manager.Run(std::move(options));
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  pass.ms = timer.elapsed();
  return pass;
}

// One shell runs the tool once per file, so the time holds a single shell start plus the bare
// runs; the exit status is not looked at.
qint64 RunBareLoop(const QString& tool, const QStringList& files) {
  QElapsedTimer timer;
  timer.start();
  QProcess shell;
  shell.setProcessChannelMode(QProcess::MergedChannels);
  shell.setStandardOutputFile(QProcess::nullDevice());
  QStringList args{QStringLiteral("-c"),
                   QStringLiteral("for f in \"$@\"; do \"$T\" -v -i -p --gui -a \"$f\"; done"),
                   QStringLiteral("sh")};
  args << files;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("T"), tool);
  shell.setProcessEnvironment(env);
  shell.start(QStringLiteral("/bin/sh"), args);
  shell.waitForFinished(-1);
  return timer.elapsed();
}

// Without the cache files the next manager run has to start the tool for every file.
void RemoveCaches(const QStringList& files) {
  for (const QString& f : files) QFile::remove(AnalysisCache::FileName(f, false));
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? atoi(argv[1]) : 200;
  const QString tool = VcdImagerTools::Executable(TVcdTool::MpegInfo);
  if (tool.isEmpty()) {
    std::fprintf(stderr, "vcdxminfo not found\n");
    return 1;
  }
  QTemporaryDir dir;
  QString clip;
  const QStringList files = MakeClipCopies(dir, QStringLiteral("1"), count, &clip);
  if (files.isEmpty()) return 1;
  std::printf("%d copies of a %lld-byte clip\n", count, static_cast<long long>(QFile(clip).size()));

  // The machine is shared: the bare loop and the analysis runs take turns, several rounds, and
  // each is reported by its best and its median round.
  const int rounds = 5;
  // Each round runs, in order: the bare loop, two slots after the caches are removed, one slot
  // after they are removed again, then one slot once more, which reads the caches the one-slot run
  // just wrote.
  QList<qint64> bare, tools, twoSlots, cached;
  TPass toolPass, twoSlotPass, cachedPass;
  for (int r = 0; r < rounds; ++r) {
    bare << RunBareLoop(tool, files);
    RemoveCaches(files);
    twoSlotPass = RunManager(files, 2);
    twoSlots << twoSlotPass.ms;
    RemoveCaches(files);
    toolPass = RunManager(files);
    tools << toolPass.ms;
    cachedPass = RunManager(files);
    cached << cachedPass.ms;
  }
  std::printf("%d rounds, milliseconds for %d files (best / median)\n", rounds, count);
  std::printf("bare vcdxminfo loop (sh):        %6lld / %6lld\n",
              static_cast<long long>(BestOf(bare)), static_cast<long long>(MedianOf(bare)));
  std::printf("command manager, tool runs:      %6lld / %6lld  (%d analysed, %lld log lines)\n",
              static_cast<long long>(BestOf(tools)), static_cast<long long>(MedianOf(tools)),
              toolPass.analysed, static_cast<long long>(toolPass.logLines));
  std::printf("command manager, two slots:      %6lld / %6lld  (%d analysed)\n",
              static_cast<long long>(BestOf(twoSlots)), static_cast<long long>(MedianOf(twoSlots)),
              twoSlotPass.analysed);
  std::printf("command manager, from the cache: %6lld / %6lld  (%d from the cache)\n",
              static_cast<long long>(BestOf(cached)), static_cast<long long>(MedianOf(cached)),
              cachedPass.fromCache);
  // The divisor is at least 1 ms; e.g. 1200 ms against 1000 ms gives 1.20x, just within the goal.
  const double ratio = double(BestOf(tools)) / double(qMax<qint64>(1, BestOf(bare)));
  const double medianRatio = double(MedianOf(tools)) / double(qMax<qint64>(1, MedianOf(bare)));
  // Tool runs over cached runs, e.g. 1200 ms against 100 ms gives 12.0x.
  const double speedup = double(BestOf(tools)) / double(qMax<qint64>(1, BestOf(cached)));
  std::printf("tool runs / bare loop: %.2fx best, %.2fx median (goal <= 1.2x) %s\n", ratio,
              medianRatio, ratio <= 1.2 ? "ok" : "MISSED");
  std::printf("cache speed-up:        %.1fx (goal >= 10x) %s\n", speedup,
              speedup >= 10 ? "ok" : "MISSED");
  // Above 1 when two slots beat one, e.g. 1200 ms against 700 ms gives 1.71x.
  const double slotSpeedup = double(BestOf(tools)) / double(qMax<qint64>(1, BestOf(twoSlots)));
  const double slotMedian = double(MedianOf(tools)) / double(qMax<qint64>(1, MedianOf(twoSlots)));
  std::printf(
      "two slots / one slot:  %.2fx best, %.2fx median (goal >= 1.7x on 2 cores, %d "
      "cores here) %s\n",
      slotSpeedup, slotMedian, QThread::idealThreadCount(), slotSpeedup >= 1.7 ? "ok" : "MISSED");
  // Success only when the last round's one-slot and two-slot runs analysed every file and its
  // cached run served every file from the cache.
  return toolPass.analysed == count && twoSlotPass.analysed == count &&
                 cachedPass.fromCache == count
             ? 0
             : 1;
}
