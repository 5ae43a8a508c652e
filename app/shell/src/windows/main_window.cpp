#include "src/windows/main_window.hpp"

#include <algorithm>

#include "src/start/config.hpp"

namespace salvek {
namespace {

bool has_hidden(const std::vector<std::string>& args) {
  return std::ranges::find(args, std::string("--hidden")) != args.end();
}

// Main thread: finds or builds the main window, then brings it to the front.
// Every failure is dropped; one does not keep the next step from running.
void bring_up_main_window(const platform::AppHandle& app) {
  auto window = app->find_window(kMainWindowLabel);
  if (!window) {
    const auto& windows = app->config().windows;
    const auto config =
        std::ranges::find(windows, kMainWindowLabel, &platform::WindowConfig::label);
    if (config == windows.end()) return;
    auto built = app->build_window(*config);
    if (!built) return;
    window = std::move(*built);
  }
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace

void show_main_window(const platform::AppHandle& app) {
  // The window work is one closure for the main thread: run at once there,
  // posted from anywhere else. A failed hand-over is dropped like the rest.
  (void)app->run_on_main_thread([app] { bring_up_main_window(app); });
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
