// The window group: queries of the calling page's own window and toggling its
// maximisation, the one change a page may make to a window. Positions and
// sizes are in physical pixels.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelm/json_record.hpp"
#include "platform/command_args.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/shell_operations.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk {
namespace {

using kelm::json::field;
using kelm::json::record;
using kelm::json::Writer;

// Signed, so positions left of or above the display's origin can be held; values are physical
// pixels once scaled.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Extent {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// `name` stays empty when the monitor reports no model; `scale_factor` is at least 1 as describe
// fills it.
struct MonitorInfo {
  std::optional<std::string> name;
  Point position;
  Extent size;
  std::int32_t scale_factor = 1;
};

// Nested in MonitorInfo's table, which needs both ways for its members.
kelm::json::Status read_value(kelm::json::Value& value, Point& point);
kelm::json::Status read_value(kelm::json::Value& value, Extent& extent);
void write_value(Writer& w, const Point& point);
void write_value(Writer& w, const Extent& extent);

// clang-format off
constexpr auto kPoint = record<Point>("struct Point",
                                      field<&Point::x>("x"),
                                      field<&Point::y>("y"));
constexpr auto kExtent = record<Extent>("struct Extent",
                                        field<&Extent::width>("width"),
                                        field<&Extent::height>("height"));
// These strings are the JSON keys the page receives; position and size nest as the x/y and
// width/height objects above.
constexpr auto kMonitor = record<MonitorInfo>("struct Monitor",
                                              field<&MonitorInfo::name>("name"),
                                              field<&MonitorInfo::position>("position"),
                                              field<&MonitorInfo::size>("size"),
                                              field<&MonitorInfo::scale_factor>("scaleFactor"));
// clang-format on

kelm::json::Status read_value(kelm::json::Value& value, Point& point) {
  return kPoint.read(value, point);
}
kelm::json::Status read_value(kelm::json::Value& value, Extent& extent) {
  return kExtent.read(value, extent);
}
void write_value(Writer& w, const Point& point) {
  kPoint.write(w, point);
}
void write_value(Writer& w, const Extent& extent) {
  kExtent.write(w, extent);
}
// Only a writer: monitors are answered to the page, never read from it.
void write_value(Writer& w, const MonitorInfo& monitor) {
  kMonitor.write(w, monitor);
}

// GDK gives the geometry in logical pixels; each value is multiplied by that monitor's own scale,
// so a 1920x1080 area at (1920, 0) with scale 2 becomes size 3840x2160 at (3840, 0).
MonitorInfo describe(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  MonitorInfo info;
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  info.position = {area.x * scale, area.y * scale};
  info.size = {area.width * scale, area.height * scale};
  info.scale_factor = scale;
  return info;
}

// GDK may return no monitor (no primary one, say); that case becomes an empty optional instead of
// a describe of null.
std::optional<MonitorInfo> describe_or_none(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

// A window not yet realized has no GdkWindow; it reports an empty state, so every flag test on it
// reads false.
GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
}

// Dark when the app prefers a dark theme or the theme's name ends in "-dark" or ":dark"
// ("Adwaita-dark" is dark, "Adwaita" light); without settings, light.
std::string theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return "light";
  gboolean prefer_dark = FALSE;
  char* raw_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &raw_name, nullptr);
  // g_object_get hands back a newly allocated copy of the name, held here.
  GCharPtr name(raw_name);
  // A missing name reads as empty and matches neither suffix, so it gives light unless dark is
  // preferred.
  const std::string_view theme_name = name ? name.get() : "";
  const bool dark = prefer_dark || theme_name.ends_with("-dark") || theme_name.ends_with(":dark");
  return dark ? "dark" : "light";
}

}  // namespace

