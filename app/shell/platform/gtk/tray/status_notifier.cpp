/*
 * Puts one tray icon on the session bus as a StatusNotifierItem object, with an optional
 * libdbusmenu menu, and keeps it registered with the watcher as watchers come and go.
 * StatusNotifierTray opens the bus and builds MenuItem, Menu and at most one StatusNotifierIcon,
 * each tied to the thread that made it. The icon's start() exports the object and menu and
 * subscribes to watcher signals, then owns its name and watches the watcher's name; once both are
 * present it calls RegisterStatusNotifierItem and, on success, asks whether a host is registered.
 * Properties are built on demand from the stored pixels, tooltip and config.
 */
#include "platform/gtk/tray/status_notifier.hpp"

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <utility>

namespace salvek::platform::gtk {
namespace {

// Parsed in start(), where interfaces[0] is its single interface. Every property listed here has a
// branch in property(), and the three click methods carry the (ii) point that on_method_call
// reads; Scroll carries (is) instead.
constexpr char kIntrospection[] =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='IconThemePath' type='s' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='OverlayIconName' type='s' access='read'/>"
    "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionIconName' type='s' access='read'/>"
    "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionMovieName' type='s' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='Menu' type='o' access='read'/>"
    "<method name='ContextMenu'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='Activate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
    "<arg name='orientation' type='s' direction='in'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewAttentionIcon'/>"
    "<signal name='NewOverlayIcon'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
    "</interface></node>";

// Long enough for a busy panel; a call that times out counts as not shown.
constexpr int kCallTimeoutMs = 10'000;

// The one error text that every thread check in this file returns.
std::unexpected<std::string> off_main_thread() {
  return std::unexpected(std::string(kNotOnMainThread));
}

// A fresh empty a(iiay) list for the overlay, attention and tooltip icons, built anew on each call
// because each returned property value is handed over to GIO.
GVariant* no_pixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// The user data of an async call: the icon, if it still lives when the
// answer comes.
template <class T>
gpointer weak_data(const std::shared_ptr<T>& object) {
  // The boxed weak_ptr is owned by the pending call; its callback must pass it to take_weak
  // exactly once to free it.
  return new std::weak_ptr<T>(object);
}
template <class T>
std::shared_ptr<T> take_weak(gpointer data) {
  // The box is freed whether or not the icon still lives; a null result tells the callback that
  // the icon is gone.
  std::unique_ptr<std::weak_ptr<T>> weak(static_cast<std::weak_ptr<T>*>(data));
  return weak->lock();
}

// One dbusmenu entry. Labels pass through menu_label so underscores show literally, and set_text
// refuses any thread but the one that constructed the item.
class MenuItem final : public TrayMenuItem {
 public:
  MenuItem(std::string id, std::string_view text, bool enabled)
      : id_(std::move(id)), item_(dbusmenu_menuitem_new()) {
    dbusmenu_menuitem_property_set(item_.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                   menu_label(text).c_str());
    dbusmenu_menuitem_property_set_bool(item_.get(), DBUSMENU_MENUITEM_PROP_ENABLED, enabled);
  }
  const std::string& id() const override { return id_; }
  Status set_text(std::string_view text) override {
    if (std::this_thread::get_id() != main_) return off_main_thread();
    dbusmenu_menuitem_property_set(item_.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                   menu_label(text).c_str());
    return {};
  }
  DbusmenuMenuitem* item() const { return item_.get(); }

 private:
  const std::thread::id main_ = std::this_thread::get_id();
  std::string id_;
  GObjectPtr<DbusmenuMenuitem> item_;
};

// A root item whose children are the given items in order. It keeps the shared_ptrs so that the
// raw DbusmenuMenuitem pointers under the root stay alive; the static_cast holds because make_menu
// admits only MenuItem.
class Menu final : public TrayMenu {
 public:
  explicit Menu(std::vector<std::shared_ptr<TrayMenuItem>> items)
      : items_(std::move(items)), root_(dbusmenu_menuitem_new()) {
    for (const auto& item : items_)
      dbusmenu_menuitem_child_append(root_.get(), static_cast<MenuItem&>(*item).item());
  }
  DbusmenuMenuitem* root() const { return root_.get(); }
  const std::vector<std::shared_ptr<TrayMenuItem>>& items() const { return items_; }

