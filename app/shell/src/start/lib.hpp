// The program's entry: assembles the shell and hands control to its main loop.
#pragma once

#include <expected>
#include <string>

#include "platform/builder.hpp"

namespace salvek {

// The start: plug-ins, handler, setup hook, the context built on its own
// 8 MiB thread, the build. The error is the fatal message.
std::expected<platform::AppHandle, std::string> start(platform::Shell& shell);

// Starts, then runs the main loop; never returns.
[[noreturn]] void run(platform::Shell& shell);

}  // namespace salvek
