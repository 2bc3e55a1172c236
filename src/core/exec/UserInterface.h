#pragma once

// The user interface lives in base/ (every layer asks the user through it); this name stays
// for the code that still includes it here.
#include "base/UserInterface.h"
