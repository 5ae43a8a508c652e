/*
 * Runs the package check on a thread of its own: a first check after a 5 s sleep, then one after
 * each 24 h sleep. The sleeper comes from the managed PackageService, and its false answer stops
 * the loop.
 */
#include "src/package_check_loop.hpp"

#include <string>
#include <system_error>
#include <thread>

#include "platform/fatal.hpp"
#include "platform/runtime.hpp"
#include "src/packages.hpp"
#include "src/store.hpp"

namespace salvek {

void package_check_loop(const platform::AppHandle& app) {
  using namespace std::chrono_literals;
  // The reference points into the managed service, so one sleeper serves the whole loop.
  const PackageCheckSleep& sleep = platform::state<PackageService>(*app).config.sleep;
  if (!sleep(5s)) return;
  do {
    // Read afresh each time, so a channel changed in the settings counts from
    // the next check on.
    const std::string channel = snapshot_shell_state(*app).channel.value_or("stable");
    const auto result =
        platform::block_on(app->runtime(), [&] { return check_package(app, channel); });
    if (result && result->status == PackageCheckResult::Status::installed) {
      (void)app->emit("package-installed", "null");
    }
  } while (sleep(24h));
}

void start_package_check_thread(const platform::AppHandle& app) {
  try {
    // The lambda keeps its own copy of the handle, so the detached thread does not depend on the
    // caller's.
    std::thread([app] { package_check_loop(app); }).detach();
  } catch (const std::system_error& error) {
    platform::fatal(std::string("failed to spawn thread: ") + error.what());
  }
}

}  // namespace salvek
