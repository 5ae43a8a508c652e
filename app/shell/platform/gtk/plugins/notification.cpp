// The notifications plug-in's page side. Permission is not asked for on this
// desktop: the notification service shows what a program sends.
#include <string>

#include "platform/command_args.hpp"
#include "platform/gtk/shell_operations.hpp"

namespace salvek::platform::gtk {

bool notification_operation(OperationCall& call) {
  const std::string_view op = call.operation;
  if (op == "is_permission_granted") return call.responder.resolve("true"), true;
  if (op == "request_permission") return call.responder.resolve("\"granted\""), true;
  if (op != "show") return false;
  ArgReader read(call.name, call.args);
  std::string title;
  std::optional<std::string> body;
  read.required("title", title);
  read.optional("body", body);
  if (read.error()) return call.responder.reject(*read.error()), true;
  // TODO(notifier): show the title and body through the desktop notification sender.
  call.responder.reject(call.name +
                        " is not available in this build: it needs the notification sender");
  return true;
}

}  // namespace salvek::platform::gtk
