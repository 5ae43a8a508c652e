// The GTK 3 + WebKitGTK shell: what the composition root builds and hands to
// the program.
#pragma once

#include <memory>

#include "platform/builder.hpp"

namespace salvek::platform::gtk {

// Call on the thread that will run the main loop, with the process's
// arguments.
std::unique_ptr<Shell> make_shell(int argc, char** argv);

}  // namespace salvek::platform::gtk