// True once the call is answered or rejected; false only when the operation matches no name below,
// and then nothing is answered here.
bool window_query(OperationCall& call) {
  GtkWindow* w = call.from.gtk_window();
  const std::string_view op = call.operation;
  Responder& r = call.responder;
  // A closed window's call is rejected but still counts as handled.
  if (!w) return r.reject(kWindowClosed), true;
  GtkWidget* widget = GTK_WIDGET(w);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  // One scale, the window's, converts every answer below, the cursor's included; at least 1.
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  const auto answer = [&](const auto& value) { r.resolve(kelm::json::to_json(value)); };
  const auto flag = [&](bool value) { r.resolve(value ? "true" : "false"); };

  if (op == "position" || op == "size") {
    // The frame's rectangle, decorations included; before the window is
    // mapped, where it will go.
    GdkRectangle frame{};
    // A realized window reports its frame from GDK; otherwise GTK gives the position and size the
    // window is set to take. At scale 2, a frame at (100, 50) answers (200, 100).
    if (gdk) {
      gdk_window_get_frame_extents(gdk, &frame);
    } else {
      gtk_window_get_position(w, &frame.x, &frame.y);
      gtk_window_get_size(w, &frame.width, &frame.height);
    }
    if (op == "position") return answer(Point{frame.x * scale, frame.y * scale}), true;
    return answer(Extent{frame.width * scale, frame.height * scale}), true;
  }
  // The client area's origin in screen coordinates once realized; before that, the window's
  // position.
  if (op == "inner_position") {
    Point origin;
    if (gdk) {
      gdk_window_get_origin(gdk, &origin.x, &origin.y);
    } else {
      gtk_window_get_position(w, &origin.x, &origin.y);
    }
    return answer(Point{origin.x * scale, origin.y * scale}), true;
  }
  if (op == "inner_size") {
    Extent size;
    gtk_window_get_size(w, &size.width, &size.height);
    return answer(Extent{size.width * scale, size.height * scale}), true;
  }
  // The monitor the window is on once realized, else the primary one; either may be absent.
  if (op == "current_monitor") {
    return answer(describe_or_none(gdk ? gdk_display_get_monitor_at_window(display, gdk)
                                       : gdk_display_get_primary_monitor(display))),
           true;
  }
  if (op == "primary_monitor") {
    return answer(describe_or_none(gdk_display_get_primary_monitor(display))), true;
  }
  // Every monitor, in GDK's index order.
  if (op == "available_monitors") {
    std::vector<MonitorInfo> monitors;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
      monitors.push_back(describe(gdk_display_get_monitor(display, i)));
    return answer(monitors), true;
  }
  // x and y are required; a missing or malformed one rejects with the reader's message. The point
  // is in physical pixels, matched against monitors already scaled by describe, and the first
  // monitor that holds it wins.
  if (op == "monitor_from_point") {
    ArgReader read(call.name, call.args);
    Point point;
    read.required("x", point.x);
    read.required("y", point.y);
    if (read.error()) return r.reject(*read.error()), true;
    std::optional<MonitorInfo> found;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n && !found; ++i) {
      MonitorInfo monitor = describe(gdk_display_get_monitor(display, i));
      const Monitor area{monitor.position.x, monitor.position.y,
                         static_cast<std::uint32_t>(monitor.size.width),
                         static_cast<std::uint32_t>(monitor.size.height)};
      if (contains(area, point.x, point.y)) found = std::move(monitor);
    }
    return answer(found), true;
  }
  // Without a seat or pointer the answer is (0, 0). The position is scaled by the window's factor,
  // not by that of the monitor under the cursor.
  if (op == "cursor_position") {
    Point cursor;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) gdk_device_get_position(pointer, nullptr, &cursor.x, &cursor.y);
    return answer(Point{cursor.x * scale, cursor.y * scale}), true;
  }
  if (op == "scale_factor") return answer(scale), true;
  if (op == "title") {
    const char* title = gtk_window_get_title(w);
    // A window without a title answers an empty string.
    return answer(std::string(title ? title : "")), true;
  }
  if (op == "theme") return answer(theme()), true;
  if (op == "is_visible") return flag(gtk_widget_get_visible(widget)), true;
  if (op == "is_focused") return flag(gtk_window_is_active(w)), true;
  if (op == "is_maximized") return flag(gtk_window_is_maximized(w)), true;
  if (op == "is_minimized") return flag(state_of(w) & GDK_WINDOW_STATE_ICONIFIED), true;
  if (op == "is_fullscreen") return flag(state_of(w) & GDK_WINDOW_STATE_FULLSCREEN), true;
  if (op == "is_resizable") return flag(gtk_window_get_resizable(w)), true;
  if (op == "is_decorated") return flag(gtk_window_get_decorated(w)), true;
  if (op == "is_always_on_top") return flag(state_of(w) & GDK_WINDOW_STATE_ABOVE), true;
  // A request to the window manager: the call resolves with null at once, without waiting for the
  // window to change.
  if (op == "toggle_maximize") {
    gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
    return r.resolve("null"), true;
  }
  // An unknown operation of this group.
  return false;
}

}  // namespace salvek::platform::gtk
