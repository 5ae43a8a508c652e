#include "platform/gtk/dbus_notifications.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace salvek::platform::gtk {
namespace {

std::string error_text(GError* raw) {
  GErrorPtr error(raw);
  return error ? error->message : "unknown error";
}

// GVariant strings must be valid UTF-8.
std::string valid_utf8(std::string_view text) {
  GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid ? valid.get() : std::string();
}

}  // namespace

std::string notification_title(std::string_view title) {
  const std::string valid = valid_utf8(title);
  std::string out;
  out.reserve(std::min(valid.size(), kMaxTitleChars * 4));
  std::size_t chars = 0;
  std::size_t room_for_ellipsis = 0;  // bytes of the first kMaxTitleChars - 1 characters
  const char* const end = valid.data() + valid.size();
  for (const char* at = valid.data(); at < end; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    if (c != '\n' && g_unichar_iscntrl(c)) continue;
    if (chars == kMaxTitleChars - 1) room_for_ellipsis = out.size();
    if (chars == kMaxTitleChars) {
      out.resize(room_for_ellipsis);
      out += "\u2026";
      break;
    }
    out.append(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
    ++chars;
  }
  return out;
}

DbusNotifications::DbusNotifications(std::string app_name, std::chrono::milliseconds timeout,
                                     std::string desktop_entry)
    : app_name_(valid_utf8(app_name)),
      timeout_(timeout),
      desktop_entry_(valid_utf8(desktop_entry)) {}

std::expected<GObjectPtr<GDBusConnection>, std::string> DbusNotifications::connection() {
  std::lock_guard lock(mutex_);
  if (!bus_ || g_dbus_connection_is_closed(bus_.get())) {
    bus_.reset();
    GError* raw = nullptr;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!address) return std::unexpected("no session bus: " + error_text(raw));
    // A connection of our own: the shared one ends the process when the bus
    // goes away.
    bus_.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    if (!bus_) return std::unexpected("no session bus: " + error_text(raw));
  }
  return GObjectPtr<GDBusConnection>(G_DBUS_CONNECTION(g_object_ref(bus_.get())));
}

Status DbusNotifications::show(std::string_view title, std::string_view body) {
  auto bus = connection();
  if (!bus) return std::unexpected(bus.error());
  const std::string summary = notification_title(title);
  const std::string text = valid_utf8(body);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!desktop_entry_.empty()) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(desktop_entry_.c_str()));
  }
  // Notify(app_name s, replaces_id u, app_icon s, summary s, body s,
  //        actions as, hints a{sv}, expire_timeout i) -> (id u)
  GVariant* parameters =
      g_variant_new("(susss@asa{sv}i)", app_name_.c_str(), std::uint32_t{0}, "", summary.c_str(),
                    text.c_str(), g_variant_new_strv(nullptr, 0), &hints, std::int32_t{-1});
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus->get(), kNotificationsName, kNotificationsPath, kNotificationsName, "Notify", parameters,
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(timeout_.count()), nullptr,
      &raw));
  if (!reply) return std::unexpected(error_text(raw));
  return {};
}

}  // namespace salvek::platform::gtk
