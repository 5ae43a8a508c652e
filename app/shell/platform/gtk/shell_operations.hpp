// The shell's own and its plug-ins' page operations, reached as
// "group.operation" once the access tables allowed them: application queries,
// events, window queries, and the page side of the plug-ins.
#pragma once

#include <string>
#include <string_view>

#include "platform/command.hpp"
#include "platform/context.hpp"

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

// Main thread. Answers every call: the operation's answer, or "{name} is not
// supported by this shell" for an operation the tables allow but this shell
// does not offer (or whose plug-in the program did not register).
void run_shell_operation(OperationCall& call);

// The groups' operations; each is false when its group has no such operation.
bool window_query(OperationCall& call);
bool notification_operation(OperationCall& call);
bool opener_operation(OperationCall& call);
bool process_operation(OperationCall& call);
bool autostart_operation(OperationCall& call);
bool http_operation(OperationCall& call);
bool updater_operation(OperationCall& call);

}  // namespace salvek::platform::gtk
