#pragma once

#include <QMap>
#include <QString>
#include <optional>

class TIniFile;

// The values read straight from the settings file at start-up, before the settings store
// exists (section "Corvida"). A flag is true when its value is exactly "1" after trimming.
struct TStartupFlags {
  QString Language;  // as stored: a display name or a language menu entry text
  bool ForceNoCdrdao = false;
  bool ForceCdrdao = false;
  // "spti" 1, "windows" 2, "adaptec" 3, "nero" 4, "cdrdao" 5, anything else 0.
  int PreferredAspi = 0;
  bool AspiWindowsWasOk = false;
  bool AspiAdaptecWasOk = false;
  bool AspiNeroWasOk = false;
  bool AspiCdrdaoSptiWasOk = false;
  bool AspiCdrdaoWasOk = false;
  // Both are read; the drive tools they once enabled stay hidden whatever they say.
  bool EnableAspiTools = false;
  bool ExpertForceEnableAspiTools = false;
  bool Debug = false;  // access-layer diagnostics in the log
  // Absent: the window hides its toolbar exactly when the screen is 600 pixels high or less.
  std::optional<bool> NoToolbar;
  bool ExpertLongBinNameOnly = true;  // true unless the value is "0"
  bool NoScaling = false;
  // The "Don't show this message again" flags of the start-up boxes, by name.
  QMap<QString, bool> DoNotShow;

  bool DoNotShowFlag(const QString& name) const { return DoNotShow.value(name, false); }
};

// Whether the main window starts without its toolbar: the stored "NoToolbar", or, when it
// was never stored, a screen 600 pixels high or less.
bool ToolbarHidden(const TStartupFlags& flags, int screenHeight);

// The section of the program in the settings file.
QString ProgramSection();

TStartupFlags ReadStartupFlags(const TIniFile& ini);

// Deletes the values that earlier versions kept and that nothing reads any more
// ("CdWriterDevice", "CdWriterDriver", "CdReaderDevice", "CdReaderDriver", "AspiDevice").
// Returns whether any was present.
bool RemoveObsoleteValues(TIniFile& ini);

// The flags of this process, read during start-up.
TStartupFlags& StartupFlags();

// Records a "Don't show this message again" answer in the flags and at once in the settings
// file, unless that file is read-only. Returns whether the file was written.
bool RecordDoNotShow(const QString& name, const QString& settingsFile);
