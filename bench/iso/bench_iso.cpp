// Adding a folder of 5000 small files through the ISO files page (the tree, its view and the
// disc estimate refreshed), against listing the same folder with QDirIterator. Prints both
// times, their ratio (goal: at most 3), and the longest time the event loop went without
// turning during the add (goal: at most 100 ms).
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "iso/IsoDiscFolders.h"
#include "iso/IsoTree.h"
#include "model/DiscOptions.h"
#include "model/MpegFiles.h"
#include "pages/PageIsoFiles.h"

namespace {

constexpr int Files = 5000;
// An odd run count gives Median a true middle: for 5 values, sorted index 2.
constexpr int Runs = 5;

// Takes a copy so the caller's order stays. With an even count it returns the upper of the two
// middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Summing each entry's size makes the walk fetch file info, not just names. The out parameter is
// reset first.
double ListFolder(const QString& folder, qint64& bytes) {
  QElapsedTimer timer;
  timer.start();
  bytes = 0;
  QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    bytes += it.fileInfo().size();
  }
  return timer.nsecsElapsed() / 1e6;
}

struct TAddRun {
  double Ms = 0;
  double LongestStallMs = 0;
  int Nodes = 0;
  qint64 Sectors = 0;
};

// A fresh tree, item list and options are built per call, so each run adds the folder to an empty
// tree.
TAddRun AddThroughPage(const QString& folder) {
  TIsoTree tree;
  TMpegFiles files;
  TDiscOptions options;
  TPageIsoFiles page(tree, files, options);
  page.resize(900, 600);
  page.show();
  page.ResetTree();
  // Showing and resetting are settled before the clock starts, so their layout work is not timed.
  QApplication::processEvents();

  TAddRun run;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  QTimer ticker;
  ticker.setInterval(1);
  // Records the largest gap between timeouts. A gap grows while anything blocks the event loop.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    run.LongestStallMs = std::max(run.LongestStallMs, (now - lastTick) / 1e6);
    lastTick = now;
  });
  bool done = false;
  // The add runs from inside the event loop, so the ticker's gaps measure how long it holds the
  // loop.
  QTimer::singleShot(0, [&] {
    QElapsedTimer timer;
    timer.start();
    const int before = tree.NodeCount();
    page.AddFolder(folder, false);
    run.Sectors = IsoDiscFolders::UserFilesSectors(tree, options.VideoCdType);
    // Subtracting the count taken before the add leaves out nodes the reset tree already had.
    run.Nodes = tree.NodeCount() - before;
    run.Ms = timer.nsecsElapsed() / 1e6;
    done = true;
  });
  // Starting the gap here makes the first timeout measure from the ticker's start.
  lastTick = clock.nsecsElapsed();
  ticker.start();
  while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The tick after the add closes the last gap.
  QApplication::processEvents();
  const qint64 now = clock.nsecsElapsed();
  // Closes the gap from the last timeout to after the add, which would otherwise go uncounted.
  run.LongestStallMs = std::max(run.LongestStallMs, (now - lastTick) / 1e6);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the page be shown with no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("photos"));
  QDir().mkpath(folder);
  for (int i = 0; i < Files; ++i) {
    // Zero-padded names keep sorted order numeric: i = 42 gives img00042.txt. Sizes run 100 to 999
    // bytes: i = 1234 gives 434.
    QFile f(folder + QStringLiteral("/img%1.txt").arg(i, 5, 10, QLatin1Char('0')));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(QByteArray(100 + i % 900, 'x'));
  }
  std::vector<double> listed, added, stalls;
  TAddRun last;
  // Each round lists the folder, then adds it. Only the last run's node and sector counts are
  // printed.
  for (int r = 0; r < Runs; ++r) {
    qint64 bytes = 0;
    listed.push_back(ListFolder(folder, bytes));
    last = AddThroughPage(folder);
    added.push_back(last.Ms);
    stalls.push_back(last.LongestStallMs);
  }
  const double list = Median(listed);
  const double add = Median(added);
  std::printf("files in the folder:            %d\n", Files);
  std::printf("nodes added (folder included):   %d, %lld sectors\n", last.Nodes,
              static_cast<long long>(last.Sectors));
  std::printf("QDirIterator listing (median):   %.1f ms\n", list);
  std::printf("page add + estimate (median):    %.1f ms\n", add);
  std::printf("ratio (goal <= 3):               %.2f\n", add / list);
  std::printf("longest event-loop stall:        %.1f ms (goal <= 100 ms; worst of %d runs %.1f)\n",
              Median(stalls), Runs, *std::max_element(stalls.begin(), stalls.end()));
  return 0;
}
