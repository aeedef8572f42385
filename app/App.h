#pragma once
#include "app/Options.h"

namespace tw {

/// Runs the game with the given options; returns the process exit code.
int RunApp(const Options& options);

}  // namespace tw
