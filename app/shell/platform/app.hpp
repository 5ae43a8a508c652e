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

#include <chrono>
#include <concepts>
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
inline constexpr std::string_view kAnswerLater =
    "the main thread cannot wait for an answer it gives later";

// The answer to a worker waiting in `wait_on_main_thread`: given once, on the
// main thread, at once or later (when a dialog shown without a loop of its
// own closes). Dropped unanswered, it ends the wait with kMainLoopGone.
template <class R>
class MainThreadReply {
 public:
  explicit MainThreadReply(std::shared_ptr<std::promise<R>> promise)
      : promise_(std::move(promise)) {}
  MainThreadReply(MainThreadReply&&) noexcept = default;
  MainThreadReply& operator=(MainThreadReply&&) noexcept = default;
  MainThreadReply(const MainThreadReply&) = delete;
  MainThreadReply& operator=(const MainThreadReply&) = delete;

  void operator()(R value) {
    auto promise = std::exchange(promise_, nullptr);
    if (!promise) return;
    try {
      promise->set_value(std::move(value));
    } catch (const std::future_error&) {
      // The work failed after handing this reply on: its failure was the answer.
    }
  }

 private:
  std::shared_ptr<std::promise<R>> promise_;
};

// The one wait for the main thread, for a worker that cannot go on without it
// (a dialog's answer): runs `start` on the main thread with a reply, and waits
// until the reply is given there, then or later. It cannot deadlock, because
// the main thread waits for no other thread: however busy it is, it comes to
// `start` in turn. Never hold a lock the main thread takes while waiting.
// Fails with the hand-over's error, or with kMainLoopGone when `start` was
// dropped unrun or the reply dropped unanswered. On the main thread `start`
// runs at once and must answer at once (kAnswerLater otherwise).
template <class R, class Start>
requires std::invocable<Start&, MainThreadReply<R>> std::expected<R, std::string>
wait_on_main_thread(App& app, Start start) {
  auto promise = std::make_shared<std::promise<R>>();
  auto result = promise->get_future();
  // Shared so that the task can be copied into a std::function; the task's
  // copy of the promise dies with it, run or dropped.
  auto shared = std::make_shared<Start>(std::move(start));
  auto task = [promise, shared] {
    try {
      (*shared)(MainThreadReply<R>(promise));
    } catch (...) {
      try {
        promise->set_exception(std::current_exception());
      } catch (const std::future_error&) {
        // Answered before it failed: the answer stands.
      }
    }
  };
  if (app.is_main_thread()) {
    task();
    promise.reset();
    if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return std::unexpected(std::string(kAnswerLater));
    }
  } else {
    Status posted = app.run_on_main_thread(std::move(task));
    promise.reset();
    if (!posted) return std::unexpected(std::move(posted.error()));
  }
  try {
    return result.get();
  } catch (const std::future_error&) {
    return std::unexpected(std::string(kMainLoopGone));
  }
}

// The same wait for work whose result is the answer: runs `work` on the main
// thread and waits for what it returns.
template <class F>
requires std::invocable<F&> std::expected<std::invoke_result_t<F&>, std::string>
wait_on_main_thread(App& app, F work) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    auto done = wait_on_main_thread<bool>(
        app, [work = std::move(work)](MainThreadReply<bool> reply) mutable {
          work();
          reply(true);
        });
    if (!done) return std::unexpected(std::move(done.error()));
    return {};
  } else {
    return wait_on_main_thread<R>(
        app, [work = std::move(work)](MainThreadReply<R> reply) mutable { reply(work()); });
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
