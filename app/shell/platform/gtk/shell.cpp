/*
 * Builds the GTK shell that AppBuilder drives: GtkShell makes a GtkBackend for each builder from a
 * copy of the process arguments. The backend keeps a SingleInstance from claim_single_instance
 * until the claim reports alone, or until serve_second_starts moves it into the GtkApp; a second
 * start uses it in hand_over. make_app initialises GTK, names the program, loads both bridge
 * scripts and builds the GtkApp, with its HTTP client and tray.
 */
#include "platform/gtk/shell.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <vector>

#include "platform/app_builder.hpp"
#include "platform/curl/curl_http.hpp"
#include "platform/gtk/asset_server.hpp"
#include "platform/gtk/bridge/bridge_script.hpp"
#include "platform/gtk/dbus_notifications.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/save_dialog.hpp"
#include "platform/gtk/single_instance.hpp"

namespace salvek::platform::gtk {
namespace {

// Searches the embedded bridge assets for an exact path match and decompresses the match.
std::expected<std::string, std::string> bridge_script(std::string_view path) {
  for (const Asset& asset : bridge_assets.assets) {
    if (asset.path == path) return decompress(asset);
  }
  return std::unexpected("no bridge script " + std::string(path));
}

// What the GTK shell adds to the start order of AppBuilder: the bus service
// for the single-instance rule, GTK's initialisation, and a GtkApp with its
// HTTPS client.
class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(std::vector<std::string> args) : args_(std::move(args)) {}

  InstanceRole claim_single_instance(const std::string& identifier) override {
    single_instance_ = std::make_unique<SingleInstance>(identifier);
    const InstanceRole role = single_instance_->claim();
    // With no bus, dropping the object closes its connection; serve_second_starts then passes on a
    // null pointer.
    if (role == InstanceRole::alone) single_instance_.reset();
    return role;
  }

  // Needs a claim that returned a taken name, so that single_instance_ is set; the hand-over's
  // status is discarded.
  void hand_over() override {
    (void)single_instance_->hand_over(valid_texts(args_), current_folder());
  }

  std::expected<AppHandle, std::string> make_app(Context context, std::vector<Plugin> plugins,
                                                 CommandHandler handler) override {
    if (!context.assets) return std::unexpected(std::string("no asset table"));
    // Initialises GTK without arguments; this fails when no display can be opened.
    if (!gtk_init_check(nullptr, nullptr)) {
      return std::unexpected(std::string("cannot open the display"));
    }
    // Names the web view's storage folder and the windows' class after the
    // application.
    if (!g_get_prgname() || g_get_prgname() != context.config.identifier) {
      g_set_prgname(context.config.identifier.c_str());
    }
    if (!g_get_application_name() || g_get_application_name() != context.config.product_name) {
      g_set_application_name(context.config.product_name.c_str());
    }
    // Both scripts must exist before any app is built; a missing one ends make_app with its error.
    auto page = bridge_script("/bridge.js");
    if (!page) return std::unexpected(page.error());
    auto relay = bridge_script("/bridge-relay.js");
    if (!relay) return std::unexpected(relay.error());
    auto app =
        std::make_shared<GtkApp>(std::move(context), args_, std::move(plugins), std::move(handler),
                                 BridgeScripts{std::move(*page), std::move(*relay)});
    // The HTTPS client, trusting only the roots built into the program.
    manage(*app, curl::make_http());
    // The tray starts only after the HTTP client is managed by the app.
    app->start_tray();
    return app;
  }

  void serve_second_starts(const AppHandle& app, SecondInstanceCallback callback) override {
    // Moves the SingleInstance out, so the backend no longer holds it after this call.
    static_cast<GtkApp&>(*app).serve_second_starts(std::move(single_instance_),
                                                   std::move(callback));
  }

  std::shared_ptr<Notifications> notifications(const AppConfig& config) override {
    // Named after the installed desktop entry, which is named after the
    // application.
    return std::make_shared<DbusNotifications>(config.product_name, kNotifyTimeout,
                                               config.identifier);
  }

  std::shared_ptr<SaveDialog> save_dialog(const AppHandle& app) override {
    // The dialog keeps a reference to the app, not ownership of it.
    return std::make_shared<GtkSaveDialog>(*app);
  }

 private:
  std::vector<std::string> args_;
  // Null when the claim found no bus or after the object was served.
  std::unique_ptr<SingleInstance> single_instance_;  // from the claim until served
};

class GtkShell final : public Shell {
 public:
  explicit GtkShell(std::vector<std::string> args) : args_(std::move(args)) {}
  std::unique_ptr<Builder> builder() override {
    // Each builder gets its own backend with its own copy of the arguments.
    return std::make_unique<AppBuilder>(std::make_unique<GtkBackend>(args_));
  }

 private:
  std::vector<std::string> args_;
};

}  // namespace

std::unique_ptr<Shell> make_shell(int argc, char** argv) {
  // Copies argv[0] through argv[argc-1], the program name included.
  return std::make_unique<GtkShell>(std::vector<std::string>(argv, argv + argc));
}

}  // namespace salvek::platform::gtk
