#pragma once

#include <QStringList>
#include <QVariant>

class TSettings;

// The names of the boxes of the start-up checks that carry "Don't show this message again".
QStringList StartupDoNotShowNames();

// Declares the program's settings with their types, storages and defaults in a store. Pages
// declare their own names as they register their defaults; this list holds the settings of
// recording, the settings dialog, the version check and start-up.
void DeclareCorvidaSettings(TSettings& settings);

// Why a value is not one a setting may take ("takes a whole number from 1 to 86400"); empty
// when it may. The window's controls only offer such values; the command line is held to the
// same: the writer's speed and buffer entries, the number of copies, and the seconds a tool
// may stay silent (a watchdog cannot be switched off, nor given a negative time).
QString SettingValueRefusal(const QString& name, const QVariant& value);
