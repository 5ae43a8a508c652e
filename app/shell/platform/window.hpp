// A window with a web view, found by its label. Every operation except
// `label` is a main-thread operation: called on another thread it does
// nothing and fails with kNotOnMainThread (hand the work to the main thread
// with App::run_on_main_thread instead). After the window was closed every
// operation fails with kWindowClosed.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/status.hpp"

namespace salvek::platform {

// The failure of a main-thread operation called on another thread: a
// programming error, reported rather than turned into a wait.
inline constexpr std::string_view kNotOnMainThread =
    "window operations run only on the main thread; post them with run_on_main_thread";
inline constexpr std::string_view kWindowClosed = "the window is closed";

// For back-ends: runs `work` as a window operation, or gives the error of a
// call off the main thread or on a closed window without running it.
template <class F>
auto window_operation(bool on_main_thread, bool open, F&& work)
    -> std::expected<std::invoke_result_t<F&>, std::string> {
  if (!on_main_thread) return std::unexpected(std::string(kNotOnMainThread));
  if (!open) return std::unexpected(std::string(kWindowClosed));
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    work();
    return {};
  } else {
    return work();
  }
}

struct PhysicalPosition {
  std::int32_t x;
  std::int32_t y;
};

// A monitor's rectangle in physical pixels.
struct Monitor {
  std::int32_t x;
  std::int32_t y;
  std::uint32_t width;
  std::uint32_t height;
};

inline bool contains(const Monitor& m, double x, double y) {
  return x >= m.x && y >= m.y && x < m.x + static_cast<double>(m.width) &&
         y < m.y + static_cast<double>(m.height);
}

enum class WindowEvent { focused = 0, unfocused = 1, destroyed = 2 };

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual Status unminimize() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  // Closes and removes the window without a close request.
  virtual Status destroy() = 0;
  virtual std::expected<bool, std::string> is_visible() = 0;
  virtual std::expected<double, std::string> scale_factor() = 0;
  virtual Status set_position(PhysicalPosition position) = 0;
  // Runs the web view's print dialog for its page and returns when it closed.
  virtual Status print() = 0;
  // `callback` runs on the main thread with each event of this window.
  virtual Status on_window_event(std::function<void(WindowEvent)> callback) = 0;
};

}  // namespace salvek::platform
