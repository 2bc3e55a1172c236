#pragma once

#include <QString>
#include <QStringList>

#include "exec/CommandInterface.h"

class TSettings;

// Base of the parameter objects of the cdrdao commands.
struct TCdrDaoParam : TCommandParam {
  // Which cdrdao was accepted at start-up: 0 none (the command then has no arguments and
  // cdrdao is not started), 1 the system's cdrdao 1.2.x.
  int CdrdaoKind = 1;
};

// The drive options of one cdrdao command, taken from the writer and reader settings pages
// just before the command is made. Devices are nodes ("/dev/sr0"); an empty device means no
// drive is selected for that role, and the commands that need it get no arguments.
struct TCdrDaoSettings {
  // Identity of the writer configuration for the burn statistics ("124,VENDOR, MODEL ,
  // REV] [generic-mmc]"); empty for no statistics.
  QString WriterInfo;
  QString WriterDevice;
  // Empty: cdrdao chooses (no --driver).
  QString WriterDriver;
  // 0: not passed.
  int WriterBuffers = 0;
  // -1: not passed; 0 is cdrdao's "maximum".
  int WriterSpeed = -1;
  // Buffer-underrun protection off (--buffer-under-run-protection 0): cdrdao 1.2.4 ignores
  // the generic-mmc driver's option flag for it.
  bool BurnProofOff = false;

  QString ReaderInfo;
  QString ReaderDevice;
  QString ReaderDriver;

  // The store of the burn statistics (CdWriterConf, CdWriterInfo, ...); may be absent.
  TSettings* Settings = nullptr;

  // "--device NODE" and "--driver NAME" (when a driver is chosen) for a role.
  QStringList WriterDeviceArgs() const;
  QStringList ReaderDeviceArgs() const;
  QStringList WriterSpeedArgs() const;
  QStringList WriterBufferArgs() const;
};

// The speed number of a writer speed entry ("MAX" 0, "  8x" 8), -1 for none.
int CdrdaoSpeedNumber(const QString& entry);
// The number of buffers of a buffers entry ("  64" 64), 0 (not passed) for none or a number
// outside the writer page's entries' range.
int CdrdaoBufferCount(const QString& entry);
// Whether a driver takes the BURN-Proof switch: the generic MMC drivers only.
bool DriverTakesBurnProof(const QString& driver);
// The writer options the settings store keeps (CdWriterSpeed, CdWriterBuffer, and
// DisableBurnProof for a driver that takes it), as the writer page restores them: corvida-cli
// reads them from the same store as the window.
void ApplyStoredWriterOptions(TCdrDaoSettings& settings, const TSettings& store);
// The drive line a role's stored choice names (CdWriterSelected, CdReaderSelected: Base64 of
// the line), empty when none is stored.
QString StoredDriveLine(const TSettings& store, bool writer);
