// The async runtime: worker threads of its own that run tasks. A task may
// wait (a dialog, a download); the runtime starts another worker rather than
// let waiting tasks starve the others, and never runs a task on the main
// thread.
#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

#include "platform/status.hpp"

namespace salvek::platform {

class Runtime {
 public:
  virtual ~Runtime() = default;
  // Starts `task` on a worker thread and returns at once.
  virtual Status spawn(std::function<void()> task) = 0;
};

// Runs `work` as a task and waits for its result. Never call it from the main
// thread: a task that needs the main thread would then wait forever. When no
// worker can be started the work runs on the calling thread instead.
template <class F>
std::invoke_result_t<F> block_on(Runtime& runtime, F work) {
  using R = std::invoke_result_t<F>;
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  auto task = [promise, work = std::move(work)]() mutable {
    if constexpr (std::is_void_v<R>) {
      work();
      promise->set_value();
    } else {
      promise->set_value(work());
    }
  };
  auto shared_task = std::make_shared<decltype(task)>(std::move(task));
  if (!runtime.spawn([shared_task] { (*shared_task)(); })) (*shared_task)();
  return future.get();
}

}  // namespace salvek::platform
