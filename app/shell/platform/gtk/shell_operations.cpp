/*
 * Routes each allowed page call named "group.operation" to a group's handler. run_shell_operation
 * takes the text before the first dot, finds that row in kGroups, checks that the row's plug-in is
 * registered, and lets the handler answer. A handler returns false for an operation it lacks. A
 * missing group, an unregistered plug-in and an unknown operation all end in the same "not
 * supported" rejection, so each call is answered once.
 */
#include "platform/gtk/shell_operations.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <variant>

#include "kelm/json_writer.hpp"
#include "platform/command_args.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk {
namespace {

// Quotes and escapes the text as a JSON string literal, because every resolve takes JSON text.
std::string json_string(std::string_view text) {
  std::string out;
  kelm::json::append_string(out, text);
  return out;
}

bool application(OperationCall& call) {
  const AppConfig& config = call.app.config();
  const std::string_view op = call.operation;
  Responder& r = call.responder;
  // The comma operator resolves first and then returns true.
  if (op == "name") return r.resolve(json_string(config.product_name)), true;
  if (op == "version") return r.resolve(json_string(config.version)), true;
  if (op == "identifier") return r.resolve(json_string(config.identifier)), true;
  if (op == "shell_version") return r.resolve(json_string(SALVEK_SHELL_VERSION)), true;
  if (op == "supports_multiple_windows") return r.resolve("true"), true;
  return false;
}

bool events(OperationCall& call) {
  const std::string_view op = call.operation;
  const bool listen = op == "listen";
  const bool unlisten = op == "unlisten";
  const bool emit_to = op == "emit_to";
  // An operation outside this group returns false before any argument is read, so nothing is
  // rejected here.
  if (!listen && !unlisten && !emit_to && op != "emit") return false;

  ArgReader read(call.name, call.args);
  std::string target;
  std::string event;
  std::optional<kelm::json::RawJson> payload;
  // "target" is read only for emit_to and "payload" only for the two emits; a missing payload is
  // sent as "null".
  if (emit_to) read.required("target", target);
  read.required("event", event);
  if (!listen && !unlisten) read.optional("payload", payload);
  // Argument errors reject yet return true, so the caller does not add a second rejection.
  if (read.error()) return call.responder.reject(*read.error()), true;

  if (listen) {
    call.from.listen(event);
  } else if (unlisten) {
    call.from.unlisten(event);
  } else {
    const std::string json = payload ? payload->text : "null";
    const Status sent =
        emit_to ? call.app.emit_to(target, event, json) : call.app.emit(event, json);
    // A failed emit rejects with the app's message rather than resolving.
    if (!sent) return call.responder.reject(sent.error()), true;
  }
  return call.responder.resolve("null"), true;
}

// Finds T's index among Plugin's alternatives at compile time; a T that is not an alternative
// steps past the end and fails to compile.
template <class T, std::size_t I = 0>
constexpr std::size_t plugin_index() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Plugin>, T>) {
    return I;
  } else {
    return plugin_index<T, I + 1>();
  }
}

// One past the last alternative, so it is never a real index and marks the groups that need no
// plug-in.
constexpr std::size_t kNoPlugin = std::variant_size_v<Plugin>;

struct Group {
  std::string_view name;
  bool (*run)(OperationCall&);
  // Compared against Plugin::index() of the registered plug-ins.
  std::size_t plugin;  // a page side of a plug-in exists only once it is registered
};

constexpr Group kGroups[] = {
    {"app", application, kNoPlugin},
    {"event", events, kNoPlugin},
    {"window", window_query, kNoPlugin},
    {"notification", notification_operation, plugin_index<NotificationPlugin>()},
    {"opener", opener_operation, plugin_index<OpenerPlugin>()},
    {"process", process_operation, plugin_index<ProcessPlugin>()},
    {"autostart", autostart_operation, plugin_index<AutostartPlugin>()},
    {"http", http_operation, plugin_index<HttpPlugin>()},
    {"updater", updater_operation, plugin_index<UpdaterPlugin>()},
};

bool registered(const GtkApp& app, std::size_t plugin) {
  // A linear scan of the registered plug-ins for one holding that alternative.
  return plugin == kNoPlugin ||
         std::ranges::any_of(app.plugins(), [&](const Plugin& p) { return p.index() == plugin; });
}

}  // namespace

void run_shell_operation(OperationCall& call) {
  // With no dot, find gives npos and substr keeps the whole name as the group.
  const std::string_view group = std::string_view(call.name).substr(0, call.name.find('.'));
  const auto* found = std::ranges::find(kGroups, group, &Group::name);
  // Short-circuits, so a handler never runs for a group whose plug-in is unregistered.
  if (found != std::end(kGroups) && registered(call.app, found->plugin) && found->run(call)) {
    return;
  }
  call.responder.reject(call.name + " is not supported by this shell");
}

}  // namespace salvek::platform::gtk
