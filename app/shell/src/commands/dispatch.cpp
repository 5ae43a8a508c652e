/*
 * Routes a page command by exact name through a fixed table to a body that reads its arguments
 * with ArgReader and calls the feature behind it. The body's Outcome then becomes exactly one
 * resolve or reject. Commands marked main run on the calling thread. Task commands move the whole
 * Invocation into a shared pointer and run on the async runtime, answering from that worker. A
 * body may return a PassBeforeAnswer instead of an answer. settle then runs notifier_tick on a
 * runtime worker and resolves null only after it, or resolves null at once when there is no pass,
 * no notifications state, or the spawn fails.
 */
#include "src/commands/dispatch.hpp"

#include <algorithm>
#include <array>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "kelm/json/json_record.hpp"
#include "platform/command_args.hpp"
#include "src/commands/save_text_file.hpp"
#include "src/notifier/notification_pass.hpp"
#include "src/packages/package_files.hpp"
#include "src/packages/packages.hpp"
#include "src/preferences/preference_commands.hpp"
#include "src/start/config.hpp"
#include "src/tray/popover.hpp"
#include "src/windows/main_window.hpp"
#include "src/windows/pending_day.hpp"

namespace salvek {
namespace {

using platform::AppHandle;
using platform::ArgReader;
using platform::Invocation;

// The success value's compact JSON, or the rejection text.
using Answer = std::expected<std::string, std::string>;
// What a body leaves: its answer, or a notification pass after which the
// answer is null (or null at once when no pass is due).
using Outcome = std::variant<Answer, PassBeforeAnswer>;

// The JSON literal sent when a command has no value. Answer converts from it implicitly, so bodies
// return it as is.
const std::string kNull = "null";

// Call only after args.error() is set: it dereferences that error to reject with the reader's
// text.
Answer rejected(const ArgReader& args) {
  return std::unexpected(*args.error());
}

// A preference command's pass, or why it changed nothing.
Outcome outcome(std::expected<PassBeforeAnswer, std::string> set) {
  // A preference error becomes a rejection. A pass that tests false reaches settle, which then
  // answers null without running it.
  if (!set) return Answer(std::unexpected(std::move(set.error())));
  return std::move(*set);
}

Outcome open_day(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  // Each read records its failure in args, and the single error check after all reads decides. The
  // 0 is never used on failure.
  kelm::Jdn jdn = 0;
  args.required("jdn", jdn);
  if (args.error()) return rejected(args);
  // The qualified name reaches the feature's function in salvek rather than this body of the same
  // name.
  salvek::open_day(app, jdn);
  return kNull;
}

Outcome take_open_day(const AppHandle& app, const Invocation&) {
  const auto day = salvek::take_open_day(*app);
  // The day number goes out as a bare JSON number, or null when none is pending.
  return day ? std::to_string(*day) : kNull;
}

Outcome check_package(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  std::string channel;
  args.required("channel", channel);
  if (args.error()) return rejected(args);
  // The feature's error text becomes the rejection, and a success is serialised to compact JSON.
  auto result = salvek::check_package(app, channel);
  if (!result) return std::unexpected(std::move(result.error()));
  return kelm::json::to_json(*result);
}

// Both answer null, never a rejection, when no package counts.
Outcome package_info(const AppHandle& app, const Invocation&) {
  const auto info = salvek::package_info(*app);
  return info ? kelm::json::to_json(*info) : kNull;
}

Outcome package_file(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  std::string name;
  args.required("name", name);
  if (args.error()) return rejected(args);
  const auto text = read_package_file(*app, name);
  // When no text comes back the answer is null, not a rejection; the text itself is sent as a JSON
  // string.
  return text ? kelm::json::to_json(*text) : kNull;
}

Outcome save_text_file(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  std::string file_name;
  std::string contents;
  args.required("fileName", file_name);
  args.required("contents", contents);
  if (args.error()) return rejected(args);
  // This body is table-marked as a task because the helper blocks on a dialog that runs on the
  // main thread. The answer is "true" when written, "false" when cancelled.
  const auto saved = salvek::save_text_file(*app, file_name, contents);
  if (!saved) return Answer(std::unexpected(saved.error()));
  return Answer(*saved ? "true" : "false");
}

Outcome set_tray_prefs(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  bool persian_digits = false;
  bool gregorian = false;
  bool persian = false;
  // An absent key leaves this empty, and it is passed on as such.
  std::optional<bool> imperial;
  args.required("persianDigits", persian_digits);
  args.required("gregorian", gregorian);
  args.required("persian", persian);
  args.optional("imperial", imperial);
  if (args.error()) return rejected(args);
  // The success value is discarded: tray preferences answer null and never start a notification
  // pass.
  auto set = salvek::set_tray_prefs(app, persian_digits, gregorian, persian, imperial);
  if (!set) return Answer(std::unexpected(std::move(set.error())));
  return kNull;
}

Outcome set_shell_prefs(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  // Optional keys that are absent keep ShellPrefs' own defaults.
  ShellPrefs prefs;
  args.required("channel", prefs.channel);
  args.required("startMinimized", prefs.start_minimized);
  args.optional("locale", prefs.locale);
  args.optional("weekStart", prefs.week_start);
  args.optional("weekend", prefs.weekend);
  args.optional("widgetTheme", prefs.widget_theme);
  args.optional("groups", prefs.groups);
  args.optional("picks", prefs.picks);
  args.optional("era", prefs.era);
  if (args.error()) return rejected(args);
  return outcome(salvek::set_shell_prefs(app, std::move(prefs)));
}

Outcome show_main_window(const AppHandle& app, const Invocation&) {
  salvek::show_main_window(app);
  return kNull;
}

// Prints the main window whichever window asked, and never creates it.
Outcome print_main_window(const AppHandle& app, const Invocation&) {
  const auto window = app->find_window(kMainWindowLabel);
  // find_window only looks up the window, so a closed main window is a rejection, not a rebuild.
  if (!window) return Answer(std::unexpected(std::string("no main window")));
  if (auto printed = window->print(); !printed) return Answer(std::unexpected(printed.error()));
  return kNull;
}

Outcome set_personal_events(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  std::vector<PersonalEvent> events;
  args.required("events", events);
  if (args.error()) return rejected(args);
  return outcome(salvek::set_personal_events(app, std::move(events)));
}

Outcome set_notification_prefs(const AppHandle& app, const Invocation& call) {
  ArgReader args(call.command, call.args);
  NotificationPrefs prefs;
  args.required("prefs", prefs);
  if (args.error()) return rejected(args);
  return outcome(salvek::set_notification_prefs(app, std::move(prefs)));
}

enum class Runs { main, task };

struct Command {
  std::string_view name;
  Runs runs;
  // A plain function pointer, so the table can be constexpr and the pointer copied into a task.
  Outcome (*body)(const AppHandle&, const Invocation&);
};

// find returns the first match, so names must stay distinct. The count must match the twelve the
// header promises.
constexpr std::array<Command, 12> kCommands{{
    {"open_day", Runs::task, open_day},
    {"take_open_day", Runs::main, take_open_day},
    {"check_package", Runs::task, check_package},
    {"package_info", Runs::main, package_info},
    {"package_file", Runs::main, package_file},
    {"save_text_file", Runs::task, save_text_file},
    {"set_tray_prefs", Runs::main, set_tray_prefs},
    {"set_shell_prefs", Runs::main, set_shell_prefs},
    {"show_main_window", Runs::task, show_main_window},
    {"print_main_window", Runs::main, print_main_window},
    {"set_personal_events", Runs::main, set_personal_events},
    {"set_notification_prefs", Runs::main, set_notification_prefs},
}};

void answer(platform::Responder& responder, Answer result) {
  if (result) {
    responder.resolve(std::move(*result));
  } else {
    responder.reject(result.error());
  }
}

// Answers `outcome`; a pass runs first on a runtime worker, never on the main
// thread, which waits neither for the desktop's notification service nor for
// another pass holding the ledger.
void settle(const AppHandle& app, platform::Responder& responder, Outcome outcome) {
  // A ready answer needs no pass.
  if (auto* result = std::get_if<Answer>(&outcome)) return answer(responder, std::move(*result));
  auto notifier = std::get<PassBeforeAnswer>(std::move(outcome));
  // Without the notifications state there is nothing to show; the change itself is already made,
  // so the answer is still null.
  auto desktop = platform::try_state<platform::Notifications>(*app);
  if (!notifier || !desktop) return responder.resolve(kNull);
  // The responder moves into shared ownership so the task and the fallback below can both reach
  // it. The caller's responder is left moved-from.
  auto waiting = std::make_shared<platform::Responder>(std::move(responder));
  auto spawned = app->runtime().spawn([notifier, desktop, waiting] {
    notifier_tick(*notifier, *desktop);
    waiting->resolve(kNull);
  });
  // The change is made either way; the notifier thread's next pass shows
  // what it made due.
  if (!spawned) waiting->resolve(kNull);
}

}  // namespace

bool dispatch_command(const AppHandle& app, Invocation& call) {
  // Exact comparison of call.command against each table name, in table order.
  const auto command = std::ranges::find(kCommands, call.command, &Command::name);
  if (command == kCommands.end()) return false;
  // Both the body and settle run on the calling thread here, though settle may still hand a pass
  // to a worker.
  if (command->runs == Runs::main) {
    settle(app, call.responder, command->body(app, call));
    return true;
  }
  // The task owns the call from here; the dispatcher keeps no handle on it.
  auto moved = std::make_shared<Invocation>(std::move(call));
  // Copied out of the table entry so the lambda captures only a function pointer.
  const auto body = command->body;
  auto spawned = app->runtime().spawn(
      [app, moved, body] { settle(app, moved->responder, body(app, *moved)); });
  // On a failed spawn, moved still owns the call, so the runtime's error text rejects it here.
  // Returning true still holds, because the call is answered.
  if (!spawned) moved->responder.reject(spawned.error());
  return true;
}

}  // namespace salvek
