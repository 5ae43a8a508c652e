// The tray over the session bus: one StatusNotifierItem whose icon travels as
// pixels (IconPixmap), whose tooltip is the ToolTip property, whose menu is
// served by libdbusmenu-glib, and whose Activate(x, y) is a left click. Built
// on GIO and libdbusmenu-glib only, so a process without a web view can keep
// it.
//
// The item owns "org.kde.StatusNotifierItem-{pid}-1" and registers with
// org.kde.StatusNotifierWatcher whenever a watcher appears on the bus (a
// panel that starts later or restarts); with no watcher it waits. It counts
// as shown while it is registered and the watcher reports a tray host.
//
// Bus: GIO's shared session connection, the one libdbusmenu-glib exports the
// menu on (a host looks the menu up at the item's own connection). The
// single-instance service keeps a connection of its own, so that closing it
// gives its name back at once.
//
// Threads: everything runs on the main thread: the operations check it, and
// the bus delivers its calls and signals to the main context, so both
// callbacks run there. Nothing here waits for the bus once the loop runs.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/app.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/tray.hpp"

namespace salvek::platform::gtk {

inline constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
inline constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
inline constexpr char kItemPath[] = "/StatusNotifierItem";
inline constexpr char kMenuPath[] = "/MenuBar";

class StatusNotifierIcon;

class StatusNotifierTray final : public Tray {
 public:
  // Connects to the session bus: call on the main thread before the loop
  // runs. Null when there is no session bus.
  static std::shared_ptr<StatusNotifierTray> connect(std::weak_ptr<App> app, std::string identifier,
                                                     std::string title);
  ~StatusNotifierTray() override;

  std::expected<std::shared_ptr<TrayMenuItem>, std::string> make_menu_item(std::string id,
                                                                           std::string text,
                                                                           bool enabled) override;
  std::expected<std::shared_ptr<TrayMenu>, std::string> make_menu(
      std::vector<std::shared_ptr<TrayMenuItem>> items) override;
  // One icon per process (one item object on the connection).
  std::expected<std::shared_ptr<TrayIcon>, std::string> build_icon(TrayIconConfig config) override;
  std::shared_ptr<TrayIcon> find_icon(std::string_view id) override;

  // Whether a tray host shows the icon. Main thread.
  bool shown() const;

 private:
  StatusNotifierTray(std::weak_ptr<App> app, GObjectPtr<GDBusConnection> bus,
                     std::string identifier, std::string title);
  bool on_main_thread() const { return std::this_thread::get_id() == main_; }

  const std::thread::id main_ = std::this_thread::get_id();
  std::weak_ptr<App> app_;
  GObjectPtr<GDBusConnection> bus_;
  std::string identifier_;
  std::string title_;
  mutable std::mutex icon_mutex_;  // guards icon_, set once on the main thread
  std::shared_ptr<StatusNotifierIcon> icon_;
};

// ARGB32 in network byte order, as IconPixmap carries it: A, R, G, B per
// pixel, from straight RGBA.
std::vector<std::uint8_t> argb32_network_order(const RgbaImage& image);

// A menu label shown as it is: underscores would otherwise mark mnemonics.
std::string menu_label(std::string_view text);

}  // namespace salvek::platform::gtk
