#include "platform/fake/notifications.hpp"

#include <expected>
#include <thread>

namespace salvek::platform::fake {

Status FakeNotifications::show(std::string_view title, std::string_view body) {
  std::chrono::milliseconds wait;
  {
    std::unique_lock lock(mutex_);
    ++calls_;
    released_.wait(lock, [&] { return !held_; });
    wait = delay_;
  }
  // Outside the lock, so a slow show does not hold up the test's queries.
  std::this_thread::sleep_for(wait);
  std::lock_guard lock(mutex_);
  if (refusing_) return std::unexpected(std::string("org.freedesktop.DBus.Error.Failed: refused"));
  shown_.push_back({std::string(title), std::string(body)});
  return {};
}

std::vector<Shown> FakeNotifications::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

int FakeNotifications::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeNotifications::refuse(bool refusing) {
  std::lock_guard lock(mutex_);
  refusing_ = refusing;
}

void FakeNotifications::delay(std::chrono::milliseconds each) {
  std::lock_guard lock(mutex_);
  delay_ = each;
}

void FakeNotifications::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void FakeNotifications::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

}  // namespace salvek::platform::fake
