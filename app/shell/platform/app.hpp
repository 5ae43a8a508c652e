// The application handle: shared by every thread from the build to the end of
// the process. Window work asked for from another thread is carried out on the
// main thread.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context.hpp"
#include "platform/runtime.hpp"
#include "platform/state.hpp"
#include "platform/status.hpp"
#include "platform/window.hpp"

namespace salvek::platform {

class App {
 public:
  virtual ~App() = default;

  virtual const AppConfig& config() const = 0;
  // The process's command-line arguments, program name first.
  virtual const std::vector<std::string>& args() const = 0;
  virtual StateRegistry& state() = 0;
  virtual Runtime& runtime() = 0;

  // The open window with this label, or null.
  virtual std::shared_ptr<Window> find_window(std::string_view label) = 0;
  // Fails when a window with the label already exists.
  virtual std::expected<std::shared_ptr<Window>, std::string> build_window(
      const WindowConfig& config) = 0;
  // The monitor that contains the point (physical pixels), or none.
  virtual std::expected<std::optional<Monitor>, std::string> monitor_from_point(double x,
                                                                                double y) = 0;

  // Sends an event with a JSON payload to the pages of every window, or of the
  // window with the label; pages that do not listen for it ignore it.
  virtual Status emit(std::string_view event, std::string_view payload_json) = 0;
  virtual Status emit_to(std::string_view label, std::string_view event,
                         std::string_view payload_json) = 0;

  // Runs `task` at once when called on the main thread, else posts it there.
  virtual Status run_on_main_thread(std::function<void()> task) = 0;
  virtual bool is_main_thread() const = 0;

  // Ends the process with `code` (from the main loop).
  virtual void exit(int code) = 0;
  // Runs the main loop on the calling (main) thread until the process ends.
  [[noreturn]] virtual void run() = 0;
};

using AppHandle = std::shared_ptr<App>;

// Managed state through the handle.
template <class T>
bool manage(App& app, std::shared_ptr<T> value) {
  return app.state().manage(std::move(value));
}
template <class T>
T& state(App& app) {
  return app.state().get<T>();
}
template <class T>
std::shared_ptr<T> try_state(App& app) {
  return app.state().try_get<T>();
}

}  // namespace salvek::platform
