// The setup hook: runs once on the main thread while the shell builds the
// application, before the main loop handles any event. It reads the saved
// preferences, registers the program's managed state, starts the background
// work and opens the main window unless the start is a hidden one.
#pragma once

#include "platform/builder.hpp"

namespace salvek {

// The error ends the start ("no data folder").
platform::Status setup(const platform::AppHandle& app);

}  // namespace salvek
