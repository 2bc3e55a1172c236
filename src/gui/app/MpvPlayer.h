#pragma once

#include <memory>

#include "settings/SoundItem.h"

// libmpv, the window's media library, behind the core's injected interfaces: the core links
// no media library, and corvida-cli runs without one.

// The sound events' player: plays WAV data through libmpv; a machine without an audio device
// plays nothing.
std::unique_ptr<TSoundBackend> MakeMpvSoundBackend();

// Creates and initialises a libmpv player without output, then frees it (start-up's check
// that the media library is usable).
bool MediaLibraryCanCreatePlayer();
