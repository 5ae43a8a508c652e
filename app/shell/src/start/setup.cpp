#include "src/start/setup.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "kelm/events/builtin_package.hpp"
#include "src/common/background_thread.hpp"
#include "src/notifier/ledger.hpp"
#include "src/notifier/notification_pass.hpp"
#include "src/notifier/notifier.hpp"
#include "src/packages/package_check_loop.hpp"
#include "src/packages/package_files.hpp"
#include "src/packages/packages.hpp"
#include "src/preferences/store.hpp"
#include "src/start/data_dir.hpp"
#include "src/tray/popover.hpp"
#include "src/tray/tray.hpp"
#include "src/windows/main_window.hpp"
#include "src/windows/pending_day.hpp"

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
  platform::manage(*app, load_store(prefs_path));

  platform::manage(*app, std::make_shared<TrayState>());
  platform::manage(*app, std::make_shared<PendingDay>());
  platform::manage(*app, std::make_shared<PopoverTimes>(steady_clock()));
  if (platform::Status tray = build_tray(app); !tray) return tray;
  refresh_tray(*app, snapshot_shell_state(*app).tray);
  const std::weak_ptr<platform::App> weak_app = app;
  spawn_background_thread([weak_app] { tray_refresh_loop(weak_app, steady_clock()); });

  // The folder of the notifier's ledger and the installed packages: a start without one fails.
  const auto folder = app_data_dir(*app);
  if (!folder) return std::unexpected(std::string("no data folder"));
  create_data_dir(*folder);

  // The installed package's events when one counts, else the built-in ones.
  std::string package_text =
      read_package_file(*app, "events.json").value_or(std::string(kelm::builtin_package_text()));
  platform::manage(*app, make_notifier(std::move(package_text), *folder / kLedgerFile,
                                       snapshot_shell_state(*app)));
  // A service a test registered before setup stays in place.
  platform::manage(*app, std::make_shared<PackageService>());
  spawn_background_thread([weak_app] { notifier_loop(weak_app); });
  spawn_background_thread([weak_app] { package_check_loop(weak_app); });

  if (start_opens_main_window(app->args(), snapshot_shell_state(*app).start_minimized)) {
    show_main_window(app);
  }
  return {};
}

}  // namespace salvek
