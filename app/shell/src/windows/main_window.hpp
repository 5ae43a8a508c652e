// Bringing the main window to the front, creating it from its configuration
// when it does not exist, and the second-start rule.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"

namespace salvek {

// Callable from any thread: on the main thread the window comes up at once,
// from another thread the work is posted there and this returns. Never fails
// toward its caller.
void show_main_window(const platform::AppHandle& app);

// Runs in the first instance, on the main thread, when the program is
// started again.
void on_second_instance(const platform::AppHandle& app, std::vector<std::string> args,
                        std::string cwd);

// Whether a start opens the main window: not when an argument is exactly
// "--hidden" and the saved start-minimized preference is not false.
bool start_opens_main_window(const std::vector<std::string>& args,
                             std::optional<bool> start_minimized);

}  // namespace salvek
