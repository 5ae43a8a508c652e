// The self-update plug-in's page side: "updater.check" and
// "updater.download_and_install", on a runtime worker. An install that
// replaced the program file restarts it through the process plug-in's
// restart; "download" and "install" alone are not offered.
#include <algorithm>
#include <memory>
#include <variant>

#include "kelm/json_writer.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/shell_operations.hpp"
#include "platform/http.hpp"
#include "platform/plugins/updater.hpp"

namespace salvek::platform::gtk {

// Returns false only for an operation this handler does not own; every true return has either
// answered or handed the responder to a worker.
bool updater_operation(OperationCall& call) {
  const bool check = call.operation == "check";
  if (!check && call.operation != "download_and_install") return false;
  const auto& registered = call.app.plugins();
  const auto plugin = std::ranges::find_if(
      registered, [](const Plugin& p) { return std::holds_alternative<UpdaterPlugin>(p); });
  auto http = try_state<Http>(call.app);
  // A missing updater plug-in and a missing HTTP client are both refused with the same "no HTTPS
  // client" text.
  if (plugin == registered.end() || !http) return call.responder.reject("no HTTPS client"), true;
  const auto& updater = std::get<UpdaterPlugin>(*plugin);
  // current_version comes from the program's config and is also the version answered when nothing
  // was installed.
  plugins::UpdateSettings settings{updater.endpoints, updater.pubkey, call.app.config().version};

  auto responder = std::make_shared<Responder>(std::move(call.responder));
  const Status spawned = call.app.runtime().spawn(
      [app = call.app.shared_from_this(), http, responder, check, settings = std::move(settings)] {
        if (check) {
          const auto found = plugins::check_update(*http, settings);
          return found ? responder->resolve(plugins::write_update_check(*found))
                       : responder->reject(found.error());
        }
        if (app->executable().empty())
          return responder->reject("the program's own file is not known");
        const auto installed = plugins::install_update(*http, settings, app->executable(),
                                                       [&] { return app->restart(); });
        if (!installed) return responder->reject(installed.error());
        kelm::json::Writer w;
        // A held version means an update was installed; when empty, "installed" is false and
        // "version" is the running version.
        w.begin_object().key("installed").boolean(installed->has_value());
        w.key("version").string(installed->value_or(settings.current_version));
        responder->resolve(std::move(w.end_object()).str());
      });
  // When spawn fails the closure never runs, so the rejection is made here on the calling thread.
  if (!spawned) responder->reject(spawned.error());
  return true;
}

}  // namespace salvek::platform::gtk
