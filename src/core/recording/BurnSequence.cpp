/*
 * Builds burn commands from burn options and a writer's drive settings: the stored choices fill
 * the options, ImageWrite makes a single write, and QueueBurnSequence adds, per copy, a
 * disc-information command, a blank and write commands to the manager. The commands of one pass
 * share one disc object, and finished handlers clear continueRun on failure or a refused next disc
 * and count written copies in the tally.
 */
#include "recording/BurnSequence.h"

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "exec/CommandsManager.h"
#include "recording/CommandsCd.h"
#include "settings/Settings.h"

bool AskForNextDisc() {
  // Returns true only when the user answers Ok; any other answer gives false.
  UserInterface().PlaySoundCode(21);
  return UserInterface().Ask(
             TMsgKind::Information,
             CR + Tr(QStringLiteral("Please, insert the next CD and then click ok")) + Blanks(7) +
                 CR,
             TMsgButton::Ok | TMsgButton::Cancel, TMsgButton::Ok) == TMsgButton::Ok;
}

TBurnOptions StoredBurnChoices(const TSettings& store) {
  // A key missing from the store gives the fallback, so an empty store yields eject and reload on,
  // overburn and force off, and blank confirmation on; DisableReload and NoBlankWarning are stored
  // inverted.
  const auto on = [&](const char* name, bool fallback) {
    return store.Find(QLatin1String(name)) ? store.GetBool(QLatin1String(name)) : fallback;
  };
  TBurnOptions o;
  o.Eject = on("CdWriterEject", true);
  o.Reload = !on("DisableReload", false);
  o.Overburn = on("CdWriterOverburn", false);
  o.Force = on("CdWriterForce", false);
  o.ConfirmBlank = !on("NoBlankWarning", false);
  return o;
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
  // Burn wins over Simulate: with both set the write is real and ejects.
  const bool simulate = options.Simulate && !options.Burn;
  std::shared_ptr<TCdWriteInfo> info = WriteInfo(options, simulate);
  return new TCommandCdWrite(nullptr, info, std::move(writer),
                             TCommandCdWrite::WriteOptions(simulate, std::move(sink)));
}

int QueueBurnSequence(TCommandsManager& manager, const TBurnOptions& options,
                      std::shared_ptr<const TCdrDaoSettings> writer, TLogSink sink,
                      std::shared_ptr<TBurnTally> tally) {
  if (!writer || writer->WriterDevice.isEmpty() || (!options.Simulate && !options.Burn)) return 0;
  // Copies counts only for a real burn, clamped to 1..9 (0 gives 1, 12 gives 9); a simulation
  // alone is one pass. Simulate and Burn with 2 copies queue 7 commands: info, blank, simulation,
  // write, then info, blank, write.
  const int copies = options.Burn ? qBound(1, options.Copies, 9) : 1;
  int queued = 0;
  for (int pass = 1; pass <= copies; ++pass) {
    auto disc = std::make_shared<TCdDiskInfo>();
    disc->FromWriter = true;
    TCommandInterface::TOptions infoOptions = TCommandCdDiskInfo::DiscInfoOptions(true, sink);
    infoOptions.FinishedHandler = [](TCommandInterface*, TExecuteStatus& status, bool& continueRun,
                                     TCommandParam*) {
      // Clears continueRun when the disc-information read fails, as the write handlers below do.
      if (!status.IsSucceeded()) continueRun = false;
    };
    manager.Add(new TCommandCdDiskInfo(nullptr, disc, writer, std::move(infoOptions)));

    auto blank = std::make_shared<TCdBlankInfo>();
    blank->Minimal = true;
    blank->Eject = false;
    blank->Reload = options.Reload;
    blank->Confirm = options.ConfirmBlank;
    // The blank shares the disc object that the information command fills.
    blank->DiscInfo = disc;
    blank->OnlyWhenNeeded = true;
    TCommandInterface::TOptions blankOptions = TCommandCdBlank::BlankOptions(sink);
    // Only a written CD-RW is blanked: the blank says so itself when it blanks, so that the
    // log of a burn on a CD-R does not speak of blanking.
    blankOptions.StartMessage.clear();
    manager.Add(new TCommandCdBlank(nullptr, blank, writer, std::move(blankOptions)));
    queued += 2;

    bool simulated = false;
    std::shared_ptr<TCdDiskInfo> discForWrite = disc;
    const auto write = [&](bool simulate, bool askForNext, bool last) {
      std::shared_ptr<TCdWriteInfo> info = WriteInfo(options, simulate);
      // Force applies to real writes only, overriding the value WriteInfo copied.
      info->Force = options.Force && !simulate;
      info->DiscInfo = discForWrite;
      info->AfterSimulation = !simulate && simulated;
      // Deletion follows only the last real write, so a simulation or an earlier copy never
      // deletes; DeleteXml also needs DeleteImages.
      info->DeleteImages = !simulate && last && options.DeleteImages;
      info->DeleteXml = info->DeleteImages && options.DeleteXml;
      // Only the first write of a pass gets the disc information: in pass 1 with simulation the
      // simulation takes it and the real write after it gets none.
      discForWrite.reset();
      TCommandInterface::TOptions o = TCommandCdWrite::WriteOptions(simulate, sink);
      if (askForNext || tally)
        o.FinishedHandler = [tally, simulate, askForNext](TCommandInterface*,
                                                          TExecuteStatus& status, bool& continueRun,
                                                          TCommandParam*) {
          if (tally && !simulate && status.IsSucceeded()) ++tally->CopiesWritten;
          if (!askForNext) return;
          if (!status.IsSucceeded()) {
            continueRun = false;
          } else if (!AskForNextDisc()) {
            continueRun = false;
            if (tally) tally->NextDiscRefused = true;
          }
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
