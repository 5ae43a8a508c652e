// STAND-IN SETUP: resolves and creates the data folder and opens the main
// window unless the start is a hidden one. The full setup (preferences,
// managed state, tray, notifier, background threads) replaces this body.
#include "src/setup.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "src/data_dir.hpp"
#include "src/main_window.hpp"

namespace salvek {

platform::Status setup(const platform::AppHandle& app) {
  const auto folder = app_data_dir(*app);
  if (!folder) return std::unexpected(std::string("no data folder"));
  std::error_code ignored;  // an uncreatable folder shows later as failed reads and writes
  std::filesystem::create_directories(*folder, ignored);

  // No saved preferences yet: the start-minimized preference is unknown.
  if (start_opens_main_window(app->args(), std::nullopt)) show_main_window(app);
  return {};
}

}  // namespace salvek
