#pragma once

// The translation call lives in base/ (every layer translates its texts); this name stays for
// the code that still includes it here.
#include "base/Translate.h"
