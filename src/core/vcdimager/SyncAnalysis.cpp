/*
 * Runs the MPEG analysis of one item to its end before returning. It adds one analysis command to
 * a local TCommandsManager and turns a nested QEventLoop until the OnAllDone handler records
 * success and quits. When an interrupted check is given, a 100 ms timer polls it, cancels the
 * manager once and quits the loop at most a second later.
 */
#include "vcdimager/SyncAnalysis.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include "base/Translate.h"
#include "exec/CommandsManager.h"
#include "model/MpegFile.h"
#include "platform/DiscoveryResults.h"
#include "vcdimager/CommandVcdXMinfo.h"

bool AnalyseSynchronously(TMpegFile& item, bool relaxedAps, QString& refusal, TLogSink sink,
                          const std::function<bool()>& interrupted) {
  // Checked once before anything starts, so a caller already interrupted runs nothing.
  if (interrupted && interrupted()) {
    refusal = QStringLiteral("interrupted");
    return false;
  }
  // A file past the size limit is refused before any analysis, in words naming it.
  if (const qint64 size = QFileInfo(item.FullPath()).size(); TCommandVcdXMinfo::IsTooBig(size)) {
    // The size is shown in whole megabytes, rounded down: 5,000,000,000 bytes shows as 4768 MB.
    refusal = QLatin1Char('"') + item.FullPath() + QStringLiteral("\":    \r\r") +
              QString::number(size / 1024 / 1024) + QLatin1Char(' ') + Tr(QStringLiteral("MB")) +
              QStringLiteral(":    ") + Tr(QStringLiteral("This MPEG file is too big")) +
              QLatin1Char('.');
    return false;
  }
  auto param = std::make_shared<TMinfoParam>();
  param->MpegPath = item.FullPath();
  // The command fills the caller's item; it is handed back before the parameters go.
  param->Item.reset(&item);
  param->RelaxedAps = relaxedAps;
  param->Quiet = true;
  param->Environment.ImagerVersionText = Discovery().ImagerVersionText;
  bool succeeded = false;
  QEventLoop loop;
  TCommandsManager manager;
  manager.Add(MakeAnalysisCommand(param, {}, std::move(sink)));
  TRunOptions options;
  options.RunName = QStringLiteral("ProjectItemAnalysis");
  options.OnAllDone = [&](TCommandsManager*, bool all) {
    succeeded = all;
    loop.quit();
  };
  bool stopped = false;
  QTimer watch;
  if (interrupted) {
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
      if (stopped || !interrupted()) return;
      stopped = true;
      manager.Cancel();
      // A tool that does not end when asked is not waited for.
      QTimer::singleShot(1000, &loop, [&loop] { loop.quit(); });
    });
    watch.start(100);
  }
  manager.Run(std::move(options));
  // The loop is entered only while the manager still runs, so a run that ended inside Run does not
  // leave exec waiting.
  if (manager.IsRunning()) loop.exec();
  watch.stop();
  // Ownership of the item is given up without deleting it, so destroying the parameters leaves the
  // caller's item alone.
  param->Item.release();
  if (stopped) {
    refusal = QStringLiteral("interrupted");
    return false;
  }
  // Success of the commands is not enough: the item must also be marked analysed. The tool's
  // failure text is preferred to the generic one.
  if (!succeeded || !item.Analysed()) {
    refusal = param->FailureText.isEmpty()
                  ? QStringLiteral("The MPEG analysis of %1 failed.").arg(item.FullPath())
                  : param->FailureText;
    return false;
  }
  return true;
}
