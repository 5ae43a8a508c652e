#include "platform/gtk/single_instance.hpp"

#include <cstdint>

namespace salvek::platform::gtk {
namespace {

// Long enough for a first instance that is busy starting, short enough that
// a hung bus or peer does not keep a start waiting for long.
constexpr int kBusTimeoutMs = 10'000;

constexpr char kIntrospection[] =
    "<node><interface name='org.SingleInstance.DBus'>"
    "<method name='ExecuteCallback'>"
    "<arg name='argv' type='as' direction='in'/>"
    "<arg name='cwd' type='s' direction='in'/>"
    "</method></interface></node>";

// RequestName's flag and answers.
constexpr std::uint32_t kDoNotQueue = 4;
constexpr std::uint32_t kPrimaryOwner = 1;
constexpr std::uint32_t kAlreadyOwner = 4;

std::string bus_error(GError* raw) {
  GErrorPtr error(raw);
  return error ? error->message : "unknown error";
}

std::string valid_text(const std::string& text) {
  GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid ? valid.get() : std::string();
}

}  // namespace

std::string single_instance_name(const std::string& identifier) {
  return identifier + ".SingleInstance";
}

std::string single_instance_path(const std::string& identifier) {
  std::string path = "/" + identifier + "/SingleInstance";
  for (char& c : path) {
    if (c == '.') c = '/';
    // Object paths allow only [A-Za-z0-9_] between the slashes.
    if (c != '/' && !g_ascii_isalnum(c)) c = '_';
  }
  return path;
}

std::vector<std::string> valid_texts(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const auto& arg : args)
    out.push_back(valid_text(arg));
  return out;
}

std::string current_folder() {
  GCharPtr folder(g_get_current_dir());
  return folder ? valid_text(folder.get()) : std::string();
}

SingleInstance::SingleInstance(std::string identifier)
    : name_(single_instance_name(identifier)), path_(single_instance_path(identifier)) {}

SingleInstance::~SingleInstance() {
  if (!bus_) return;
  if (registration_) g_dbus_connection_unregister_object(bus_.get(), registration_);
  // The name is free once the bus answers (a restart's new start asks for it
  // at once); closing would free it too, but only once the bus notices.
  if (owner_) {
    GVariantPtr released(g_dbus_connection_call_sync(
        bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReleaseName", g_variant_new("(s)", name_.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr));
  }
  g_dbus_connection_close_sync(bus_.get(), nullptr, nullptr);
}

SingleInstance::Role SingleInstance::claim() {
  GError* raw = nullptr;
  GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!address) {
    GErrorPtr ignored(raw);
    return Role::alone;
  }
  // A connection of our own, so that closing it releases the name whatever
  // else in the process uses the bus.
  bus_.reset(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw));
  if (!bus_) {
    GErrorPtr ignored(raw);
    return Role::alone;
  }

  // Served before the name is asked for, so no caller that finds the name
  // can miss the method.
  GDBusNodeInfoPtr info(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  static const GDBusInterfaceVTable vtable = {
      &SingleInstance::on_method_call, nullptr, nullptr, {}};
  registration_ = g_dbus_connection_register_object(bus_.get(), path_.c_str(), info->interfaces[0],
                                                    &vtable, this, nullptr, &raw);
  if (!registration_) {
    GErrorPtr ignored(raw);
    return Role::alone;
  }

  GVariantPtr reply(g_dbus_connection_call_sync(
      bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name_.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &raw));
  if (!reply) {
    GErrorPtr ignored(raw);
    return Role::alone;
  }
  std::uint32_t answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  owner_ = answer == kPrimaryOwner || answer == kAlreadyOwner;
  return owner_ ? Role::first : Role::second;
}

Status SingleInstance::hand_over(const std::vector<std::string>& args, const std::string& cwd) {
  if (!bus_) return std::unexpected(std::string("not connected to the session bus"));
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& arg : args)
    g_variant_builder_add(&list, "s", arg.c_str());
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus_.get(), name_.c_str(), path_.c_str(), kSingleInstanceInterface, kSingleInstanceMethod,
      g_variant_new("(@ass)", g_variant_builder_end(&list), cwd.c_str()), G_VARIANT_TYPE("()"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs, nullptr, &raw));
  if (!reply) return std::unexpected(bus_error(raw));
  return {};
}

void SingleInstance::deliver_to(Sink sink) {
  sink_ = std::move(sink);
  auto early = std::exchange(early_, {});
  for (auto& [args, cwd] : early)
    sink_(std::move(args), std::move(cwd));
}

void SingleInstance::on_method_call(GDBusConnection*, const char*, const char*,
                                    const char* interface, const char* method, GVariant* parameters,
                                    GDBusMethodInvocation* invocation, gpointer self) {
  // The bus checks the call against the introspection data; checked again
  // here before anything is unpacked.
  if (g_strcmp0(interface, kSingleInstanceInterface) != 0 ||
      g_strcmp0(method, kSingleInstanceMethod) != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "unknown method");
    return;
  }
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ass)"))) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "expected (ass)");
    return;
  }
  std::vector<std::string> args;
  GVariantPtr list(g_variant_get_child_value(parameters, 0));
  GVariantIter iter;  // over `list`, which it does not own
  g_variant_iter_init(&iter, list.get());
  const char* arg = nullptr;
  while (g_variant_iter_next(&iter, "&s", &arg))
    args.emplace_back(arg);
  const char* cwd = nullptr;
  g_variant_get_child(parameters, 1, "&s", &cwd);
  std::string folder(cwd);
  // Answered first: the second start need not wait for the window work.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  static_cast<SingleInstance*>(self)->receive(std::move(args), std::move(folder));
}

void SingleInstance::receive(std::vector<std::string> args, std::string cwd) {
  if (sink_) {
    sink_(std::move(args), std::move(cwd));
  } else {
    early_.emplace_back(std::move(args), std::move(cwd));
  }
}

}  // namespace salvek::platform::gtk
