#include "platform/gtk/shell.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <vector>

#include "platform/gtk/asset_server.hpp"
#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/single_instance.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk {
namespace {

class GtkBuilder final : public Builder {
 public:
  explicit GtkBuilder(std::vector<std::string> args) : args_(std::move(args)) {}

  void plugin(Plugin plugin) override { plugins_.push_back(std::move(plugin)); }
  void command_handler(CommandHandler handler) override { handler_ = std::move(handler); }
  void setup(SetupHook hook) override { setup_ = std::move(hook); }

  std::expected<AppHandle, std::string> build(Context context) override {
    if (!context.assets) return std::unexpected(std::string("no asset table"));
    // The single-instance rule comes first, before the display is opened: a
    // later start hands its arguments to the first one and ends here.
    std::unique_ptr<SingleInstance> single_instance;
    SecondInstanceCallback on_second_instance;
    for (const auto& plugin : plugins_) {
      const auto* single = std::get_if<SingleInstancePlugin>(&plugin);
      if (!single || single_instance) continue;
      single_instance = std::make_unique<SingleInstance>(context.config.identifier);
      switch (single_instance->claim()) {
        case SingleInstance::Role::second:
          (void)single_instance->hand_over(valid_texts(args_), current_folder());
          std::exit(0);
        case SingleInstance::Role::alone:
          single_instance.reset();
          break;
        case SingleInstance::Role::first:
          on_second_instance = single->on_second_instance;
          break;
      }
    }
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
    const auto* script = bridge_assets.assets.empty() ? nullptr : &bridge_assets.assets.front();
    auto bridge = script ? decompress(*script) : std::unexpected(std::string("no bridge script"));
    if (!bridge) return std::unexpected(bridge.error());

    auto app = std::make_shared<GtkApp>(std::move(context), args_, std::move(plugins_),
                                        std::move(handler_), std::move(*bridge));
    if (single_instance) {
      app->serve_second_starts(std::move(single_instance), std::move(on_second_instance));
    }
    // The other plug-ins need nothing at start-up yet; their native sides
    // arrive as managed state when their features are built, in registration
    // order.
    if (setup_) {
      if (Status status = setup_(app); !status) return std::unexpected(status.error());
    }
    for (const auto& window : app->config().windows) {
      if (!window.create || app->find_window(window.label)) continue;
      if (auto built = app->build_window(window); !built) return std::unexpected(built.error());
    }
    return app;
  }

 private:
  std::vector<std::string> args_;
  std::vector<Plugin> plugins_;
  CommandHandler handler_;
  SetupHook setup_;
};

class GtkShell final : public Shell {
 public:
  explicit GtkShell(std::vector<std::string> args) : args_(std::move(args)) {}
  std::unique_ptr<Builder> builder() override { return std::make_unique<GtkBuilder>(args_); }

 private:
  std::vector<std::string> args_;
};

}  // namespace

std::unique_ptr<Shell> make_shell(int argc, char** argv) {
  return std::make_unique<GtkShell>(std::vector<std::string>(argv, argv + argc));
}

}  // namespace salvek::platform::gtk
