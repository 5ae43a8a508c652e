// The HTTP fetch plug-in's page side: "http.fetch" to addresses of the
// access row's scope (checked, with every redirect, before anything is
// sent), run on a runtime worker and answered from there.
// "fetch_read_body" and "fetch_cancel" are not offered: the answer carries
// the whole body.
#include <memory>

#include "platform/gtk/access.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/shell_operations.hpp"
#include "platform/http.hpp"
#include "platform/plugins/http_fetch.hpp"

namespace salvek::platform::gtk {

bool http_operation(OperationCall& call) {
  if (call.operation != "fetch") return false;
  auto request = plugins::read_fetch_request(call.name, call.args);
  if (!request) return call.responder.reject(request.error()), true;
  auto http = try_state<Http>(call.app);
  if (!http) return call.responder.reject("no HTTPS client"), true;
  auto responder = std::make_shared<Responder>(std::move(call.responder));
  const Status spawned = call.app.runtime().spawn(
      [http, responder, request = std::move(*request), scope = call.rule.scope] {
        const auto in_scope = [&](std::string_view url) { return url_in_scope(scope, url); };
        const auto answer = plugins::fetch(*http, request, in_scope);
        answer ? responder->resolve(plugins::write_fetch_response(*answer))
               : responder->reject(answer.error());
      });
  if (!spawned) responder->reject(spawned.error());
  return true;
}

}  // namespace salvek::platform::gtk
