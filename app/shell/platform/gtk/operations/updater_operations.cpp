// The self-update plug-in's page side: "updater.check" and
// "updater.download_and_install", on a runtime worker. An install that
// replaced the program file restarts it through the process plug-in's
// restart; "download" and "install" alone are not offered.
#include <algorithm>
#include <memory>
#include <optional>
#include <variant>

#include "kelm/json/json_writer.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/operations/shell_operations.hpp"
#include "platform/http.hpp"
#include "platform/plugins/updater.hpp"

namespace salvek::platform::gtk {

namespace {

// The registered plug-in's settings, or the call refused.
std::optional<plugins::UpdateSettings> settings_of(OperationCall& call) {
  const auto& registered = call.app.plugins();
  const auto plugin = std::ranges::find_if(
      registered, [](const Plugin& p) { return std::holds_alternative<UpdaterPlugin>(p); });
  if (plugin == registered.end() || !try_state<Http>(call.app)) {
    call.responder.reject("no HTTPS client");
    return std::nullopt;
  }
  const auto& updater = std::get<UpdaterPlugin>(*plugin);
  return plugins::UpdateSettings{updater.endpoints, updater.pubkey, call.app.config().version};
}

void check(OperationCall& call) {
  auto settings = settings_of(call);
  if (!settings) return;
  answer_on_worker(call, [http = try_state<Http>(call.app),
                          settings = std::move(*settings)](Responder& responder) {
    const auto found = plugins::check_update(*http, settings);
    found ? responder.resolve(plugins::write_update_check(*found))
          : responder.reject(found.error());
  });
}

void download_and_install(OperationCall& call) {
  auto settings = settings_of(call);
  if (!settings) return;
  answer_on_worker(call, [app = call.app.shared_from_this(), http = try_state<Http>(call.app),
                          settings = std::move(*settings)](Responder& responder) {
    if (app->executable().empty()) return responder.reject("the program's own file is not known");
    const auto installed =
        plugins::install_update(*http, settings, app->executable(), [&] { return app->restart(); });
    if (!installed) return responder.reject(installed.error());
    kelm::json::Writer w;
    w.begin_object().key("installed").boolean(installed->has_value());
    w.key("version").string(installed->value_or(settings.current_version));
    responder.resolve(std::move(w.end_object()).str());
  });
}

// clang-format off
constexpr Operation kUpdater[] = {
    {"check", check},
    {"download_and_install", download_and_install},
};
// clang-format on

}  // namespace

std::span<const Operation> updater_operations() {
  return kUpdater;
}

}  // namespace salvek::platform::gtk
