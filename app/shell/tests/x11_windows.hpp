// Asking the X display which windows a process shows (Xlib kept out of the
// test files: its macros clash with GoogleTest's names).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace salvek::testing {

// A window's place on the screen and its size, in pixels.
struct WindowBox {
  int x;
  int y;
  unsigned width;
  unsigned height;
};

// Top-level windows of the process (by _NET_WM_PID) that are mapped and
// viewable; -1 when the display cannot be asked.
int viewable_windows(pid_t pid);

// The boxes of those windows; empty when the display cannot be asked.
std::vector<WindowBox> viewable_window_boxes(pid_t pid);

// Asks each viewable top-level window of the process to close, as a window
// manager's close button does (WM_DELETE_WINDOW); how many were asked.
int close_windows(pid_t pid);

// The size of the default screen, or none.
std::optional<WindowBox> screen_box();

// The class names (WM_CLASS's instance part) of those windows.
std::vector<std::string> viewable_window_classes(pid_t pid);

}  // namespace salvek::testing
