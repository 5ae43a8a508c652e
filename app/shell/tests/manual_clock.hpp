// A monotonic clock moved by hand: sleepers wake when the test moves it past
// their deadline, so time rules are checked at exact instants.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "src/tray/clock.hpp"

namespace salvek::testing {

class ManualClock final : public Clock {
 public:
  time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void sleep_until(time_point deadline) const override {
    std::unique_lock lock(mutex_);
    ++sleepers_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return now_ >= deadline; });
    --sleepers_;
    changed_.notify_all();
  }

  void advance(duration by) {
    std::lock_guard lock(mutex_);
    now_ += by;
    changed_.notify_all();
  }

  // Waits until exactly `count` threads sleep on this clock; false after 5 s.
  bool await_sleepers(int count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return sleepers_ == count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  time_point now_ = time_point{} + std::chrono::hours(1);
  mutable int sleepers_ = 0;
};

// Polls `done` until it holds; false after 5 s. For what another thread does
// after it woke from the clock.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace salvek::testing
