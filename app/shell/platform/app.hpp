// The application handle: shared by every thread from the build to the end of
// the process.
//
// Threads. The main thread runs the main loop and owns every widget. The
// operations marked "main thread" below, and every Window operation, fail with
// kNotOnMainThread on any other thread. Another thread hands work over with
// `run_on_main_thread` and goes on without waiting; the main thread never
// waits for another thread. The one wait for the main thread is
// `wait_on_main_thread`, for a worker that needs a dialog's answer.
#pragma once

#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/context.hpp"
#include "platform/runtime.hpp"
#include "platform/state_registry.hpp"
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

  // The open window with this label, or null. Any thread.
  virtual std::shared_ptr<Window> find_window(std::string_view label) = 0;
  // Main thread. Fails when a window with the label already exists.
  virtual std::expected<std::shared_ptr<Window>, std::string> build_window(
      const WindowConfig& config) = 0;
  // Main thread. The monitor that contains the point (physical pixels), or
  // none.
  virtual std::expected<std::optional<Monitor>, std::string> monitor_from_point(double x,
                                                                                double y) = 0;

  // Sends an event with a JSON payload to the pages of every window, or of the
  // window with the label; pages that do not listen for it ignore it. Any
  // thread: the pages get it from the main thread later.
  virtual Status emit(std::string_view event, std::string_view payload_json) = 0;
  virtual Status emit_to(std::string_view label, std::string_view event,
                         std::string_view payload_json) = 0;

  // The hand-over: runs `task` at once when called on the main thread, else
  // queues it there after the work queued before it and returns at once.
  virtual Status run_on_main_thread(std::function<void()> task) = 0;
  virtual bool is_main_thread() const = 0;

  // Any thread. Ends the process with `code` (from the main loop).
  virtual void exit(int code) = 0;
  // Runs the main loop on the calling (main) thread until the process ends.
  [[noreturn]] virtual void run() = 0;
};

using AppHandle = std::shared_ptr<App>;

inline constexpr std::string_view kMainLoopGone =
    "the main loop ended before it ran the work waited for";

// Runs `work` on the main thread and waits for its result: the one wait for
// the main thread, for a worker that cannot go on without it (a dialog's
// answer). It cannot deadlock, because the main thread waits for no other
// thread: however busy it is, it comes to `work` in turn. Never hold a lock
// the main thread takes while waiting. On the main thread `work` runs at once.
// Fails with the hand-over's error, or with kMainLoopGone when the queued work
// was dropped unrun.
template <class F>
std::expected<std::invoke_result_t<F&>, std::string> wait_on_main_thread(App& app, F work) {
  using R = std::invoke_result_t<F&>;
  const auto run = [](F& f, std::promise<R>& promise) {
    if constexpr (std::is_void_v<R>) {
      f();
      promise.set_value();
    } else {
      promise.set_value(f());
    }
  };
  std::promise<R> promise;
  auto result = promise.get_future();
  if (app.is_main_thread()) {
    run(work, promise);
  } else {
    // Dropping the task unrun breaks the promise, which ends the wait.
    auto shared =
        std::make_shared<std::pair<F, std::promise<R>>>(std::move(work), std::move(promise));
    Status posted = app.run_on_main_thread([shared, run] {
      try {
        run(shared->first, shared->second);
      } catch (...) {
        shared->second.set_exception(std::current_exception());
      }
    });
    if (!posted) return std::unexpected(std::move(posted.error()));
  }
  try {
    if constexpr (std::is_void_v<R>) {
      result.get();
      return {};
    } else {
      return result.get();
    }
  } catch (const std::future_error&) {
    return std::unexpected(std::string(kMainLoopGone));
  }
}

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
