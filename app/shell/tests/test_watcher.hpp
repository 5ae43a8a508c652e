// A StatusNotifierWatcher of the test's own on the session bus: it owns
// org.kde.StatusNotifierWatcher, keeps the items that register, and says
// whether a tray host is there. Its calls are served on the default main
// context, which `wait_until` runs.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>
#include <vector>

namespace salvek::testing {

class TestWatcher {
 public:
  explicit TestWatcher(bool host);
  ~TestWatcher();
  TestWatcher(const TestWatcher&) = delete;
  TestWatcher& operator=(const TestWatcher&) = delete;

  bool serving() const { return owned_; }
  // The bus names (or "sender/path") that registered, in order.
  const std::vector<std::string>& items() const { return items_; }

 private:
  static void on_method_call(GDBusConnection*, const char* sender, const char*, const char*,
                             const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* name, GError**, gpointer data);

  GDBusConnection* bus_ = nullptr;
  unsigned registration_ = 0;
  bool owned_ = false;
  bool host_;
  std::vector<std::string> items_;
};

// Runs the default main context until `done` holds; false after `timeout`.
template <class F>
bool wait_until(F done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    g_usleep(20'000);
  }
}

}  // namespace salvek::testing
