#include "recording/BurnSequence.h"

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "exec/CommandsManager.h"
#include "recording/CommandsCd.h"

bool AskForNextDisc() {
  UserInterface().PlaySoundCode(21);
  return UserInterface().Ask(
             TMsgKind::Information,
             CR + Tr(QStringLiteral("Please, insert the next CD and then click ok")) + Blanks(7) +
                 CR,
             TMsgButton::Ok | TMsgButton::Cancel, TMsgButton::Ok) == TMsgButton::Ok;
}

namespace {

// One write of the options' image with their reload, overburn and force choices; the tray opens
// after a real write only.
std::shared_ptr<TCdWriteInfo> WriteInfo(const TBurnOptions& options, bool simulate) {
  auto info = std::make_shared<TCdWriteInfo>();
  info->ImageFile = options.ImageFile;
  info->Simulate = simulate;
  info->Eject = options.Eject && !simulate;
  info->Reload = options.Reload;
  info->Overburn = options.Overburn;
  info->Force = options.Force;
  return info;
}

}  // namespace

TCommandCdWrite* ImageWrite(const TBurnOptions& options,
                            std::shared_ptr<const TCdrDaoSettings> writer, TLogSink sink) {
  if (!writer || writer->WriterDevice.isEmpty()) return nullptr;
  const bool simulate = options.Simulate && !options.Burn;
  std::shared_ptr<TCdWriteInfo> info = WriteInfo(options, simulate);
  return new TCommandCdWrite(nullptr, info, std::move(writer),
                             TCommandCdWrite::WriteOptions(simulate, std::move(sink)));
}

int QueueBurnSequence(TCommandsManager& manager, const TBurnOptions& options,
                      std::shared_ptr<const TCdrDaoSettings> writer, TLogSink sink) {
  if (!writer || writer->WriterDevice.isEmpty() || (!options.Simulate && !options.Burn)) return 0;
  const int copies = options.Burn ? qBound(1, options.Copies, 9) : 1;
  int queued = 0;
  for (int pass = 1; pass <= copies; ++pass) {
    auto disc = std::make_shared<TCdDiskInfo>();
    disc->FromWriter = true;
    TCommandInterface::TOptions infoOptions = TCommandCdDiskInfo::DiscInfoOptions(true, sink);
    infoOptions.FinishedHandler = [](TCommandInterface*, TExecuteStatus& status, bool& continueRun,
                                     TCommandParam*) {
      if (!status.IsSucceeded()) continueRun = false;
    };
    manager.Add(new TCommandCdDiskInfo(nullptr, disc, writer, std::move(infoOptions)));

    auto blank = std::make_shared<TCdBlankInfo>();
    blank->Minimal = true;
    blank->Eject = false;
    blank->Reload = options.Reload;
    blank->Confirm = options.ConfirmBlank;
    blank->DiscInfo = disc;
    blank->OnlyWhenNeeded = true;
    TCommandInterface::TOptions blankOptions = TCommandCdBlank::BlankOptions(sink);
    manager.Add(new TCommandCdBlank(nullptr, blank, writer, std::move(blankOptions)));
    queued += 2;

    bool simulated = false;
    std::shared_ptr<TCdDiskInfo> discForWrite = disc;
    const auto write = [&](bool simulate, bool askForNext, bool last) {
      std::shared_ptr<TCdWriteInfo> info = WriteInfo(options, simulate);
      info->Force = options.Force && !simulate;
      info->DiscInfo = discForWrite;
      info->AfterSimulation = !simulate && simulated;
      info->DeleteImages = !simulate && last && options.DeleteImages;
      info->DeleteXml = info->DeleteImages && options.DeleteXml;
      discForWrite.reset();
      TCommandInterface::TOptions o = TCommandCdWrite::WriteOptions(simulate, sink);
      if (askForNext)
        o.FinishedHandler = [](TCommandInterface*, TExecuteStatus& status, bool& continueRun,
                               TCommandParam*) {
          if (!status.IsSucceeded() || !AskForNextDisc()) continueRun = false;
        };
      manager.Add(new TCommandCdWrite(nullptr, info, writer, std::move(o)));
      ++queued;
    };
    if (pass == 1 && options.Simulate) {
      write(true, false, !options.Burn);
      simulated = true;
    }
    if (options.Burn) write(false, pass < copies, pass == copies);
  }
  return queued;
}
