// The HTTP fetch plug-in's page side: "http.fetch" to addresses of the
// access row's scope (checked, with every redirect, before anything is
// sent), run on a runtime worker and answered from there.
// "fetch_read_body" and "fetch_cancel" are not offered: the answer carries
// the whole body.
#include <memory>

#include "platform/gtk/bridge/access.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/operations/shell_operations.hpp"
#include "platform/http.hpp"
#include "platform/plugins/http_fetch.hpp"

namespace salvek::platform::gtk {

namespace {

void fetch(OperationCall& call) {
  auto request = plugins::read_fetch_request(call.name, call.args);
  if (!request) return call.responder.reject(request.error());
  auto http = try_state<Http>(call.app);
  if (!http) return call.responder.reject("no HTTPS client");
  answer_on_worker(
      call, [http, request = std::move(*request), scope = call.rule.scope](Responder& responder) {
        const auto in_scope = [&](std::string_view url) { return url_in_scope(scope, url); };
        const auto answer = plugins::fetch(*http, request, in_scope);
        answer ? responder.resolve(plugins::write_fetch_response(*answer))
               : responder.reject(answer.error());
      });
}

constexpr Operation kHttp[] = {{"fetch", fetch}};

}  // namespace

std::span<const Operation> http_operations() {
  return kHttp;
}

}  // namespace salvek::platform::gtk
