// The notifications plug-in's page side. Permission is not asked for on this
// desktop: the notification service shows what a program sends.
#include <memory>
#include <string>

#include "platform/command_args.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/operations/shell_operations.hpp"
#include "platform/notifications.hpp"

namespace salvek::platform::gtk {

namespace {

void is_permission_granted(OperationCall& call) {
  call.responder.resolve("true");
}

void request_permission(OperationCall& call) {
  call.responder.resolve("\"granted\"");
}

void show(OperationCall& call) {
  ArgReader read(call.name, call.args);
  std::string title;
  std::optional<std::string> body;
  read.required("title", title);
  read.optional("body", body);
  if (read.error()) return call.responder.reject(*read.error());

  // The same sender the notifier uses. It waits for the bus, so it runs on
  // a runtime worker and answers from there.
  auto service = try_state<Notifications>(call.app);
  if (!service) return call.responder.reject("no notification service");
  answer_on_worker(
      call, [service, title = std::move(title), body = body.value_or("")](Responder& responder) {
        answer_done(responder, service->show(title, body));
      });
}

// clang-format off
constexpr Operation kNotification[] = {
    {"is_permission_granted", is_permission_granted},
    {"request_permission", request_permission},
    {"show", show},
};
// clang-format on

}  // namespace

std::span<const Operation> notification_operations() {
  return kNotification;
}

}  // namespace salvek::platform::gtk