 private:
  std::vector<std::shared_ptr<TrayMenuItem>> items_;
  GObjectPtr<DbusmenuMenuitem> root_;
};

}  // namespace

// The item object on the bus. Lives, like the tray, until the process ends;
// its destructor takes everything off the bus again.
class StatusNotifierIcon final : public TrayIcon,
                                 public std::enable_shared_from_this<StatusNotifierIcon> {
 public:
  // Takes its own reference on the bus and converts the image once. The name embeds the pid, so
  // pid 4321 gives "org.kde.StatusNotifierItem-4321-1"; the fixed "-1" is one reason the tray
  // allows a single icon.
  StatusNotifierIcon(std::weak_ptr<App> app, GDBusConnection* bus, std::string identifier,
                     std::string title, TrayIconConfig config)
      : app_(std::move(app)),
        bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
        identifier_(std::move(identifier)),
        title_(std::move(title)),
        config_(std::move(config)),
        pixels_(argb32_network_order(config_.image)),
        tooltip_(config_.tooltip),
        name_("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1") {}

  // The own, watch, signal and vtable handles all carry `this` as user data, so each is released
  // here before the members, the menu server and the bus reference, are destroyed. A zero handle
  // means start() never got that far.
  ~StatusNotifierIcon() override {
    if (watch_) g_bus_unwatch_name(watch_);
    if (owner_) g_bus_unown_name(owner_);
    for (const unsigned id : subscriptions_)
      g_dbus_connection_signal_unsubscribe(bus_.get(), id);
    if (registration_) g_dbus_connection_unregister_object(bus_.get(), registration_);
    for (const auto& [item, handler] : activations_)
      g_signal_handler_disconnect(item, handler);
  }

  // Must run on an icon held by a shared_ptr, because the bus callbacks it sets up reach
  // try_register and ask_for_host, which call shared_from_this. A parse or registration failure
  // returns the GError text, and GErrorPtr frees the error.
  Status start() {
    GError* raw = nullptr;
    GDBusNodeInfoPtr info(g_dbus_node_info_new_for_xml(kIntrospection, &raw));
    if (!info) return std::unexpected("tray item: " + std::string(GErrorPtr(raw)->message));
    // Static because GIO keeps the pointer for as long as the object stays registered; there is no
    // set-property slot because every property is read-only.
    static const GDBusInterfaceVTable vtable = {&on_method_call, &on_get_property, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_.get(), kItemPath, info->interfaces[0],
                                                      &vtable, this, nullptr, &raw);
    if (!registration_) {
      return std::unexpected("tray item: " + std::string(GErrorPtr(raw)->message));
    }
    // The menu is exported only when the config holds this tray's Menu. Each item's activation
    // handler is recorded so that the destructor can disconnect it.
    if (const auto* menu = dynamic_cast<const Menu*>(config_.menu.get())) {
      menu_server_.reset(dbusmenu_server_new(kMenuPath));
      dbusmenu_server_set_root(menu_server_.get(), menu->root());
      for (const auto& item : menu->items()) {
        DbusmenuMenuitem* raw_item = static_cast<MenuItem&>(*item).item();
        activations_.emplace_back(
            raw_item, g_signal_connect(raw_item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                       G_CALLBACK(on_item_activated), this));
      }
    }
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
      subscriptions_.push_back(g_dbus_connection_signal_subscribe(
          bus_.get(), kWatcherName, kWatcherName, signal, kWatcherPath, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, &on_host_signal, this, nullptr));
    }
    // The arg0 filter kWatcherName limits this to changes of the watcher's own interface
    // properties, the ones that include IsStatusNotifierHostRegistered.
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        bus_.get(), kWatcherName, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        kWatcherPath, kWatcherName, G_DBUS_SIGNAL_FLAGS_NONE, &on_host_signal, this, nullptr));
    // Both callbacks arrive later from the main context. Each sets its flag and calls
    // try_register, so registration follows whichever of the two arrives second, and it happens
    // again each time a watcher reappears.
    owner_ = g_bus_own_name_on_connection(bus_.get(), name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &on_name_acquired, &on_name_lost, this, nullptr);
    watch_ =
        g_bus_watch_name_on_connection(bus_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &on_watcher_appeared, &on_watcher_vanished, this, nullptr);
    return {};
  }

  const std::string& id() const override { return config_.id; }

  // Only width and height are copied into config_.image; the converted bytes live in pixels_.
  // NewIcon makes hosts read IconPixmap again, and it is emitted even when the icon is not
  // registered.
  Status set_image(const RgbaImage& image) override {
    if (std::this_thread::get_id() != main_) return off_main_thread();
    pixels_ = argb32_network_order(image);
    config_.image.width = image.width;
    config_.image.height = image.height;
    emit("NewIcon");
    return {};
  }

  Status set_tooltip(std::string_view text) override {
    if (std::this_thread::get_id() != main_) return off_main_thread();
    tooltip_ = text;
    emit("NewToolTip");
    return {};
  }

  // True only while the last registration call succeeded and the last host answer or signal said a
  // host exists.
  bool shown() const { return registered_ && host_ready_; }

 private:
  // A null destination broadcasts the signal; a failed emit is ignored.
  void emit(const char* signal) {
    (void)g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, kItemInterface, signal,
                                        nullptr, nullptr);
  }

  // A one-entry list: a 16x16 image gives (16, 16, 1024 bytes). Width and height are narrowed to
  // gint32.
  GVariant* pixmaps() const {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    g_variant_builder_add(
        &list, "(ii@ay)", static_cast<gint32>(config_.image.width),
        static_cast<gint32>(config_.image.height),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixels_.data(), pixels_.size(), 1));
    return g_variant_builder_end(&list);
  }

  // Returns a new value for each name this interface declares and null for any other. Status is
  // always "Active", and Menu is "/" when no menu server was made.
  GVariant* property(const char* name) const {
    const std::string_view p(name);
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(identifier_.c_str());
    if (p == "Title") return g_variant_new_string(title_.c_str());
    if (p == "Status") return g_variant_new_string("Active");
    if (p == "WindowId") return g_variant_new_int32(0);
    if (p == "IconPixmap") return pixmaps();
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return no_pixmaps();
    if (p == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip_.c_str(), "");
    }
    if (p == "ItemIsMenu") return g_variant_new_boolean(config_.menu_on_left_click);
    if (p == "Menu") return g_variant_new_object_path(menu_server_ ? kMenuPath : "/");
    if (p == "IconThemePath" || p == "IconName" || p == "OverlayIconName" ||
        p == "AttentionIconName" || p == "AttentionMovieName") {
      return g_variant_new_string("");
    }
    return nullptr;
  }

  // Reports every host request as a released button at the given point. It does nothing when the
  // app is gone or there is no handler.
  void click(MouseButton button, gint32 x, gint32 y) {
    const auto app = app_.lock();
    if (!app || !config_.on_click) return;
    try {
      config_.on_click(app, TrayClick{button, ButtonState::released, static_cast<double>(x),
                                      static_cast<double>(y)});
    } catch (...) {
      // Never let a failure unwind into the bus library.
    }
  }

  // Registers with the watcher once both the name and a watcher are there.
  void try_register() {
    // Without both the owned name and a watcher there is nothing to register with yet.
    // NO_AUTO_START keeps the call from launching a watcher, and the weak box lets a late reply
    // find out that the icon is gone.
    if (!name_acquired_ || !watcher_present_) return;
    g_dbus_connection_call(bus_.get(), kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
                           &on_registered, weak_data(shared_from_this()));
  }

  // Asks the watcher's IsStatusNotifierHostRegistered property; the (v) reply type makes GIO
  // reject any other answer shape.
  void ask_for_host() {
    g_dbus_connection_call(bus_.get(), kWatcherName, kWatcherPath,
                           "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
                           nullptr, &on_host_answer, weak_data(shared_from_this()));
  }

  // The answer of an async call (null when it failed) and the icon it was
  // made for, when that still lives.
  static std::pair<std::shared_ptr<StatusNotifierIcon>, GVariantPtr> finish(GObject* bus,
                                                                            GAsyncResult* result,
                                                                            gpointer data) {
    // The error is freed and dropped: callers only need to know that a null reply means failure or
    // time-out. take_weak runs on every path, so the box is always freed.
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw));
    GErrorPtr error(raw);
    return {take_weak<StatusNotifierIcon>(data), std::move(reply)};
  }

  static void on_registered(GObject* bus, GAsyncResult* result, gpointer data) {
    const auto [self, reply] = finish(bus, result, data);
    if (!self) return;
    // A failed call leaves shown() false until a watcher reappears and registration is tried
    // again.
    self->registered_ = reply != nullptr;
    if (self->registered_) self->ask_for_host();
  }

  static void on_host_answer(GObject* bus, GAsyncResult* result, gpointer data) {
    const auto [self, reply] = finish(bus, result, data);
    if (!self) return;
    // Stays false unless the variant holds a boolean true; a reply holding a string, for example,
    // counts as no host.
    bool host = false;
    if (reply) {
      GVariant* inner = nullptr;
      g_variant_get(reply.get(), "(v)", &inner);
      const GVariantPtr value(inner);
      host = g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) &&
             g_variant_get_boolean(value.get());
    }
    self->host_ready_ = host;
  }

  static void on_host_signal(GDBusConnection*, const char*, const char*, const char* interface,
                             const char* signal, GVariant*, gpointer data) {
    // HostRegistered is trusted at once. HostUnregistered, matched by its interface, and
    // PropertiesChanged, matched by name, only prompt a fresh query, and only after registration.
    auto* self = static_cast<StatusNotifierIcon*>(data);
    if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0) {
      self->host_ready_ = true;
    } else if (self->registered_ && (g_strcmp0(interface, kWatcherName) == 0 ||
                                     g_strcmp0(signal, "PropertiesChanged") == 0)) {
      // Another host may remain: the property says.
      self->ask_for_host();
    }
  }

  static void on_name_acquired(GDBusConnection*, const char*, gpointer data) {
    auto* self = static_cast<StatusNotifierIcon*>(data);
    self->name_acquired_ = true;
    self->try_register();
  }

  // Blocks any later registration until the name is acquired again; registered_ is left as it is.
  static void on_name_lost(GDBusConnection*, const char*, gpointer data) {
    auto* self = static_cast<StatusNotifierIcon*>(data);
    self->name_acquired_ = false;
  }

  static void on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer data) {
    auto* self = static_cast<StatusNotifierIcon*>(data);
    self->watcher_present_ = true;
    self->try_register();
  }

  // Resets all three flags, so shown() turns false at once and the next appearance starts
  // registration over.
  static void on_watcher_vanished(GDBusConnection*, const char*, gpointer data) {
    auto* self = static_cast<StatusNotifierIcon*>(data);
    self->watcher_present_ = false;
    self->registered_ = false;
    self->host_ready_ = false;
  }

  // Finds the entry whose raw item fired and reports its id; only the first match counts. Nothing
  // happens when the app, the menu or the handler is missing.
  static void on_item_activated(DbusmenuMenuitem* item, guint, gpointer data) {
    auto* self = static_cast<StatusNotifierIcon*>(data);
    const auto app = self->app_.lock();
    const auto* menu = dynamic_cast<const Menu*>(self->config_.menu.get());
    if (!app || !menu || !self->config_.on_menu_event) return;
    for (const auto& entry : menu->items()) {
      if (static_cast<MenuItem&>(*entry).item() != item) continue;
      try {
        self->config_.on_menu_event(app, entry->id());
      } catch (...) {
        // Never let a failure unwind into the menu library.
      }
      return;
    }
  }

  // The empty reply goes out before any dispatch. Calls without an (ii) point, such as Scroll, end
  // there. Activate maps to the left button, SecondaryActivate to the middle one and ContextMenu
  // to the right one.
  static void on_method_call(GDBusConnection*, const char*, const char*, const char*,
                             const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StatusNotifierIcon*>(data);
    const std::string_view name(method);
    const bool point = g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"));
    gint32 x = 0;
    gint32 y = 0;
    if (point) g_variant_get(parameters, "(ii)", &x, &y);
    // Answered first: the host need not wait for the window work.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (!point) return;  // Scroll: nothing to do
    if (name == "Activate") {
      self->click(MouseButton::left, x, y);
    } else if (name == "SecondaryActivate") {
      self->click(MouseButton::middle, x, y);
    } else if (name == "ContextMenu") {
      self->click(MouseButton::right, x, y);
    }
  }

  // A null from property() becomes an UnknownProperty error for the caller.
  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* name, GError** error, gpointer data) {
    GVariant* value = static_cast<StatusNotifierIcon*>(data)->property(name);
    if (!value) {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    }
    return value;
  }

  const std::thread::id main_ = std::this_thread::get_id();
  std::weak_ptr<App> app_;
  GObjectPtr<GDBusConnection> bus_;
  std::string identifier_;
  std::string title_;
  TrayIconConfig config_;
  std::vector<std::uint8_t> pixels_;
  std::string tooltip_;
  std::string name_;
  GObjectPtr<DbusmenuServer> menu_server_;
  // Pairs of raw item and handler id, kept only for disconnection; the items stay alive through
  // config_.menu.
  std::vector<std::pair<DbusmenuMenuitem*, gulong>> activations_;
  std::vector<unsigned> subscriptions_;
  // GIO ids; zero means "not set up", which the destructor checks.
  unsigned registration_ = 0;
  unsigned owner_ = 0;
  unsigned watch_ = 0;
  bool name_acquired_ = false;
  bool watcher_present_ = false;
  bool registered_ = false;
  bool host_ready_ = false;
};

