// The window group: queries of the calling page's own window and toggling its
// maximisation, the one change a page may make to a window. Positions and
// sizes are in physical pixels.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelm/json/json_record.hpp"
#include "platform/command_args.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/operations/shell_operations.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk {
namespace {

using kelm::json::field;
using kelm::json::record;
using kelm::json::Writer;

// A position in physical pixels, written to the page under the keys "x" and "y" through kPoint.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A size in physical pixels, written under "width" and "height" through kExtent.
struct Extent {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// One monitor as the page sees it; name stays empty when the monitor reports no model.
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
// The JSON keys come from these field lists, not from the member names, so scale_factor goes out
// as "scaleFactor".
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
// Only a writer is declared for MonitorInfo; monitors are sent to the page, not read from it.
void write_value(Writer& w, const MonitorInfo& monitor) {
  kMonitor.write(w, monitor);
}

// GDK gives monitor geometry in logical pixels, so each coordinate and extent is multiplied by
// that monitor's own scale: an area of 1920x1080 at (1920,0) with scale 2 becomes 3840x2160 at
// (3840,0).
MonitorInfo describe(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  // Clamped to at least 1, so a zero or negative factor cannot zero out every size.
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  MonitorInfo info;
  // A monitor with no model leaves name as nullopt instead of holding a null pointer.
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  info.position = {area.x * scale, area.y * scale};
  info.size = {area.width * scale, area.height * scale};
  info.scale_factor = scale;
  return info;
}

// A null monitor answers nullopt rather than reaching describe.
std::optional<MonitorInfo> describe_or_none(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

// Answers "dark" when the application prefers the dark variant or the theme name ends in "-dark"
// or ":dark", and "light" otherwise or when there is no settings object; "Adwaita-dark" gives dark
// and "Adwaita" light.
std::string theme_name() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return "light";
  gboolean prefer_dark = FALSE;
  char* raw_name = nullptr;
  // g_object_get hands back a newly allocated copy of the theme name, which GCharPtr frees.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &raw_name, nullptr);
  GCharPtr name(raw_name);
  // A null name compares as empty, so only prefer_dark can then make the answer dark.
  const std::string_view theme_name = name ? name.get() : "";
  const bool dark = prefer_dark || theme_name.ends_with("-dark") || theme_name.ends_with(":dark");
  return dark ? "dark" : "light";
}

// The calling page's window, open: the one a query is about.
struct Frame {
  // Gathers the window's handles once, so every query of one call reads from the same set; the
  // scale is clamped to at least 1, as in describe.
  explicit Frame(GtkWindow* window)
      : w(window),
        widget(GTK_WIDGET(window)),
        gdk(gtk_widget_get_window(widget)),
        display(gtk_widget_get_display(widget)),
        scale(std::max(1, gtk_widget_get_scale_factor(widget))) {}

