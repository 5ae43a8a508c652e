// A window with a web view, found by its label. Every operation may be called
// from any thread; the shell carries it out on the main thread and returns its
// result. After the window was closed every operation fails.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "platform/status.hpp"

namespace salvek::platform {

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
