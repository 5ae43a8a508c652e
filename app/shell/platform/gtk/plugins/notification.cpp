// The notifications plug-in's page side. Permission is not asked for on this
// desktop: the notification service shows what a program sends.
#include <memory>
#include <string>

#include "platform/command_args.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/shell_operations.hpp"
#include "platform/notifications.hpp"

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

  // The same sender the notifier uses. It waits for the bus, so it runs on
  // a runtime worker and answers from there.
  auto service = try_state<Notifications>(call.app);
  if (!service) return call.responder.reject("no notification service"), true;
  auto responder = std::make_shared<Responder>(std::move(call.responder));
  const Status spawned = call.app.runtime().spawn(
      [service, responder, title = std::move(title), body = body.value_or("")] {
        const Status shown = service->show(title, body);
        shown ? responder->resolve("null") : responder->reject(shown.error());
      });
  if (!spawned) responder->reject(spawned.error());
  return true;
}

}  // namespace salvek::platform::gtk
