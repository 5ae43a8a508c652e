// Asking the X display which windows a process shows (Xlib kept out of the
// test files: its macros clash with GoogleTest's names).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace salvek::testing {

// Top-level windows of the process (by _NET_WM_PID) that are mapped and
// viewable; -1 when the display cannot be asked.
int viewable_windows(pid_t pid);

// The class names (WM_CLASS's instance part) of those windows.
std::vector<std::string> viewable_window_classes(pid_t pid);

}  // namespace salvek::testing
