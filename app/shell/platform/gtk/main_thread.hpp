// The hand-over to the main thread: `post` queues work on an idle source of
// the default main context and returns at once. Nothing here waits for the
// main thread; the one wait there is, `wait_on_main_thread` in
// platform/app.hpp, is built on `post`.
#pragma once

#include <functional>
#include <thread>

namespace salvek::platform::gtk {

class MainThread {
 public:
  // Made on the thread that runs the main loop.
  MainThread() : id_(std::this_thread::get_id()) {}

  bool is_current() const { return std::this_thread::get_id() == id_; }
  // Runs `task` on the main thread after the work posted before it. A task
  // still queued when the main loop ends is dropped without running.
  void post(std::function<void()> task) const;

 private:
  std::thread::id id_;
};

}  // namespace salvek::platform::gtk
