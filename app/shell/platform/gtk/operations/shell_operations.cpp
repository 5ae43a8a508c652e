/*
 * Sends a page's "group.operation" call to one row of a fixed group table, and holds the shared
 * helpers those rows answer through. run_shell_operation splits the name at its first dot. When
 * the access row offers the call, find_operation looks the group up in kGroups, skips a group
 * whose plug-in the program has not registered, and then finds the operation by name in that
 * group's table. The "app" and "event" tables live here; the other groups' tables come from their
 * own files through the declared table functions. answer_done and answer_on_worker turn a Status,
 * or a worker's result, into the call's answer.
 */
#include "platform/gtk/operations/shell_operations.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "kelm/json/json_writer.hpp"
#include "platform/command_args.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk {
namespace {

// Quotes the text as a JSON string through kelm's writer, so values such as a product name reach
// the page as JSON text rather than bare words.
std::string json_string(std::string_view text) {
  std::string out;
  kelm::json::append_string(out, text);
  return out;
}

// --- app: what the program is --------------------------------------------------

template <std::string AppConfig::*member>
void config_text(OperationCall& call) {
  // member is a pointer to a std::string member of AppConfig, fixed at compile time, so one body
  // serves name, version and identifier; config_text<&AppConfig::version> answers the configured
  // version as a JSON string.
  call.responder.resolve(json_string(call.app.config().*member));
}

void shell_version(OperationCall& call) {
  // The shell's own version text, quoted the same way as the config values.
  call.responder.resolve(json_string(SALVEK_SHELL_VERSION));
}

void supports_multiple_windows(OperationCall& call) {
  // Answered as the JSON literal true; no window count is checked.
  call.responder.resolve("true");
}

// clang-format off
constexpr Operation kApplication[] = {
    {"name", config_text<&AppConfig::product_name>},
    {"version", config_text<&AppConfig::version>},
    {"identifier", config_text<&AppConfig::identifier>},
    {"shell_version", shell_version},
    {"supports_multiple_windows", supports_multiple_windows},
};
// clang-format on

// --- event: the page's listeners, and events to the pages ------------------------

// Reads "event" (after "target" when asked for); answers the failure itself.
std::optional<std::string> read_event(OperationCall& call, std::string* target = nullptr,
                                      std::optional<kelm::json::RawJson>* payload = nullptr) {
  ArgReader read(call.name, call.args);
  std::string event;
  // "target" is read only when the caller gives somewhere to put it, and before "event", so
  // emit_to reads target, event, payload in that order.
  if (target) read.required("target", *target);
  read.required("event", event);
  if (payload) read.optional("payload", *payload);
  // On a bad argument the call is already rejected here, and nullopt tells the caller to do
  // nothing more with the responder.
  if (read.error()) {
    call.responder.reject(*read.error());
    return std::nullopt;
  }
  return event;
}

void listen(OperationCall& call) {
  if (const auto event = read_event(call)) {
    // The event name is registered on the calling page's window, call.from.
    call.from.listen(*event);
    call.responder.resolve("null");
  }
}

void unlisten(OperationCall& call) {
  if (const auto event = read_event(call)) {
    call.from.unlisten(*event);
    call.responder.resolve("null");
  }
}

void emit(OperationCall& call) {
  std::optional<kelm::json::RawJson> payload;
  if (const auto event = read_event(call, nullptr, &payload)) {
    // A missing payload goes out as the JSON literal null; a present one goes out as its raw JSON
    // text.
    answer_done(call.responder, call.app.emit(*event, payload ? payload->text : "null"));
  }
}

void emit_to(OperationCall& call) {
  std::string target;
  std::optional<kelm::json::RawJson> payload;
  if (const auto event = read_event(call, &target, &payload)) {
    // answer_done relays whatever Status emit_to returns for the named target.
    answer_done(call.responder, call.app.emit_to(target, *event, payload ? payload->text : "null"));
  }
}

// clang-format off
constexpr Operation kEvents[] = {
    {"listen", listen},
    {"unlisten", unlisten},
    {"emit", emit},
    {"emit_to", emit_to},
};
// clang-format on

// --- the groups -----------------------------------------------------------------

template <class T, std::size_t I = 0>
constexpr std::size_t plugin_index() {
  // Walks the variant's alternatives from index 0 at compile time until T matches. A T that is not
  // in Plugin recurses past the last alternative, where variant_alternative_t does not compile.
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Plugin>, T>) {
    return I;
  } else {
    return plugin_index<T, I + 1>();
  }
}

