// Desktop notifications through the freedesktop notification service
// ("org.freedesktop.Notifications" on the session bus), called with GDBus.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/notifications.hpp"

namespace salvek::platform::gtk {

inline constexpr char kNotificationsName[] = "org.freedesktop.Notifications";
inline constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";

// Long enough for a busy desktop, short enough that a hung server holds up
// only the thread that shows, and only for a moment.
inline constexpr std::chrono::milliseconds kNotifyTimeout{3000};

// A title carries event and personal-event titles, which are the user's or a
// package's text: at most this many characters reach the desktop.
inline constexpr std::size_t kMaxTitleChars = 200;

// The title as it is sent: valid UTF-8 (a bad sequence becomes U+FFFD), every
// control character dropped but the line break "\n" (format characters such
// as U+200F stay where they are), and a title longer than kMaxTitleChars
// characters cut at a character boundary, its last kept character followed
// by "…" so that it is kMaxTitleChars long.
std::string notification_title(std::string_view title);

class DbusNotifications final : public Notifications {
 public:
  // `desktop_entry`, when given, names the installed desktop entry (without
  // ".desktop"), by which the desktop finds the program's name, icon and
  // notification settings.
  explicit DbusNotifications(std::string app_name,
                             std::chrono::milliseconds timeout = kNotifyTimeout,
                             std::string desktop_entry = {});

  // Calls Notify with the application name, the title made by
  // notification_title and the body (no icon, no actions, only the
  // "desktop-entry" hint, the server's own expiry) and waits for its answer
  // up to the time-out. Both go out as plain text: the body is the program's
  // own date text, so no markup escaping is needed for servers that read
  // markup in bodies, and titles are plain text for every server. The first call connects to the
  // session bus on a connection of its own; a call after a lost connection connects again. Any
  // thread; called on the main thread it would stop the main loop for as long as it waits.
  Status show(std::string_view title, std::string_view body) override;

 private:
  // The open connection, or the reason there is none.
  std::expected<GObjectPtr<GDBusConnection>, std::string> connection();

  const std::string app_name_;
  const std::chrono::milliseconds timeout_;
  const std::string desktop_entry_;
  std::mutex mutex_;  // guards bus_
  GObjectPtr<GDBusConnection> bus_;
};

}  // namespace salvek::platform::gtk
