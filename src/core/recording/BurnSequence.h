#pragma once

#include <QString>
#include <memory>

#include "exec/CommandInterface.h"
#include "recording/CdrDaoSettings.h"

class TCommandsManager;
class TSettings;

// What a burn does besides the drive options.
struct TBurnOptions {
  QString ImageFile;  // the .cue or .toc
  bool Simulate = false;
  bool Burn = true;
  int Copies = 1;  // 1..9
  bool Eject = true;
  bool Reload = true;
  bool Overburn = false;
  bool Force = false;
  // Ask before blanking a CD-RW that holds data.
  bool ConfirmBlank = true;
  // After the last successful real write: delete the files the image names (and the
  // description beside it).
  bool DeleteImages = false;
  bool DeleteXml = false;
};

// The writer page's part of a burn as the settings store keeps it (CdWriterEject,
// DisableReload, CdWriterOverburn, CdWriterForce, NoBlankWarning): corvida-cli burns with the
// choices the window would use.
TBurnOptions StoredBurnChoices(const TSettings& store);

// Queues the burn sequence on the manager: for every copy, disc information, blanking of a
// written CD-RW, a simulation (first copy only, when asked), then the write; between copies
// the user is asked to insert the next disc. Returns the number of commands queued (0 when
// nothing is to be done: neither simulation nor burn, or no writer).
// What a burn sequence did, for the caller's last word on it.
struct TBurnTally {
  int CopiesWritten = 0;
  // The user did not confirm the next disc (or nobody was there to).
  bool NextDiscRefused = false;
};
int QueueBurnSequence(TCommandsManager& manager, const TBurnOptions& options,
                      std::shared_ptr<const TCdrDaoSettings> writer, TLogSink sink,
                      std::shared_ptr<TBurnTally> tally = nullptr);

// One write of an existing image alone, as the CD Tools page burns one: no disc information
// first, no blanking, no next copy, no deletion; the eject only for a real write. A
// simulation is a write like this, since it writes nothing; cdrdao itself then tells a disc
// that is not empty. Null without a writer.
class TCommandCdWrite;
TCommandCdWrite* ImageWrite(const TBurnOptions& options,
                            std::shared_ptr<const TCdrDaoSettings> writer, TLogSink sink = {});

// The question between two copies; false when the user stops.
bool AskForNextDisc();