// One past the last alternative index, so no registered plug-in's index() equals it; groups
// carrying it need no plug-in.
constexpr std::size_t kNoPlugin = std::variant_size_v<Plugin>;

// A row of kGroups: the group's name prefix, the function returning its operation table, and the
// index of the Plugin alternative that must be registered.
struct Group {
  std::string_view name;
  std::span<const Operation> (*operations)();
  std::size_t plugin;  // a page side of a plug-in exists only once it is registered
};

// clang-format off
constexpr Group kGroups[] = {
    {"app", application_operations, kNoPlugin},
    {"event", event_operations, kNoPlugin},
    {"window", window_operations, kNoPlugin},
    {"notification", notification_operations, plugin_index<NotificationPlugin>()},
    {"opener", opener_operations, plugin_index<OpenerPlugin>()},
    {"process", process_operations, plugin_index<ProcessPlugin>()},
    {"autostart", autostart_operations, plugin_index<AutostartPlugin>()},
    {"http", http_operations, plugin_index<HttpPlugin>()},
    {"updater", updater_operations, plugin_index<UpdaterPlugin>()},
};
// clang-format on

bool registered(const GtkApp& app, std::size_t plugin) {
  // Plug-in-free groups pass at once; otherwise the group is enabled by any registered Plugin
  // holding that alternative, so registering it twice changes nothing.
  return plugin == kNoPlugin ||
         std::ranges::any_of(app.plugins(), [&](const Plugin& p) { return p.index() == plugin; });
}

const Operation* find_operation(const GtkApp& app, std::string_view group,
                                std::string_view operation) {
  const auto* found = std::ranges::find(kGroups, group, &Group::name);
  // An unknown group and a group whose plug-in is not registered both give nullptr, so the caller
  // refuses them with the same message.
  if (found == std::end(kGroups) || !registered(app, found->plugin)) return nullptr;
  const auto operations = found->operations();
  const auto op = std::ranges::find(operations, operation, &Operation::name);
  // The pointer points into a namespace-scope constexpr table, so it stays valid after this
  // returns.
  return op == operations.end() ? nullptr : &*op;
}

}  // namespace

std::span<const Operation> application_operations() {
  return kApplication;
}

std::span<const Operation> event_operations() {
  return kEvents;
}

void answer_done(Responder& responder, const Status& done) {
  // Success answers the JSON literal null; a failure answers its error text as the rejection.
  done ? responder.resolve("null") : responder.reject(done.error());
}

void answer_on_worker(OperationCall& call, std::function<void(Responder&)> work) {
  // The responder is moved into shared ownership so the worker's closure keeps it after the
  // main-thread call returns; nothing may answer through call.responder afterwards.
  auto responder = std::make_shared<Responder>(std::move(call.responder));
  const Status spawned =
      call.app.runtime().spawn([responder, work = std::move(work)] { work(*responder); });
  // When spawn fails the closure never runs, so the call is rejected here on the calling thread
  // with spawn's error.
  if (!spawned) responder->reject(spawned.error());
}

void run_shell_operation(OperationCall& call) {
  // The group is everything before the first dot, so "window.size" gives "window"; with no dot,
  // find returns npos and substr keeps the whole name.
  const std::string_view group = std::string_view(call.name).substr(0, call.name.find('.'));
  // The lookup runs only when the access row marks the call offered; otherwise op stays null and
  // the call is refused like an unknown one.
  const Operation* op =
      call.rule.offered == Offered::yes ? find_operation(call.app, group, call.operation) : nullptr;
  if (!op) return call.responder.reject(call.name + " is not supported by this shell");
  op->run(call);
}

std::vector<std::string> offered_operations() {
  std::vector<std::string> names;
  // Lists all groups, unregistered plug-ins included, because registered() is not consulted here;
  // each entry reads like "window.toggle_maximize".
  for (const Group& group : kGroups) {
    for (const Operation& op : group.operations())
      names.push_back(std::string(group.name) + "." + std::string(op.name));
  }
  return names;
}

}  // namespace salvek::platform::gtk
