/*
 * Exports a minimal StatusNotifierWatcher object on the session bus, then asks the bus daemon for
 * the watcher's well-known name; serving() reports whether that request succeeded. Item
 * registrations arrive through on_method_call, which records each item and emits the registered
 * signal. on_get_property answers from that record and from the host flag fixed at construction.
 * Both callbacks get the TestWatcher through the registration's user data, so the destructor
 * releases the name and unregisters the object before it drops the connection.
 */
#include "test_watcher.hpp"

namespace salvek::testing {
namespace {

constexpr char kName[] = "org.kde.StatusNotifierWatcher";
constexpr char kPath[] = "/StatusNotifierWatcher";
constexpr char kIntrospection[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/>"
    "</method>"
    "<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/>"
    "</method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

}  // namespace

TestWatcher::TestWatcher(bool host) : host_(host) {
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus_) return;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // Static so the table outlives the constructor; there is no setter because every declared
  // property is read-only.
  static const GDBusInterfaceVTable vtable = {&on_method_call, &on_get_property, nullptr, {}};
  // The registration holds its own reference to the interface info, so the node info can be freed
  // right after.
  registration_ = g_dbus_connection_register_object(bus_, kPath, info->interfaces[0], &vtable, this,
                                                    nullptr, nullptr);
  g_dbus_node_info_unref(info);
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", kName, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr, nullptr);
  // A failed request leaves owned_ false, so the destructor skips ReleaseName.
  if (!reply) return;
  unsigned answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  owned_ = answer == 1;
}

TestWatcher::~TestWatcher() {
  if (!bus_) return;
  if (owned_) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReleaseName", g_variant_new("(s)", kName), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  }
  // Unregistering stops callbacks from reaching this object once it is destroyed.
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
  g_object_unref(bus_);
}

void TestWatcher::on_method_call(GDBusConnection* bus, const char* sender, const char*, const char*,
                                 const char* method, GVariant* parameters,
                                 GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<TestWatcher*>(data);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const char* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // A path alone names an object of the caller.
    const std::string item =
        service[0] == '/' ? std::string(sender) + service : std::string(service);
    // Items are kept in arrival order, duplicates included: sender ":1.42" with service
    // "/StatusNotifierItem" is stored as ":1.42/StatusNotifierItem".
    self->items_.push_back(item);
    g_dbus_connection_emit_signal(bus, nullptr, kPath, kName, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", item.c_str()), nullptr);
  }
  // Every method gets an empty reply; a host registration changes nothing here, since host_ is
  // fixed by the constructor.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* TestWatcher::on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                       const char* name, GError**, gpointer data) {
  auto* self = static_cast<TestWatcher*>(data);
  const std::string property(name);
  if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(self->host_);
  if (property == "ProtocolVersion") return g_variant_new_int32(0);
  // The only other declared property is RegisteredStatusNotifierItems, answered as an array of the
  // recorded items.
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& item : self->items_)
    g_variant_builder_add(&list, "s", item.c_str());
  return g_variant_builder_end(&list);
}

}  // namespace salvek::testing
