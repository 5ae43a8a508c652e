// The shell's own page operations, reached as "group.operation" after the
// access tables allowed them: application queries, events, window queries.
// The plug-ins' operations join here as their features arrive.
#pragma once

#include <string_view>

#include "platform/command.hpp"

namespace salvek::platform::gtk {

class GtkApp;
class WebWindow;

// Main thread. False when the shell has no such operation.
bool run_shell_operation(GtkApp& app, WebWindow& from, std::string_view group,
                         std::string_view operation, const CommandArgs& args, Responder& responder);

}  // namespace salvek::platform::gtk
