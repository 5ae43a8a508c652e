// The hand-over to the main thread: one `post` through an idle source of the
// default main context, and a `call` that runs at once on the main thread or
// else posts and waits for the result.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace salvek::platform::gtk {

class MainThread {
 public:
  // Made on the thread that runs the main loop.
  MainThread() : id_(std::this_thread::get_id()) {}

  bool is_current() const { return std::this_thread::get_id() == id_; }
  void post(std::function<void()> task) const;

  // Never call from a thread the main thread may be waiting for.
  template <class F>
  std::invoke_result_t<F> call(F work) const {
    if (is_current()) return work();
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    auto shared = std::make_shared<F>(std::move(work));
    post([promise, shared] {
      if constexpr (std::is_void_v<R>) {
        (*shared)();
        promise->set_value();
      } else {
        promise->set_value((*shared)());
      }
    });
    return future.get();
  }

 private:
  std::thread::id id_;
};

}  // namespace salvek::platform::gtk
