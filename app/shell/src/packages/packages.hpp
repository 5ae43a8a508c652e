// The package service: the one operation that changes the installed event
// package. A check fetches the channel's signed manifest from the data
// server, verifies it, compares it with the installed record and, when it is
// newer, downloads every file into a staging folder, checks each, moves the
// folder into place, records it in "state.json", removes the other package
// folders and hands the new events to the notifier.
//
// Threads: a check runs on the thread that calls it (a runtime worker for the
// page's command, a runtime worker under `block_on` for the daily check) and
// blocks it while it waits: first for `PackageService::check_lock`, then for
// each download. The runtime starts another worker rather than let waiting
// tasks starve the others, and every wait is bounded (one check at a time
// holds the lock; each request ends within the time-out).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "kelm/json/json_writer.hpp"
#include "platform/app.hpp"
#include "platform/async_mutex.hpp"
#include "platform/http.hpp"
#include "src/common/read_file.hpp"

namespace salvek {

inline constexpr std::string_view kDataServer = "https://data.salvek.org/v1";
// The most a manifest or a file may hold: 20 MiB, what an installed file
// may be read with.
inline constexpr std::uint64_t kPackageBytesCap = kPackageFileCap;

// The built-in list of keys that may sign packages (app/shell/trusted-keys.json).
std::string_view builtin_trusted_keys();

// The daily check's sleep: sleeps for the time given and answers whether
// the loop goes on. The program's always does.
using PackageCheckSleep = std::function<bool(std::chrono::seconds)>;
bool real_sleep(std::chrono::seconds time);

// Where packages come from, who may sign them, and how the daily check
// sleeps. The program uses the defaults; tests register a `PackageService` of
// their own before setup, to reach a server on loopback with their own keys
// and to run the daily check without waiting.
struct PackageConfig {
  std::string base_address = std::string(kDataServer);  // no trailing "/"
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  std::string trusted_keys = std::string(builtin_trusted_keys());
  PackageCheckSleep sleep = real_sleep;
};

// Managed: the configuration and `package_check_lock`, the process-wide lock
// that makes checks run one after the other, in arrival order.
struct PackageService {
  explicit PackageService(PackageConfig settings = {}) : config(std::move(settings)) {}
  const PackageConfig config;
  platform::AsyncMutex check_lock;
};

struct PackageCheckResult {
  enum class Status : std::uint8_t { installed, current };
  Status status = Status::current;
  std::uint32_t package_version = 0;  // installed only
  std::uint64_t seq = 0;              // installed only
  friend bool operator==(const PackageCheckResult&, const PackageCheckResult&) = default;
};

// {"status":"installed","package_version":…,"seq":…} or {"status":"current"}.
void write_value(kelm::json::Writer& w, const PackageCheckResult& result);

// Checks `channel` ("stable" or "preview") and installs its package when it
// is newer. Needs the managed `PackageService` and `platform::Http`.
std::expected<PackageCheckResult, std::string> check_package(const platform::AppHandle& app,
                                                             std::string_view channel);

}  // namespace salvek
