// A notification server written for the tests: it owns
// "org.freedesktop.Notifications" on the session bus of the test run, on a
// thread of its own, records every Notify call, and answers as told: at
// once, with an error, or late.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

namespace salvek::testing {

struct NotifyCall {
  std::string app_name;
  std::string summary;
  std::string body;
  std::string desktop_entry;  // the hint, or empty
};

class NotificationServer {
 public:
  enum class Answer { ok, error, late };

  NotificationServer();
  ~NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  // Whether the server owns the name and serves.
  bool serving() const { return serving_; }
  void answer(Answer how, std::chrono::milliseconds late_by = std::chrono::milliseconds(0));

  std::vector<NotifyCall> calls() const;
  // Waits until at least `count` calls arrived; false after `timeout`.
  bool wait_for_calls(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  static void on_call(GDBusConnection*, const char* sender, const char* path, const char* interface,
                      const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer self);
  void serve(std::promise<bool>& started);

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  bool serving_ = false;
  std::thread thread_;

  mutable std::mutex mutex_;  // guards everything below
  mutable std::condition_variable arrived_;
  std::vector<NotifyCall> calls_;
  Answer answer_ = Answer::ok;
  std::chrono::milliseconds late_by_{0};
  std::uint32_t next_id_ = 1;
};

}  // namespace salvek::testing