// Straight RGBA to A, R, G, B: the bytes 10, 20, 30, 255 become 255, 10, 20, 30. The output has
// the input's size, and bytes past the last whole pixel stay zero, so an input of 6 bytes converts
// 4 of them. Nothing checks the size against width and height.
std::vector<std::uint8_t> argb32_network_order(const RgbaImage& image) {
  std::vector<std::uint8_t> out(image.pixels.size());
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    out[i] = image.pixels[i + 3];
    out[i + 1] = image.pixels[i];
    out[i + 2] = image.pixels[i + 1];
    out[i + 3] = image.pixels[i + 2];
  }
  return out;
}

// Doubles each underscore: "Save_as" becomes "Save__as", which the menu shows as "Save_as".
std::string menu_label(std::string_view text) {
  std::string label;
  for (const char c : text) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

// Any bus error is dropped and the caller gets null. The constructor is private, so make_shared
// cannot reach it.
std::shared_ptr<StatusNotifierTray> StatusNotifierTray::connect(std::weak_ptr<App> app,
                                                                std::string identifier,
                                                                std::string title) {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr ignored(raw);
  if (!bus) return nullptr;
  return std::shared_ptr<StatusNotifierTray>(new StatusNotifierTray(
      std::move(app), std::move(bus), std::move(identifier), std::move(title)));
}

StatusNotifierTray::StatusNotifierTray(std::weak_ptr<App> app, GObjectPtr<GDBusConnection> bus,
                                       std::string identifier, std::string title)
    : app_(std::move(app)),
      bus_(std::move(bus)),
      identifier_(std::move(identifier)),
      title_(std::move(title)) {}

StatusNotifierTray::~StatusNotifierTray() = default;

std::expected<std::shared_ptr<TrayMenuItem>, std::string> StatusNotifierTray::make_menu_item(
    std::string id, std::string text, bool enabled) {
  if (!on_main_thread()) return off_main_thread();
  return std::make_shared<MenuItem>(std::move(id), text, enabled);
}

// Rejects items from elsewhere so that Menu's static_cast holds. An empty list gives a menu with
// only a root.
std::expected<std::shared_ptr<TrayMenu>, std::string> StatusNotifierTray::make_menu(
    std::vector<std::shared_ptr<TrayMenuItem>> items) {
  if (!on_main_thread()) return off_main_thread();
  for (const auto& item : items) {
    if (!dynamic_cast<const MenuItem*>(item.get())) {
      return std::unexpected(std::string("a tray menu holds only this tray's items"));
    }
  }
  return std::make_shared<Menu>(std::move(items));
}

// The lock is released between the check and the store. Both steps need the main thread, so a
// second icon cannot slip in between. make_shared gives start() the shared ownership it relies on;
// if start() fails, the icon is destroyed and icon_ stays empty, so a later call may try again.
std::expected<std::shared_ptr<TrayIcon>, std::string> StatusNotifierTray::build_icon(
    TrayIconConfig config) {
  if (!on_main_thread()) return off_main_thread();
  if (std::lock_guard lock(icon_mutex_); icon_) {
    return std::unexpected(std::string("the tray has its icon"));
  }
  if (config.menu && !dynamic_cast<const Menu*>(config.menu.get())) {
    return std::unexpected(std::string("a tray icon takes only this tray's menu"));
  }
  auto icon = std::make_shared<StatusNotifierIcon>(app_, bus_.get(), identifier_, title_,
                                                   std::move(config));
  if (Status started = icon->start(); !started) return std::unexpected(started.error());
  std::lock_guard lock(icon_mutex_);
  icon_ = icon;
  return icon;
}

// Matches the id from the icon's config, not the tray's bus identifier.
std::shared_ptr<TrayIcon> StatusNotifierTray::find_icon(std::string_view id) {
  std::lock_guard lock(icon_mutex_);
  if (icon_ && icon_->id() == id) return icon_;
  return nullptr;
}

bool StatusNotifierTray::shown() const {
  std::lock_guard lock(icon_mutex_);
  return icon_ && icon_->shown();
}

}  // namespace salvek::platform::gtk
