#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/CommandLine.h"
#include "startup/ToolDiscovery.h"

// Initialises the language service as start-up does: the language stored in the settings
// file ("Language", a display name or a menu entry text), else the system's language; no
// file means English.
void InitStartupLanguage(const QString& settingsFile);

// The start-up checks that run before any window exists: the interface language, the
// command line and the trace, the start-up flags and the cleanup of obsolete values, and the
// search and version checks of the outside tools. The window side shows the splash and
// creates the windows around it.
class TStartup {
 public:
  TDiscoveryEnvironment Environment;  // its SettingsFile is the settings file read
  std::function<void(const QString& text)> OnSplashText;  // translated
  std::function<void()> OnSplashDot;

  // Runs the checks. False when start-up must end: the reason was shown in a box.
  bool Run(const TCommandLine& commandLine);

  // The six texts of the splash window, in English and in the order they are used.
  static QStringList SplashTexts();

 private:
  void SplashText(const QString& english);
  void SplashDot();
};
