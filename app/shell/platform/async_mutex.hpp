// A mutex for runtime tasks whose waiters are served in arrival order, so a
// check asked for from the page cannot be overtaken forever by the background
// one (or the other way round). Meets BasicLockable: use std::lock_guard.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace salvek::platform {

class AsyncMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }

  void unlock() {
    {
      std::lock_guard guard(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;  // handed to the next arrival
  std::uint64_t serving_ = 0;      // the ticket that holds the mutex
};

}  // namespace salvek::platform
