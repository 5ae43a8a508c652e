#include "src/setup.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "src/data_dir.hpp"
#include "src/main_window.hpp"
#include "src/pending_day.hpp"
#include "src/store.hpp"

namespace salvek {
namespace {

// An uncreatable folder is not an error here: the reads that follow give
// defaults and the later writes fail silently.
void create_data_dir(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

}  // namespace

platform::Status setup(const platform::AppHandle& app) {
  // The preferences, from the data folder when there is one.
  std::optional<std::filesystem::path> prefs_path;
  if (const auto folder = app_data_dir(*app)) {
    create_data_dir(*folder);
    prefs_path = *folder / kShellStateFile;
  }
  ShellState saved = prefs_path ? read_shell_state(*prefs_path) : ShellState{};
  platform::manage(*app, std::make_shared<Store>(prefs_path, std::move(saved)));

  // LEFT FOR THE TRAY: register TrayState (nothing applied, day 0) here,
  // before PendingDay.
  platform::manage(*app, std::make_shared<PendingDay>());
  // LEFT FOR THE TRAY: register PopoverTimes (neither time) here; then make
  // the "open" and "quit" menu items and the menu, register TrayMenuItems,
  // build the tray icon "main" (any failure is returned), refresh_tray once
  // with snapshot_shell_state(*app).tray, and start the detached
  // tray-refresh thread.

  const auto folder = app_data_dir(*app);
  if (!folder) return std::unexpected(std::string("no data folder"));
  create_data_dir(*folder);

  // LEFT FOR THE PACKAGES AND THE NOTIFIER: the package text (the installed
  // "events.json" from read_package_file, else the built-in package), the
  // Notifier built from it with the ledger "notified.json" in `*folder` and
  // a new snapshot's notifications, personal, groups and picks, registered;
  // then the detached notifier thread, then the package-check thread.

  if (start_opens_main_window(app->args(), snapshot_shell_state(*app).start_minimized)) {
    show_main_window(app);
  }
  return {};
}

}  // namespace salvek
