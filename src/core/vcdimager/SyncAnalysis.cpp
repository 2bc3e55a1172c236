#include "vcdimager/SyncAnalysis.h"

#include <QEventLoop>

#include "exec/CommandsManager.h"
#include "model/MpegFile.h"
#include "platform/DiscoveryResults.h"
#include "vcdimager/CommandVcdXMinfo.h"

bool AnalyseSynchronously(TMpegFile& item, bool relaxedAps, QString& refusal, TLogSink sink) {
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
  manager.Run(QStringLiteral("ProjectItemAnalysis"), true, false, false, 0, 0,
              [&](TCommandsManager*, bool all) {
                succeeded = all;
                loop.quit();
              });
  if (manager.IsRunning()) loop.exec();
  param->Item.release();
  if (!succeeded || !item.Analysed()) {
    refusal = param->FailureText.isEmpty()
                  ? QStringLiteral("The MPEG analysis of %1 failed.").arg(item.FullPath())
                  : param->FailureText;
    return false;
  }
  return true;
}
