#include "src/packages/packages.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "kelm/json/json_record.hpp"
#include "kelm/packages/package.hpp"
#include "platform/status.hpp"
#include "src/common/write_atomic.hpp"
#include "src/notifier/notifier.hpp"
#include "src/packages/package_files.hpp"

namespace salvek {
namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> os_error(int code) {
  return std::unexpected(platform::os_error_text(code));
}

// Moves the staging folder to the package folder's name. A package folder of
// that name is swapped out in one step rather than removed first, so that a
// reader (or a process killed in between) never finds the name empty; the
// old content then goes with the staging name.
std::expected<void, std::string> move_into_place(const fs::path& staging, const fs::path& target) {
  std::error_code ignored;
  if (fs::exists(fs::symlink_status(target, ignored))) {
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      fs::remove_all(staging, ignored);
      return {};
    }
    // A file system without the swap: remove, then rename.
    fs::remove_all(target, ignored);
  }
  if (::rename(staging.c_str(), target.c_str()) != 0) return os_error(errno);
  return {};
}

// A name listed twice would have its second file stored while a reader
// of the manifest may trust the first entry.
const std::string* listed_twice(const std::vector<kelm::FileEntry>& files) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(files.size());
  for (const auto& file : files) {
    if (!seen.insert(file.name).second) return &file.name;
  }
  return nullptr;
}

bool should_install(const std::optional<Installed>& record, const kelm::Manifest& manifest) {
  if (!record || record->channel != manifest.channel) return true;
  if (manifest.seq <= record->seq) return false;
  if (manifest.package_version >= record->package_version) return true;
  // Going back to an older version only when it names the one it replaces.
  return manifest.rollback_of == record->package_version;
}

std::expected<void, std::string> install(platform::App& app, platform::HttpClient& client,
                                         const PackageConfig& config, const fs::path& packages,
                                         std::string_view channel, const kelm::Manifest& manifest,
                                         std::string_view manifest_bytes) {
  const std::string name =
      std::to_string(manifest.package_version) + "-" + std::to_string(manifest.seq);
  const fs::path target = packages / name;
  const fs::path staging = packages / (name + ".partial");

  std::error_code error;
  fs::remove_all(staging, error);  // left by an earlier failed check
  fs::create_directories(staging, error);
  if (error) return os_error(error.value());

  // The bytes of "events.json", for the notifier.
  std::optional<std::string> events;
  for (const auto& file : manifest.files) {
    if (file.bytes > kPackageBytesCap) return std::unexpected(file.name + " is too large");
    const std::string address = config.base_address + "/packages/" +
                                std::to_string(manifest.package_version) + "/" + file.name;
    auto bytes = platform::fetch_capped(client, address, file.bytes);
    if (!bytes) return std::unexpected(bytes.error());
    if (auto checked = kelm::check_file(file, *bytes); !checked) {
      return std::unexpected(checked.error().text());
    }
    // Through a flushed temporary sibling ("events.tmp", never a listed
    // name) and a flushed folder, so that the folder renamed into place
    // later holds whole files even after a power cut.
    if (auto written = write_atomic(staging / file.name, *bytes); !written) return written;
    if (file.name == "events.json") events = std::move(*bytes);
  }
  // Last, so that it replaces a listed file of the same name.
  if (auto written = write_atomic(staging / "manifest.json", manifest_bytes); !written) {
    return written;
  }

  if (auto moved = move_into_place(staging, target); !moved) return moved;

  const Installed record{std::string(channel), manifest.seq, manifest.package_version, name,
                         manifest.created_at};
  const auto json = installed_to_json(record);
  if (!json) return std::unexpected(json.error());
  if (auto written = write_atomic(packages / kInstalledFile, *json); !written) return written;

  prune_package_dirs(packages, name);
  // What reading "events.json" back from the folder would give, taken from
  // the bytes just written there.
  const auto events_json = package_file_text(
      record, "events.json", [&](std::string_view stored) -> std::optional<std::string> {
        if (stored == "manifest.json") return std::string(manifest_bytes);
        if (stored == "events.json") return std::move(events);
        return std::nullopt;
      });
  if (events_json) set_source(notifier_state(app), *events_json);
  return {};
}

}  // namespace

bool real_sleep(std::chrono::seconds time) {
  std::this_thread::sleep_for(time);
  return true;
}

void write_value(kelm::json::Writer& w, const PackageCheckResult& result) {
  w.begin_object();
  if (result.status == PackageCheckResult::Status::current) {
    w.key("status").string("current");
  } else {
    w.key("status").string("installed");
    w.key("package_version").number_u(result.package_version);
    w.key("seq").number_u(result.seq);
  }
  w.end_object();
}

std::expected<PackageCheckResult, std::string> check_package(const platform::AppHandle& app,
                                                             std::string_view channel) {
  if (channel != "stable" && channel != "preview") {
    return std::unexpected(std::string("unknown channel"));
  }
  auto& service = platform::state<PackageService>(*app);
  // Held across every wait below and released on every way out.
  std::lock_guard lock(service.check_lock);
  const PackageConfig& config = service.config;

  const auto keys = kelm::parse_trusted_keys(config.trusted_keys);
  if (!keys || keys->empty()) {
    return std::unexpected(std::string("no signing keys are configured in this build"));
  }
  const auto packages = packages_dir(*app);
  if (!packages) return std::unexpected(std::string("no app data folder"));
  auto client = platform::state<platform::Http>(*app).client(config.timeout);
  if (!client) return std::unexpected(client.error());

  const std::string address = config.base_address + "/" + std::string(channel) + "/manifest.json";
  const auto manifest_bytes = platform::fetch_capped(**client, address, kPackageBytesCap);
  if (!manifest_bytes) return std::unexpected(manifest_bytes.error());
  const auto manifest =
      kelm::verify_manifest(*manifest_bytes, *keys, channel, app->config().version);
  if (!manifest) return std::unexpected(manifest.error().text());

  // The raw record: the built-in package's age does not matter here.
  const auto installed = read_installed(*app);
  if (!should_install(installed ? std::optional(installed->second) : std::nullopt, *manifest)) {
    return PackageCheckResult{};
  }
  // A manifest the record already has is current whatever it lists; one to
  // be installed is refused here, before any file is fetched.
  if (const auto* name = listed_twice(manifest->files)) {
    return std::unexpected("the manifest lists " + *name + " more than once");
  }
  if (auto done = install(*app, **client, config, *packages, channel, *manifest, *manifest_bytes);
      !done) {
    return std::unexpected(done.error());
  }
  return PackageCheckResult{PackageCheckResult::Status::installed, manifest->package_version,
                            manifest->seq};
}

}  // namespace salvek
