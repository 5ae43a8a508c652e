// STAND-IN DISPATCHER: knows the twelve names, answers take_open_day and
// show_main_window, and rejects the others until their features exist. The
// full dispatcher (argument reading, the preference, package, export and
// tray commands) replaces this file.
#include "src/dispatch.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "src/main_window.hpp"

namespace salvek {
namespace {

struct Missing {
  std::string_view command;
  std::string_view capability;
};

constexpr std::array<Missing, 10> kMissing{{
    {"open_day", "tray popover"},
    {"check_package", "event package service"},
    {"package_info", "event package service"},
    {"package_file", "event package service"},
    {"save_text_file", "save dialog"},
    {"set_tray_prefs", "tray"},
    {"set_shell_prefs", "shell preferences file"},
    {"set_personal_events", "notifier"},
    {"set_notification_prefs", "notifier"},
    {"print_main_window", "printing"},
}};

}  // namespace

bool dispatch_command(const platform::AppHandle& app, platform::Invocation& call) {
  if (call.command == "take_open_day") {
    // No day can be pending before the tray popover exists.
    call.responder.resolve("null");
    return true;
  }
  if (call.command == "show_main_window") {
    auto responder = std::make_shared<platform::Responder>(std::move(call.responder));
    auto task = [app, responder] {
      show_main_window(app);
      responder->resolve("null");
    };
    if (!app->runtime().spawn(task)) task();
    return true;
  }
  for (const auto& missing : kMissing) {
    if (call.command == missing.command) {
      call.responder.reject(std::string(missing.command) +
                            " is not available in this build: it needs the " +
                            std::string(missing.capability));
      return true;
    }
  }
  return false;
}

}  // namespace salvek
