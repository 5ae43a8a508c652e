// The shell's own and its plug-ins' page operations, reached as
// "group.operation" once the access tables allowed them: application queries,
// events, window queries, and the page side of the plug-ins. Each group is a
// table of its operations, one row each.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command.hpp"
#include "platform/context.hpp"
#include "platform/status.hpp"

namespace salvek::platform::gtk {

class GtkApp;
class WebWindow;

// One allowed call, on the main thread.
struct OperationCall {
  GtkApp& app;
  WebWindow& from;
  const AccessRule& rule;  // the row that allowed it
  std::string name;        // "group.operation"
  std::string_view operation;
  const CommandArgs& args;
  Responder& responder;
};

// One operation of a group. It answers every call it runs, at once or later
// from another thread through the responder.
struct Operation {
  std::string_view name;
  void (*run)(OperationCall& call);
};

// Answers null when `done` succeeded, else its error text.
void answer_done(Responder& responder, const Status& done);

// Runs `work` on a runtime worker, handing it the call's responder; the call
// is refused when no worker takes it. For operations that wait (on the
// network, the bus).
void answer_on_worker(OperationCall& call, std::function<void(Responder&)> work);

// Main thread. Answers every call: the operation's answer, or "{name} is not
// supported by this shell" for an operation the access row does not offer,
// that no group has, or whose plug-in the program did not register.
void run_shell_operation(OperationCall& call);

// Every "group.operation" the shell offers, whether or not its plug-in is
// registered.
std::vector<std::string> offered_operations();

// The groups' tables.
std::span<const Operation> application_operations();
std::span<const Operation> event_operations();
std::span<const Operation> window_operations();
std::span<const Operation> notification_operations();
std::span<const Operation> opener_operations();
std::span<const Operation> process_operations();
std::span<const Operation> autostart_operations();
std::span<const Operation> http_operations();
std::span<const Operation> updater_operations();

}  // namespace salvek::platform::gtk
