/*
 * Reads the start-up flags from the program's section of the settings file into a process-wide
 * TStartupFlags, and deletes values that nothing reads any more. It also records "Don't show this
 * message again" answers both in memory and in the file. ReadStartupFlags fills the flags before
 * the tool searches consult them, and RecordDoNotShow updates them afterwards.
 */
#include "startup/StartupFlags.h"

#include "settings/IniFile.h"
#include "settings/SettingsCatalogue.h"

QString ProgramSection() { return QStringLiteral("Corvida"); }

TStartupFlags ReadStartupFlags(const TIniFile& ini) {
  const QString section = ProgramSection();
  auto text = [&](const char* name) {
    return ini.ReadString(section, QString::fromLatin1(name)).trimmed();
  };
  auto flag = [&](const char* name) { return text(name) == QLatin1String("1"); };

  TStartupFlags flags;
  flags.Language = text("Language");
  flags.ForceNoCdrdao = flag("ForceNoCdrdao");
  flags.ForceCdrdao = flag("ForceCdrdao");
  // The name is lower-cased first, so "SPTI" matches. indexOf gives -1 for an unknown name, which
  // becomes 0 after adding 1.
  const QString aspi = text("PreferredAspi").toLower();
  const QStringList layers = {QStringLiteral("spti"), QStringLiteral("windows"),
                              QStringLiteral("adaptec"), QStringLiteral("nero"),
                              QStringLiteral("cdrdao")};
  flags.PreferredAspi = int(layers.indexOf(aspi)) + 1;
  flags.AspiWindowsWasOk = flag("AspiWindowsWasOk");
  flags.AspiAdaptecWasOk = flag("AspiAdaptecWasOk");
  flags.AspiNeroWasOk = flag("AspiNeroWasOk");
  flags.AspiCdrdaoSptiWasOk = flag("AspiCdrdaoSptiWasOk");
  flags.AspiCdrdaoWasOk = flag("AspiCdrdaoWasOk");
  flags.EnableAspiTools = flag("EnableAspiTools");
  flags.ExpertForceEnableAspiTools = flag("ExpertForceEnableAspiTools");
  flags.Debug = flag("Debug");
  // Set only when the key exists, so an absent key leaves the optional empty and ToolbarHidden
  // falls back to the screen height.
  if (ini.ValueExists(section, QStringLiteral("NoToolbar"))) flags.NoToolbar = flag("NoToolbar");
  // An absent key reads as empty, which is not "0", so the flag is true.
  flags.ExpertLongBinNameOnly = text("Expert_LongBinNameOnly") != QLatin1String("0");
  flags.NoScaling = flag("NoScaling");
  // Every listed name gets an entry, which is false when its key is absent.
  for (const QString& name : StartupDoNotShowNames())
    flags.DoNotShow.insert(name, ini.ReadString(section, name).trimmed() == QLatin1String("1"));
  return flags;
}

bool ToolbarHidden(const TStartupFlags& flags, int screenHeight) {
  return flags.NoToolbar.value_or(screenHeight <= 600);
}

bool RemoveObsoleteValues(TIniFile& ini) {
  bool removed = false;
  // The |= does not short-circuit, so all five keys are deleted even after the first one is found.
  for (const char* name :
       {"CdWriterDevice", "CdWriterDriver", "CdReaderDevice", "CdReaderDriver", "AspiDevice"})
    removed |= ini.DeleteKey(ProgramSection(), QString::fromLatin1(name));
  return removed;
}

TStartupFlags& StartupFlags() {
  static TStartupFlags flags;
  return flags;
}

bool RecordDoNotShow(const QString& name, const QString& settingsFile) {
  // The in-memory flag is set first, so the box stays hidden for this run even when the file
  // cannot be written.
  StartupFlags().DoNotShow.insert(name, true);
  if (IsReadOnlyFile(settingsFile)) return false;
  TIniFile ini;
  if (!ini.Load(settingsFile)) return false;
  ini.WriteString(ProgramSection(), name, QStringLiteral("1"));
  return ini.Save();
}
