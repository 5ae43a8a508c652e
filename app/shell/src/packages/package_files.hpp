// The installed event package, read side: the record "state.json" in the
// "packages" folder of the data folder, which package counts at all, the
// files it hands out, what the page commands answer, and the clean-up after
// an install.
//
// Folder layout under the data folder:
//   packages/state.json          the `Installed` record of the package in use
//   packages/{version}-{seq}/    one installed package: its files and its
//                                "manifest.json" exactly as verified
//   packages/{name}.partial/     an install in progress (or one that failed)
//
// Reads take no lock and never fail towards their callers: every problem
// gives none. An install may replace the folder while a read runs; the read
// then gives none and the page reads again after the install is announced.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelm/json/json_reader.hpp"
#include "kelm/json/json_writer.hpp"
#include "platform/app.hpp"

namespace salvek {

inline constexpr std::string_view kPackagesFolder = "packages";
inline constexpr std::string_view kInstalledFile = "state.json";

// The record of the package in use.
struct Installed {
  std::string channel;
  std::uint64_t seq = 0;
  std::uint32_t package_version = 0;
  std::string dir;  // the package folder's name inside the packages folder
  std::string created_at;
  friend bool operator==(const Installed&, const Installed&) = default;
};

kelm::json::Status read_value(kelm::json::Value& value, Installed& out);
void write_value(kelm::json::Writer& w, const Installed& record);

// Compact, every key in declared order.
std::expected<std::string, std::string> installed_to_json(const Installed& record);

// The data folder joined with "packages"; none without a data folder. Neither
// created nor checked.
std::optional<std::filesystem::path> packages_dir(const platform::App& app);

// The raw record with its package folder: all five keys with their types in
// one object, and a `dir` that names one folder. Anything else gives none.
std::optional<std::pair<std::filesystem::path, Installed>> read_installed(const platform::App& app);

// The record, when its package was made no earlier than the package built
// into the program (`created_at` compared as bytes).
std::optional<std::pair<std::filesystem::path, Installed>> load_installed(const platform::App& app);

// The built-in package's top-level "created_at", or the empty text. Read once
// per process, by whichever thread asks first.
std::string_view builtin_created_at();

// A file of the package that counts, as UTF-8 text, when its stored manifest
// lists `name`; none otherwise.
std::optional<std::string> read_package_file(const platform::App& app, std::string_view name);

// The bytes stored under a name in a package folder, none when there are none.
using PackageFolderReader = std::function<std::optional<std::string>(std::string_view name)>;

// The one rule for handing out a package's file: the file `name` of the
// package `record` names, when the package counts (see `load_installed`), its
// stored "manifest.json" is UTF-8 text that reads and lists `name` under an
// allowed file name, and the file is UTF-8 text of at most `kPackageFileCap`
// bytes; none otherwise. `read` gives what the folder holds: the folder
// itself for `read_package_file`, the bytes an install just wrote there for
// the notifier.
std::optional<std::string> package_file_text(const Installed& record, std::string_view name,
                                             const PackageFolderReader& read);

// Removes every folder in `packages` but `keep`, with everything in it;
// files stay. Errors are ignored entry by entry.
void prune_package_dirs(const std::filesystem::path& packages, std::string_view keep);

// What the page is told about the package that counts.
struct PackageInfo {
  std::string channel;
  std::uint32_t packageVersion = 0;
  std::uint64_t seq = 0;
  std::string createdAt;
  friend bool operator==(const PackageInfo&, const PackageInfo&) = default;
};

void write_value(kelm::json::Writer& w, const PackageInfo& info);

// The body of the command package_info (none answers null); package_file's
// is `read_package_file`.
std::optional<PackageInfo> package_info(const platform::App& app);

}  // namespace salvek
