/*
 * Reads the installed-package record and hands out package files only when every rule passes in
 * turn. The record must parse with all five keys and name a single folder (read_installed), and it
 * must be no older than the built-in package (counts). A file must be listed in the stored
 * manifest under an allowed name, and both must be UTF-8 text within kPackageFileCap. One JSON
 * table both reads and writes the record. prune_package_dirs clears the other package folders once
 * an install has finished.
 */
#include "src/packages/package_files.hpp"

#include <algorithm>
#include <system_error>

#include "kelm/events/builtin_package.hpp"
#include "kelm/json/json_record.hpp"
#include "kelm/json/package_json.hpp"
#include "kelm/packages/package.hpp"
#include "src/common/read_file.hpp"
#include "src/start/data_dir.hpp"

namespace salvek {
namespace {

using kelm::json::field;
using kelm::json::required;

// Each key is required when reading, so a record that lacks one makes read_installed give none.
constexpr auto kInstalled = kelm::json::record<Installed>(
    "struct Installed", field<&Installed::channel>("channel", required),
    field<&Installed::seq>("seq", required),
    field<&Installed::package_version>("package_version", required),
    field<&Installed::dir>("dir", required), field<&Installed::created_at>("created_at", required));

// No key is required here: this file uses the table only to write the page's answer, with
// camel-case keys.
constexpr auto kPackageInfo = kelm::json::record<PackageInfo>(
    "struct PackageInfo", field<&PackageInfo::channel>("channel"),
    field<&PackageInfo::packageVersion>("packageVersion"), field<&PackageInfo::seq>("seq"),
    field<&PackageInfo::createdAt>("createdAt"));

// The record is joined to the packages folder: it must name one folder in it.
bool is_folder_name(std::string_view name) {
  // For example "2-7" passes, while "..", "a/b" and "../x" are refused, so joining the name to the
  // packages folder stays inside it.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Bytes a package may hand out: UTF-8 text within the cap.
std::optional<std::string> as_text(std::optional<std::string> bytes) {
  // The size is checked here too, because bytes from a PackageFolderReader need not come from
  // read_file and its cap.
  if (!bytes || bytes->size() > kPackageFileCap || !kelm::is_utf8(*bytes)) return std::nullopt;
  return bytes;
}

// A file's whole text, when it is UTF-8.
std::optional<std::string> read_text(const std::filesystem::path& path) {
  return as_text(read_file(path, kPackageFileCap));
}

// Byte order is time order for RFC 3339 times in UTC of one shape: a package
// made before the built-in one counts for nobody.
bool counts(const Installed& record) {
  // Equal times count, so a package made at the same moment as the built-in one is used.
  return std::string_view(record.created_at) >= builtin_created_at();
}

}  // namespace

kelm::json::Status read_value(kelm::json::Value& value, Installed& out) {
  return kInstalled.read(value, out);
}

void write_value(kelm::json::Writer& w, const Installed& record) {
  kInstalled.write(w, record);
}

void write_value(kelm::json::Writer& w, const PackageInfo& info) {
  kPackageInfo.write(w, info);
}

std::expected<std::string, std::string> installed_to_json(const Installed& record) {
  return kelm::json::to_json(record);
}

std::optional<std::filesystem::path> packages_dir(const platform::App& app) {
  const auto folder = app_data_dir(app);
  if (!folder) return std::nullopt;
  return *folder / kPackagesFolder;
}

std::optional<std::pair<std::filesystem::path, Installed>> read_installed(
    const platform::App& app) {
  const auto packages = packages_dir(app);
  if (!packages) return std::nullopt;
  const auto text = read_text(*packages / kInstalledFile);
  if (!text) return std::nullopt;
  auto record = kelm::json::read_document_text<Installed>(
      *text, [](kelm::json::Value& value, Installed& out) { return read_value(value, out); });
  // A record that parses but whose dir is not a single folder name is dropped whole.
  if (!record || !is_folder_name(record->dir)) return std::nullopt;
  return std::pair{*packages / record->dir, std::move(*record)};
}

std::string_view builtin_created_at() {
  // A function-local static is initialized once, even when several threads ask at the same time.
  static const std::string created_at = [] {
    const auto value = kelm::parse_json_value(kelm::builtin_package_text());
    const auto* object = value ? std::get_if<kelm::JsonValue::Object>(&value->data) : nullptr;
    const auto* member = object ? kelm::find_member(*object, "created_at") : nullptr;
    const auto* text = member ? std::get_if<std::string>(&member->data) : nullptr;
    // Any failed step (text that does not parse, no object at the top, no string "created_at")
    // gives the empty text.
    return text ? *text : std::string();
  }();
  return created_at;
}

std::optional<std::pair<std::filesystem::path, Installed>> load_installed(
    const platform::App& app) {
  auto installed = read_installed(app);
  // read_installed keeps records that are too old, for the install decision. This is the filter
  // for everything the page is shown.
  if (!installed || !counts(installed->second)) return std::nullopt;
  return installed;
}

std::optional<std::string> read_package_file(const platform::App& app, std::string_view name) {
  const auto installed = read_installed(app);
  if (!installed) return std::nullopt;
  // Stored names are resolved inside the record's own folder, with the same byte cap.
  return package_file_text(installed->second, name, [&](std::string_view stored) {
    return read_file(installed->first / stored, kPackageFileCap);
  });
}

std::optional<std::string> package_file_text(const Installed& record, std::string_view name,
                                             const PackageFolderReader& read) {
  // The age rule comes first, so an outdated package hands out nothing, not even a listed file.
  if (!counts(record)) return std::nullopt;
  const auto manifest_text = as_text(read("manifest.json"));
  if (!manifest_text) return std::nullopt;
  const auto manifest = kelm::read_manifest(*manifest_text);
  if (!manifest) return std::nullopt;
  const auto listed = std::ranges::find(manifest->files, name, &kelm::FileEntry::name);
  // The name rule again, so that a stored manifest changed behind our back
  // still cannot lead out of the folder.
  if (listed == manifest->files.end() || !kelm::is_allowed_file_name(name)) return std::nullopt;
  // The listed file must itself be UTF-8 text within the cap, just as the manifest must.
  return as_text(read(name));
}

void prune_package_dirs(const std::filesystem::path& packages, std::string_view keep) {
  std::error_code error;
  std::filesystem::directory_iterator entry(packages, error);
  // An unreadable folder or a failed step of the iteration ends the loop quietly; folders already
  // removed stay removed.
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::filesystem::path name = entry->path().filename();
    std::error_code ignored;
    // Folders only, links followed; removing a link to one removes the link.
    if (!std::filesystem::is_directory(packages / name, ignored) || name.string() == keep) continue;
    std::filesystem::remove_all(packages / name, ignored);
  }
}

std::optional<PackageInfo> package_info(const platform::App& app) {
  // Goes through load_installed, so a record older than the built-in package answers null.
  const auto installed = load_installed(app);
  if (!installed) return std::nullopt;
  const Installed& record = installed->second;
  return PackageInfo{record.channel, record.package_version, record.seq, record.created_at};
}

}  // namespace salvek
