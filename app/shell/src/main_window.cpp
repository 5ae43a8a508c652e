#include "src/main_window.hpp"

#include <algorithm>

#include "src/config.hpp"

namespace salvek {
namespace {

bool has_hidden(const std::vector<std::string>& args) {
  return std::ranges::find(args, std::string("--hidden")) != args.end();
}

}  // namespace

void show_main_window(const platform::AppHandle& app) {
  auto window = app->find_window(kMainWindowLabel);
  if (!window) {
    const auto& windows = app->config().windows;
    const auto config =
        std::ranges::find(windows, kMainWindowLabel, &platform::WindowConfig::label);
    if (config == windows.end()) return;
    // A build that lost a race with another one for the same label fails;
    // that error is dropped like any other.
    auto built = app->build_window(*config);
    if (!built) return;
    window = std::move(*built);
  }
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

void on_second_instance(const platform::AppHandle& app, std::vector<std::string> args,
                        std::string /*cwd*/) {
  if (has_hidden(args)) return;
  show_main_window(app);
}

bool start_opens_main_window(const std::vector<std::string>& args,
                             std::optional<bool> start_minimized) {
  return !(has_hidden(args) && start_minimized != false);
}

}  // namespace salvek
