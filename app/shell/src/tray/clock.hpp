// The monotonic clock the tray's time rules read and sleep on: the system's
// in the program, a hand-moved one in tests, so the rules are checked at exact
// instants.
#pragma once

#include <chrono>
#include <memory>

namespace salvek {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  // Returns once this clock reads `deadline` or later.
  virtual void sleep_until(time_point deadline) const = 0;
};

// std::chrono::steady_clock. Any thread.
std::shared_ptr<const Clock> steady_clock();

}  // namespace salvek
