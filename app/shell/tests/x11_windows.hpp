// Asking the X display which windows a process shows (Xlib kept out of the
// test files: its macros clash with GoogleTest's names).
#pragma once

#include <sys/types.h>

namespace salvek::testing {

// Top-level windows of the process (by _NET_WM_PID) that are mapped and
// viewable; -1 when the display cannot be asked.
int viewable_windows(pid_t pid);

}  // namespace salvek::testing
