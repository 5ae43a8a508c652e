// An in-memory notification service for tests: it records what it is asked
// to show, and can refuse, or take its time, as a slow or broken server does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notifications.hpp"

namespace salvek::platform::fake {

struct Shown {
  std::string title;
  std::string body;
  bool operator==(const Shown&) const = default;
};

class FakeNotifications final : public Notifications {
 public:
  // Records the notification unless refusing; waits the set delay first.
  Status show(std::string_view title, std::string_view body) override;

  // What was shown, in order (refused calls are not listed).
  std::vector<Shown> shown() const;
  // Every call so far, refused ones included.
  int calls() const;
  void refuse(bool refusing);
  void delay(std::chrono::milliseconds each);
  // While held, every call waits (as a hung server keeps its callers).
  void hold();
  void release();

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::vector<Shown> shown_;
  int calls_ = 0;
  bool refusing_ = false;
  std::chrono::milliseconds delay_{0};
};

}  // namespace salvek::platform::fake
