#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/DiscoveryResults.h"

// --- Version texts of the tools' banners ---

// "vcdxbuild -V": the last line beginning with "vcd" (any case), trimmed, without "(" and
// ")", from "GNU" on, without "GNU ": "vcdxbuild (GNU VCDImager) 2.0.1" gives
// "VCDImager 2.0.1". Empty when there is no such line.
QString VcdImagerVersionText(const QStringList& lines);
// 0.7.12, 0.7.13, 0.7.14 and 2.0.x.
bool IsAcceptedVcdImagerVersion(const QString& versionText);

// cdrdao without arguments: up to the first "Usage" line, the last line beginning with
// "Cdrdao" (any case) cut at " - ", without "version "; a "burnatonce extensions version"
// line adds "+ (" + its version + ")". "Cdrdao version 1.2.4 - (C) ..." gives "Cdrdao 1.2.4".
QString CdrdaoVersionText(const QStringList& lines);
// 1.1.7 and 1.2.x.
bool IsAcceptedCdrdaoVersion(const QString& versionText);

// "mplex -?": the last line beginning with "mjpegtools mplex version" or "mjpegtools
// mplex-2 version", after that prefix, cut at the first "(", trimmed:
// "mjpegtools mplex-2 version 2.1.0 (2.2.7)" gives "2.1.0". Empty when there is none.
QString MplexVersionText(const QStringList& lines);
// The flavour of an mplex version, 0 when it is not accepted (1.6.x and 2.x are).
int MjpegFlavourFor(const QString& version);

// A cygwin library clash, as the tools' output shows it.
bool HasCygwinConflict(const QStringList& lines);

// The accepted versions, as the version warnings name them.
QString AcceptedVcdImagerVersions();
QString AcceptedCdrdaoVersions();
QString AcceptedMplexVersions();

// --- Discovery ---

struct TDiscoveryEnvironment {
  TDiscoveryEnvironment();
  // Finds a tool: (folder below the program's folder, tool name) -> full path or empty.
  std::function<QString(const QString& folder, const QString& tool)> Locate;
  // Version probes are killed after this time and count as not found.
  int TimeoutMs = 10000;
  // Whether the media library can create a player; the window installs the check of its
  // player (the core links no media library). Without one, no player is available.
  std::function<bool()> CanCreatePlayer;
  // The settings file: start-up reads its flags there and records the "Don't show this
  // message again" answers in it. Empty means Folders::SettingsFilePath().
  QString SettingsFile;
  QString SettingsFileName() const;
};

enum class TFindOutcome {
  Usable,
  Unusable,   // the box was shown (unless silenced); the features that need the tool are off
  EndProgram  // the box was shown; start-up must end
};

// Each search resets its results, shows its boxes through the user interface and fills the
// results. A missing or refused VCDImager or media library means start-up cannot go on.
TFindOutcome FindVcdImager(TToolDiscovery& results, const TDiscoveryEnvironment& environment);
TFindOutcome FindMediaPlayer(TToolDiscovery& results, const TDiscoveryEnvironment& environment);
TFindOutcome FindCdrDao(TToolDiscovery& results, const TDiscoveryEnvironment& environment);
TFindOutcome FindMjpegtools(TToolDiscovery& results, const TDiscoveryEnvironment& environment);
