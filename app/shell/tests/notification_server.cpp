#include "notification_server.hpp"

#include <future>

namespace salvek::testing {
namespace {

constexpr char kIntrospection[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'>"
    "<arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/>"
    "</method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "</method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "</interface></node>";

}  // namespace

NotificationServer::NotificationServer() {
  std::promise<bool> started;
  auto ready = started.get_future();
  // The promise lives on this stack frame, which is safe only because ready.get() below blocks
  // until serve has called set_value.
  thread_ = std::thread([this, &started] { serve(started); });
  // The promise also orders the thread's write of loop_ before the destructor's read of it.
  serving_ = ready.get();
}

NotificationServer::~NotificationServer() {
  if (loop_) {
    // The quit is scheduled on the server's context, so it runs on the server thread rather than
    // this one.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
  }
  // If the name was not owned, serve has already returned or is cleaning up, so the join does not
  // block for long.
  thread_.join();
}

void NotificationServer::serve(std::promise<bool>& started) {
  static const GDBusInterfaceVTable kVTable = {on_call, nullptr, nullptr, {}};
  context_ = g_main_context_new();
  // Pushing the context as thread default makes the connection and its method calls dispatch on
  // this thread's loop.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  GDBusConnection* bus = nullptr;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address) {
    // The flags give a connection of its own to the session bus, so closing it later leaves other
    // connections in the process untouched.
    bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  bool owned = false;
  if (bus &&
      g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0],
                                        &kVTable, this, nullptr, &error) != 0) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply) {
      std::uint32_t result = 0;
      g_variant_get(reply, "(u)", &result);
      owned = result == 1;
      g_variant_unref(reply);
    }
  }
  // Each step runs only if the one before it succeeded, so at most one error is ever set here.
  if (error) g_error_free(error);
  // The loop is created before set_value so that the constructor, once woken, sees loop_ set.
  if (owned) loop_ = g_main_loop_new(context_, FALSE);
  started.set_value(owned);
  if (owned) g_main_loop_run(loop_);
  if (bus) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_dbus_node_info_unref(info);
  if (loop_) g_main_loop_unref(loop_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

// Applies to Notify calls that arrive after it returns. late_by counts only with Answer::late.
void NotificationServer::answer(Answer how, std::chrono::milliseconds late_by) {
  std::lock_guard lock(mutex_);
  answer_ = how;
  late_by_ = late_by;
}

std::vector<NotifyCall> NotificationServer::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool NotificationServer::wait_for_calls(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked first, so it returns true at once if enough calls are already
  // recorded.
  return arrived_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
}

void NotificationServer::on_call(GDBusConnection*, const char*, const char*, const char*,
                                 const char* method, GVariant* parameters,
                                 GDBusMethodInvocation* invocation, gpointer self) {
  auto& server = *static_cast<NotificationServer*>(self);
  const std::string name = method;
  if (name == "GetCapabilities") {
    const char* none[] = {nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", none));
    return;
  }
  if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "test-server", "salvek", "1", "1.2"));
    return;
  }
  if (name != "Notify") {
    // Covers CloseNotification and any other method with an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  const char* app_name = nullptr;
  const char* summary = nullptr;
  const char* body = nullptr;
  GVariant* hints = nullptr;
  // The &s strings borrow from parameters and stay valid for this call. The @ arguments give hints
  // as a new reference.
  g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app_name, nullptr, nullptr, &summary, &body,
                nullptr, &hints, nullptr);
  const char* desktop_entry = "";
  // desktop_entry keeps "" when the hint is absent or not a string. It borrows from hints, so it
  // is copied before the unref.
  g_variant_lookup(hints, "desktop-entry", "&s", &desktop_entry);
  const std::string entry = desktop_entry;
  g_variant_unref(hints);
  Answer how;
  std::chrono::milliseconds late_by;
  std::uint32_t id = 0;
  {
    std::lock_guard lock(server.mutex_);
    server.calls_.push_back({app_name, summary, body, entry});
    how = server.answer_;
    late_by = server.late_by_;
    // Ids start at 1 and advance even for refused calls. For example, an error answer followed by
    // an ok answer gives the ok call id 2.
    id = server.next_id_++;
  }
  // Notified after the lock is released, so waiters can take the mutex as soon as they wake.
  server.arrived_.notify_all();
  if (how == Answer::error) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                               "refused by the test");
    return;
  }
  // Late: this server answers nothing else meanwhile, as a hung one would.
  if (how == Answer::late) std::this_thread::sleep_for(late_by);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
}

}  // namespace salvek::testing
