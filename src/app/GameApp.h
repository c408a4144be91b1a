#pragma once
// Runs the game: in a window, or headless with a fixed frame time.
#include "app/Options.h"

namespace glasspunch {

// Returns the process exit code.
int runGame(const Options& options);

}  // namespace glasspunch