  GtkWindow* w;
  GtkWidget* widget;
  GdkWindow* gdk;  // null before the window is mapped
  GdkDisplay* display;
  int scale;  // physical pixels per logical one
};

// A query of an open window; a closed one is refused.
template <void (*query)(OperationCall&, const Frame&)>
void of_open_window(OperationCall& call) {
  // A closed page's window comes back null; the call is then rejected with kWindowClosed, so query
  // never sees a null window.
  GtkWindow* window = call.from.gtk_window();
  if (!window) return call.responder.reject(kWindowClosed);
  query(call, Frame(window));
}

template <class T>
void answer(OperationCall& call, const T& value) {
  call.responder.resolve(kelm::json::to_json(value));
}

// Answers the JSON literals, so a GTK gboolean reaches the page as a boolean rather than as 1 or
// 0.
void flag(OperationCall& call, bool value) {
  call.responder.resolve(value ? "true" : "false");
}

// The frame's rectangle, decorations included; before the window is mapped,
// where it will go.
GdkRectangle outer(const Frame& f) {
  GdkRectangle frame{};
  // A mapped window reports its frame, decorations included; an unmapped one falls back on GTK's
  // own record of where the window will go and how large it will be.
  if (f.gdk) {
    gdk_window_get_frame_extents(f.gdk, &frame);
  } else {
    gtk_window_get_position(f.w, &frame.x, &frame.y);
    gtk_window_get_size(f.w, &frame.width, &frame.height);
  }
  return frame;
}

void position(OperationCall& call, const Frame& f) {
  const GdkRectangle frame = outer(f);
  // Logical coordinates times the window's scale: a frame at (100,50) with scale 2 is answered as
  // (200,100).
  answer(call, Point{frame.x * f.scale, frame.y * f.scale});
}

void size(OperationCall& call, const Frame& f) {
  const GdkRectangle frame = outer(f);
  answer(call, Extent{frame.width * f.scale, frame.height * f.scale});
}

void inner_position(OperationCall& call, const Frame& f) {
  Point origin;
  // The client area's origin in screen coordinates when mapped; before that, the same stored
  // position outer uses.
  if (f.gdk) {
    gdk_window_get_origin(f.gdk, &origin.x, &origin.y);
  } else {
    gtk_window_get_position(f.w, &origin.x, &origin.y);
  }
  answer(call, Point{origin.x * f.scale, origin.y * f.scale});
}

void inner_size(OperationCall& call, const Frame& f) {
  Extent size;
  // The content size, read from GTK whether or not the window is mapped.
  gtk_window_get_size(f.w, &size.width, &size.height);
  answer(call, Extent{size.width * f.scale, size.height * f.scale});
}

void current_monitor(OperationCall& call, const Frame& f) {
  // Once mapped, the monitor the window is on; before that, the primary monitor stands in, and
  // with no primary monitor the answer is empty.
  answer(call, describe_or_none(f.gdk ? gdk_display_get_monitor_at_window(f.display, f.gdk)
                                      : gdk_display_get_primary_monitor(f.display)));
}

void primary_monitor(OperationCall& call, const Frame& f) {
  // A display without a primary monitor answers empty rather than failing.
  answer(call, describe_or_none(gdk_display_get_primary_monitor(f.display)));
}

void available_monitors(OperationCall& call, const Frame& f) {
  std::vector<MonitorInfo> monitors;
  // Every monitor, in GDK's index order, each described with its own scale.
  for (int i = 0, n = gdk_display_get_n_monitors(f.display); i < n; ++i)
    monitors.push_back(describe(gdk_display_get_monitor(f.display, i)));
  answer(call, monitors);
}

void monitor_from_point(OperationCall& call, const Frame& f) {
  ArgReader read(call.name, call.args);
  Point point;
  read.required("x", point.x);
  read.required("y", point.y);
  if (read.error()) return call.responder.reject(*read.error());
  std::optional<MonitorInfo> found;
  // Stops at the first monitor, in index order, whose area holds the point; both are in physical
  // pixels because describe has already scaled the area.
  for (int i = 0, n = gdk_display_get_n_monitors(f.display); i < n && !found; ++i) {
    MonitorInfo monitor = describe(gdk_display_get_monitor(f.display, i));
    const Monitor area{monitor.position.x, monitor.position.y,
                       static_cast<std::uint32_t>(monitor.size.width),
                       static_cast<std::uint32_t>(monitor.size.height)};
    if (contains(area, point.x, point.y)) found = std::move(monitor);
  }
  // A point that no monitor holds answers an empty optional.
  answer(call, found);
}

void cursor_position(OperationCall& call, const Frame& f) {
  Point cursor;
  GdkSeat* seat = gdk_display_get_default_seat(f.display);
  // With no seat or no pointer the cursor stays at (0,0), and that is what the page gets.
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer) gdk_device_get_position(pointer, nullptr, &cursor.x, &cursor.y);
  // Scaled by the calling window's factor, not by the factor of the monitor under the pointer.
  answer(call, Point{cursor.x * f.scale, cursor.y * f.scale});
}

void scale_factor(OperationCall& call, const Frame& f) {
  // The window's own factor, which can differ from a monitor's factor reported by describe.
  answer(call, f.scale);
}

void title(OperationCall& call, const Frame& f) {
  const char* title = gtk_window_get_title(f.w);
  // A window without a title answers an empty string.
  answer(call, std::string(title ? title : ""));
}

void theme(OperationCall& call, const Frame&) {
  // The frame is unused: the theme comes from the default settings for the whole program.
  answer(call, theme_name());
}

void is_visible(OperationCall& call, const Frame& f) {
  flag(call, gtk_widget_get_visible(f.widget));
}

void is_focused(OperationCall& call, const Frame& f) {
  // True when the window has the toplevel focus.
  flag(call, gtk_window_is_active(f.w));
}

void is_maximized(OperationCall& call, const Frame& f) {
  flag(call, gtk_window_is_maximized(f.w));
}

void is_resizable(OperationCall& call, const Frame& f) {
  flag(call, gtk_window_get_resizable(f.w));
}

void is_decorated(OperationCall& call, const Frame& f) {
  flag(call, gtk_window_get_decorated(f.w));
}

template <GdkWindowState state>
void in_state(OperationCall& call, const Frame& f) {
  // An unmapped window has no GdkWindow state, so every flag reads false; is_minimized then
  // answers false.
  const GdkWindowState current = f.gdk ? gdk_window_get_state(f.gdk) : GdkWindowState{};
  // Only the template's bit counts, such as GDK_WINDOW_STATE_ABOVE for is_always_on_top.
  flag(call, (current & state) != 0);
}

void toggle_maximize(OperationCall& call, const Frame& f) {
  // Picks the change from the current state and only requests it; the null answer does not wait
  // for the window manager to act.
  gtk_window_is_maximized(f.w) ? gtk_window_unmaximize(f.w) : gtk_window_maximize(f.w);
  call.responder.resolve("null");
}

// clang-format off
constexpr Operation kWindow[] = {
    {"position", of_open_window<position>},
    {"size", of_open_window<size>},
    {"inner_position", of_open_window<inner_position>},
    {"inner_size", of_open_window<inner_size>},
    {"current_monitor", of_open_window<current_monitor>},
    {"primary_monitor", of_open_window<primary_monitor>},
    {"available_monitors", of_open_window<available_monitors>},
    {"monitor_from_point", of_open_window<monitor_from_point>},
    {"cursor_position", of_open_window<cursor_position>},
    {"scale_factor", of_open_window<scale_factor>},
    {"title", of_open_window<title>},
    {"theme", of_open_window<theme>},
    {"is_visible", of_open_window<is_visible>},
    {"is_focused", of_open_window<is_focused>},
    {"is_maximized", of_open_window<is_maximized>},
    {"is_minimized", of_open_window<in_state<GDK_WINDOW_STATE_ICONIFIED>>},
    {"is_fullscreen", of_open_window<in_state<GDK_WINDOW_STATE_FULLSCREEN>>},
    {"is_resizable", of_open_window<is_resizable>},
    {"is_decorated", of_open_window<is_decorated>},
    {"is_always_on_top", of_open_window<in_state<GDK_WINDOW_STATE_ABOVE>>},
    {"toggle_maximize", of_open_window<toggle_maximize>},
};
// clang-format on

}  // namespace

std::span<const Operation> window_operations() {
  return kWindow;
}

}  // namespace salvek::platform::gtk
