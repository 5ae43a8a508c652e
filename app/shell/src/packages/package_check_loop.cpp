#include "src/packages/package_check_loop.hpp"

#include <string>

#include "platform/runtime.hpp"
#include "src/packages/packages.hpp"
#include "src/preferences/store.hpp"

namespace salvek {

void package_check_loop(const std::weak_ptr<platform::App>& weak_app) {
  using namespace std::chrono_literals;
  // The loop holds the application only while it checks, so an application
  // that is gone (in tests) ends it.
  PackageCheckSleep sleep;
  if (const auto app = weak_app.lock()) {
    sleep = platform::state<PackageService>(*app).config.sleep;
  } else {
    return;
  }
  if (!sleep(5s)) return;
  do {
    const auto app = weak_app.lock();
    if (!app) return;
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

}  // namespace salvek
