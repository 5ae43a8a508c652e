#include "src/package_check_loop.hpp"

#include <string>
#include <thread>

#include "platform/runtime.hpp"
#include "src/packages.hpp"
#include "src/store.hpp"

namespace salvek {

bool sleep_for(std::chrono::seconds time) {
  std::this_thread::sleep_for(time);
  return true;
}

void package_check_loop(const platform::AppHandle& app, const PackageCheckSleep& sleep) {
  using namespace std::chrono_literals;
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

}  // namespace salvek
