#pragma once

#include <QStringList>

class TSettings;

// The names of the boxes of the start-up checks that carry "Don't show this message again".
QStringList StartupDoNotShowNames();

// Declares the program's settings with their types, storages and defaults in a store. Pages
// declare their own names as they register their defaults; this list holds the settings of
// recording, the settings dialog, the version check and start-up.
void DeclareCorvidaSettings(TSettings& settings);
