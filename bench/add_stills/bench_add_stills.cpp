// Adds 1980 stills whose analyses are cached through the real main window (offscreen), and
// compares with reading and parsing the same cache files alone. Also reports the longest
// event-loop stall seen by a 1 ms timer while the batch runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/CorvidaForm.h"
#include "exec/UserInterface.h"
#include "model/MpegFile.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"
#include "vcdimager/LoadSaveVCDxmInfo.h"
#include "vcdimager/ParseMpegAnalysis.h"

namespace {

// Answers every box with its default button and plays nothing.
class TQuietInterface : public TSilentUserInterface {};

// Clears the list, sends `files` through the window's add request and pumps events until both the
// command run and the add batch are over, returning the wall time in milliseconds. A 1 ms timer
// runs alongside; its timeouts only come when the event loop gets control, so the largest gap
// between two ticks is the longest stall, written to `*stall` when it is not null.
qint64 AddAll(TCorvidaForm& window, const QStringList& files, qint64* stall) {
  // Each pass starts from an empty list, so the count read after it belongs to that pass alone.
  window.MpegFiles().Clear();
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer probe;
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    // The gap since the previous tick (or since the request, for the first tick); with a healthy
    // loop it stays near 1 ms.
    longest = qMax(longest, sinceTick.elapsed());
    sinceTick.restart();
  });
  QElapsedTimer timer;
  timer.start();
  // Started right before the request, so a stall at its very start is caught too.
  sinceTick.start();
  probe.start();
  window.MpegFilesVcdAddRequest(files);
  // Both flags must fall before the pass is over; the 50 ms limit makes the loop test them again
  // even when no event arrives.
  while (window.IsRunning() || window.AddBatchRunning())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const qint64 ms = timer.elapsed();
  probe.stop();
  if (stall) *stall = longest;
  return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
  QTemporaryDir config;
  // The window's settings and runtime files go to a throwaway folder for the bench's lifetime.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("XDG_RUNTIME_DIR", config.path().toUtf8());
  // Offscreen unless the caller chose a platform, so the bench runs without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A non-numeric argument gives 0 stills; the exit code then compares 0 with 0.
  const int count = argc > 1 ? atoi(argv[1]) : 1980;

  const QString still = QStringLiteral(CORVIDA_MEDIA_DIR "/still_vcd_352.mpg");
  // The shared still is generated by the media script only when it is not there yet.
  if (!QFileInfo::exists(still))
    QProcess::execute(QStringLiteral("sh"),
                      {QStringLiteral(CORVIDA_MEDIA_SCRIPT), QStringLiteral(CORVIDA_MEDIA_DIR)});
  QTemporaryDir dir;
  QStringList files;
  for (int i = 0; i < count; ++i) {
    // Four digits with zeros in front, e.g. i = 42 gives "still0042.mpg", so the 1980 default
    // names sort in order.
    const QString name =
        dir.filePath(QStringLiteral("still%1.mpg").arg(i, 4, 10, QLatin1Char('0')));
    QFile::copy(still, name);
    files << name;
  }

  // The interface, language, settings and sound events are all set up before the window is built.
  TQuietInterface ui;
  SetUserInterface(&ui);
  InitLanguage(false);
  DeclareCorvidaSettings(GuiSettings());
  SoundEvents().RegisterStandardEvents();
  SoundEvents().AttachSettings(GuiSettings());
  SoundEvents().RegisterDefaults(GuiSettings());
  TCorvidaForm window;
  window.StartUp();
  window.show();

  // First pass: the tool runs and the caches are written.
  const qint64 firstMs = AddAll(window, files, nullptr);
  const int firstCount = window.MpegFiles().Count();
  qint64 stall = 0;
  // Second pass over the same files, now served by the caches the first pass wrote; only this pass
  // reports its stall.
  const qint64 cachedMs = AddAll(window, files, &stall);
  const int added = window.MpegFiles().Count();

  // The floor: reading and parsing the cache files alone.
  QElapsedTimer floor;
  floor.start();
  int parsed = 0;
  for (const QString& f : files) {
    TMpegFile item(f);
    // The work a cached add cannot skip: the cache file loaded with the file's CRC and parsed into
    // a fresh item.
    QStringList lines = AnalysisCache::Load(f, false, item.Crc());
    ParseMpegAnalysis(lines, item);
    parsed += item.Analysed() ? 1 : 0;
  }
  const qint64 floorMs = floor.elapsed();

  std::printf("add_stills: %d stills through the main window (offscreen)\n", count);
  std::printf("  first pass (vcdxminfo runs)      : %lld ms, %d added\n",
              static_cast<long long>(firstMs), firstCount);
  std::printf("  cached pass, whole window        : %lld ms, %d added\n",
              static_cast<long long>(cachedMs), added);
  std::printf("  cache files read and parsed alone: %lld ms, %d parsed\n",
              static_cast<long long>(floorMs), parsed);
  // 0.00 when the floor took under a millisecond; otherwise e.g. 900 ms cached against 450 ms
  // floor prints 2.00.
  std::printf("  ratio                            : %.2f (goal <= 2)\n",
              floorMs > 0 ? double(cachedMs) / double(floorMs) : 0.0);
  std::printf("  longest event-loop stall         : %lld ms (goal <= 100)\n",
              static_cast<long long>(stall));
  window.MpegFiles().Clear();
  SetUserInterface(nullptr);
  // Success only when the cached pass ended with every still in the list.
  return added == count ? 0 : 1;
}
