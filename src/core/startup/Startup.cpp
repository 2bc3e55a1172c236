/*
 * Runs the start-up checks in a fixed order: the interface language from the settings file, the
 * trace, the start-up flags and the removal of obsolete values, then the search for the outside
 * tools. Progress goes out through the optional splash callbacks. The flags are stored in the
 * process-wide StartupFlags before any tool is searched, because the tool searches read them
 * (ForceNoCdrdao and the "Don't show" flags).
 */
#include "startup/Startup.h"

#include <QFileInfo>

#include "base/Translate.h"
#include "platform/Folders.h"
#include "platform/StartupTrace.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "startup/StartupFlags.h"

QStringList TStartup::SplashTexts() {
  return {QStringLiteral("Execution Environment Checks"),
          QStringLiteral("Objects creation"),
          QStringLiteral("Initialization"),
          QStringLiteral("Default settings"),
          QStringLiteral("User settings"),
          QStringLiteral("Finalizing")};
}

void TStartup::SplashText(const QString& english) {
  // The callback is optional. The text is translated here, so the language must be set before the
  // first call.
  if (OnSplashText) OnSplashText(Tr(english));
}

void TStartup::SplashDot() {
  if (OnSplashDot) OnSplashDot();
}

void InitStartupLanguage(const QString& settingsFile) {
  const TIniFile ini(settingsFile);
  QString language =
      LanguageNameFromEntry(ini.ReadString(ProgramSection(), QStringLiteral("Language")));
  // When no name is stored, the display name of the system language file is used, if there is such
  // a file.
  if (language.isEmpty()) {
    const QString file = SystemLanguageFile();
    if (!file.isEmpty()) language = LanguageFileDisplayName(file);
  }
  if (!language.isEmpty())
    InitLanguage(true, {}, true, language);
  else
    InitLanguage(false);
}

bool TStartup::Run(const TCommandLine& commandLine) {
  const QString settingsFile = Environment.SettingsFileName();
  // Comes first so that the splash text below is already translated.
  InitStartupLanguage(settingsFile);
  TIniFile ini(settingsFile);

  SplashText(QStringLiteral("Execution Environment Checks"));
  SplashDot();

  EnableStartupTrace(commandLine.TraceEnabled);
  Trace(QStringLiteral("Corvida start-up, language ") + LanguageCode());
  if (!commandLine.PendingProjectFile.isEmpty())
    Trace(QStringLiteral("Project to open: ") + commandLine.PendingProjectFile);
  if (!commandLine.PendingImageFile.isEmpty())
    Trace(QStringLiteral("Image to burn: ") + commandLine.PendingImageFile);

  Trace(QStringLiteral("Initializations"));
  StartupFlags() = ReadStartupFlags(ini);
  // A read-only settings file does not stop start-up; only the cleanup is skipped.
  if (!IsReadOnlyFile(settingsFile) && RemoveObsoleteValues(ini)) {
    if (!ini.Save()) Trace(QStringLiteral("The settings file could not be cleaned up"));
  }
  SplashDot();

  Trace(QStringLiteral("Initial Preferences..."));
  TToolDiscovery& results = DiscoveryForStartup();
  // ExtraFolder and CdiFolder each get their data subfolder only when that path is an existing
  // folder; otherwise they get an empty string.
  for (const auto& [name, folder] : {std::pair{QStringLiteral("Extra"), &results.ExtraFolder},
                                     std::pair{QStringLiteral("Cdi"), &results.CdiFolder}}) {
    const QString path = Folders::DataSubFolder(name);
    *folder = QFileInfo(path).isDir() ? path : QString();
  }
  // The imager and the media player must both be Usable. For cdrdao and mplex only EndProgram
  // stops start-up, so Unusable lets it go on without them. Six splash dots are shown when every
  // step passes.
  if (FindVcdImager(results, Environment) != TFindOutcome::Usable) return false;
  SplashDot();
  if (FindMediaPlayer(results, Environment) != TFindOutcome::Usable) return false;
  SplashDot();
  Trace(QStringLiteral("Find CdrDao"));
  if (FindCdrDao(results, Environment) == TFindOutcome::EndProgram) return false;
  SplashDot();
  Trace(QStringLiteral("Find Mjpegtools"));
  if (FindMjpegtools(results, Environment) == TFindOutcome::EndProgram) return false;
  SplashDot();
  Trace(QStringLiteral("Tools: ") + results.ImagerVersionText + QStringLiteral(", ") +
        results.CdrdaoVersionText + QStringLiteral(", mplex ") + results.MjpegVersionText);
  return true;
}
