// The GTK shell with real windows and web views, under Xvfb and a private
// session bus: a fixture that builds an application with the test's own
// XDG folders, opens windows and runs scripts in their pages.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/shell.hpp"
#include "platform/gtk/testing.hpp"
#include "src/packages/packages.hpp"
#include "src/start/config.hpp"
#include "src/start/setup.hpp"
#include "temp_dir.hpp"

namespace salvek::platform {
extern const AssetTable fixture_assets;
}

namespace salvek::testing {

using namespace std::chrono_literals;
using platform::gtk::testing::page_loaded;
using platform::gtk::testing::page_uri;
using platform::gtk::testing::pump_until;
using platform::gtk::testing::run_script;

inline constexpr auto kWait = 30s;

// The program's setup with a package service whose daily check never runs,
// so that no test reaches out to the data server.
inline platform::Status setup_without_package_checks(const platform::AppHandle& app) {
  PackageConfig config;
  config.sleep = [](std::chrono::seconds) { return false; };
  platform::manage(*app, std::make_shared<PackageService>(std::move(config)));
  return setup(app);
}

// The plug-ins the program registers, but the single-instance rule: tests
// run side by side on one session bus.
inline std::vector<platform::Plugin> program_plugins() {
  return {platform::NotificationPlugin{},
          platform::ProcessPlugin{},
          platform::OpenerPlugin{},
          platform::DialogPlugin{},
          platform::HttpPlugin{},
          platform::AutostartPlugin{{"--hidden"}},
          platform::UpdaterPlugin{{std::string(kUpdateEndpoint)}, std::string(kUpdatePublicKey)}};
}

class Gui : public ::testing::Test {
 protected:
  Gui() {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      env_.emplace_back(std::make_unique<ScopedEnv>(name, home_.path().c_str()));
    }
  }

  platform::AppHandle build(platform::Context context, platform::CommandHandler handler,
                            platform::SetupHook setup = {},
                            std::vector<platform::Plugin> plugins = {}) {
    char name[] = "salvek";
    char* argv[] = {name};
    auto shell = platform::gtk::make_shell(1, argv);
    auto builder = shell->builder();
    for (auto& plugin : plugins)
      builder->plugin(std::move(plugin));
    builder->command_handler(std::move(handler));
    if (setup) builder->setup(std::move(setup));
    context.config.exit_when_last_window_closes = false;
    auto app = builder->build(std::move(context));
    EXPECT_TRUE(app) << (app ? "" : app.error());
    return app ? *app : nullptr;
  }

  void open(platform::App& app, const std::string& label, const std::string& url) {
    platform::WindowConfig config;
    config.label = label;
    config.url = url;
    config.title = label;
    auto window = app.build_window(config);
    ASSERT_TRUE(window) << window.error();
    wait_loaded(app, label);
  }

  void wait_loaded(platform::App& app, std::string_view label) {
    ASSERT_TRUE(pump_until([&] { return page_loaded(app, label); }, kWait)) << label;
  }

  // The JSON of the async function body's result in the window's page.
  std::string js(platform::App& app, std::string_view label, std::string_view body) {
    auto result = run_script(app, label, body, kWait);
    EXPECT_TRUE(result) << (result ? "" : result.error());
    return result ? *result : "";
  }

  const std::filesystem::path& home() const { return home_.path(); }

  static platform::Context fixture_context() {
    platform::Context context;
    context.config.product_name = "Fixture";
    context.config.version = "1.2.3";
    context.config.identifier = "org.salvek.Fixture";
    context.assets = &platform::fixture_assets;
    context.csp = page_policy();
    context.access = access_rules();
    context.command_windows = {"main", "tray"};
    return context;
  }

 private:
  TempDir home_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace salvek::testing
