/*
 * Carries out the self-update. check_update reads the manifest from the configured addresses in
 * turn. install_update wraps that check with a writability refusal and a one-at-a-time lock before
 * it, then a capped download, minisign verification, atomic replacement of the program file and a
 * relaunch, in that order. download gives each request a client with its own timeout, so the
 * manifest and the program file have separate limits. install_refusal judges from the mode bits of
 * the class that applies to the effective user, together with the system's own access check.
 */
#include "platform/plugins/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "kelm/json/json_record.hpp"
#include "kelm/json/json_writer.hpp"
#include "kelm/packages/minisign.hpp"
#include "kelm/packages/package.hpp"
#include "kelm/packages/update.hpp"
#include "platform/replace_file.hpp"
#include "platform/status.hpp"

namespace salvek::platform::plugins {
namespace {

using kelm::json::field;
using kelm::json::required;

// clang-format off
constexpr auto kManifest =
    kelm::json::record<UpdateManifest>("update manifest",
                                       field<&UpdateManifest::version>("version", required),
                                       field<&UpdateManifest::url>("url", required),
                                       field<&UpdateManifest::signature>("signature", required),
                                       field<&UpdateManifest::notes>("notes"));
// clang-format on

// A GET by a client of its own, which ends after `timeout` at the latest.
std::expected<std::string, std::string> download(Http& http, const std::string& address,
                                                 std::uint64_t cap,
                                                 std::chrono::milliseconds timeout) {
  auto client = http.client(timeout);
  if (!client) return std::unexpected(client.error());
  auto body = get_capped(**client, address, cap);
  if (body) return std::move(*body);
  // Several addresses may be tried in turn, so every failure names its own.
  const std::string text = capped_get_failure_text(address, body.error());
  // Only a request failure gets the address in front here; the other kinds' text comes from
  // capped_get_failure_text, which is given the address.
  if (body.error().kind == CappedGetFailure::Kind::request)
    return std::unexpected(address + ": " + text);
  return std::unexpected(text);
}

bool in_group(gid_t gid) {
  if (gid == ::getegid()) return true;
  // A failing first getgroups (-1) is clamped to an empty vector. Only the count the second call
  // returns is searched, and a count of 0 or -1 means not a member.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  return count > 0 &&
         std::ranges::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

// faccessat with AT_EACCESS covers read-only mounts and access lists for the effective ids. The
// mode bits then apply only to the first class that matches: owner, else group, else others. An
// owned file of mode 0577 is refused although others may write it.
bool writable_by_user(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) != 0;
  if (in_group(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

std::expected<UpdateManifest, std::string> parse_update_manifest(std::string_view text) {
  auto manifest = kelm::json::read_document_text<UpdateManifest>(
      text,
      [](kelm::json::Value& value, UpdateManifest& out) { return kManifest.read(value, out); });
  if (!manifest) return std::unexpected("the update manifest is not valid: " + manifest.error());
  // A version that parse_version turns into nothing is refused, so the manifest's side of the
  // later comparison has numbers.
  if (manifest->version.empty() || kelm::parse_version(manifest->version).empty()) {
    return std::unexpected("the update manifest names no version");
  }
  return manifest;
}

std::expected<UpdateCheck, std::string> check_update(Http& http, const UpdateSettings& settings) {
  std::string failures;
  // An address that cannot be downloaded passes to the next, but one that answers with a bad
  // manifest ends the check at once.
  for (const auto& address : settings.manifest_addresses) {
    const auto text = download(http, address, kUpdateManifestCap, settings.manifest_timeout);
    if (!text) {
      // Failures are joined with "; ", each already naming its address.
      failures += (failures.empty() ? "" : "; ") + text.error();
      continue;
    }
    auto manifest = parse_update_manifest(*text);
    if (!manifest) return std::unexpected(address + ": " + manifest.error());
    UpdateCheck check{settings.current_version, std::nullopt};
    // Only a strictly newer version is offered; an equal one leaves `update` empty.
    if (kelm::is_newer_version(manifest->version, settings.current_version)) {
      check.update = std::move(*manifest);
    }
    return check;
  }
  // An empty address list leaves `failures` empty and gives this message.
  if (failures.empty()) return std::unexpected(std::string("no update address is configured"));
  return std::unexpected("the update manifest could not be read: " + failures);
}

std::string write_update_check(const UpdateCheck& check) {
  kelm::json::Writer w;
  w.begin_object();
  w.key("available").boolean(check.update.has_value());
  w.key("current").string(check.current);
  w.key("version");
  check.update ? (void)w.string(check.update->version) : (void)w.null();
  w.key("notes");
  check.update&& check.update->notes ? (void)w.string(*check.update->notes) : (void)w.null();
  w.end_object();
  return std::move(w).str();
}

std::optional<std::string> install_refusal(const std::filesystem::path& program) {
  // The folder must be writable too, because the rename puts a new entry into it.
  if (writable_by_user(program) && writable_by_user(program.parent_path())) return std::nullopt;
  return "the program file " + program.string() +
         " (or its folder) cannot be changed by this user: a copy installed for all users is "
         "updated by the system's package manager";
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view bytes) {
  // For a program named "salvek" the temporary is ".salvek.update-" plus six unique characters.
  // keep_mode carries the target's permission bits over, which a 0600 file from mkostemp would
  // otherwise lose, the execute bits among them.
  return replace_file(target, bytes,
                      {.temporary_name = "." + target.filename().string() + ".update-XXXXXX",
                       .naming = ReplaceFileOptions::Naming::unique,
                       .keep_mode = true,
                       .remove_on_failure = true});
}

std::expected<std::optional<std::string>, std::string> install_update(
    Http& http, const UpdateSettings& settings, const std::filesystem::path& program,
    const std::function<Status()>& relaunch) {
  // Refused before the lock and before any download, so a user who cannot replace the file fetches
  // nothing.
  if (auto refused = install_refusal(program)) return std::unexpected(*refused);
  // A process-wide mutex taken with try_to_lock: a second concurrent install fails at once instead
  // of waiting.
  static std::mutex installing;
  std::unique_lock lock(installing, std::try_to_lock);
  if (!lock) return std::unexpected(std::string("an update is already being installed"));

  // The built-in key is parsed before any network use, so a broken key is reported without
  // downloading.
  const auto key = kelm::parse_minisign_public_key(settings.public_key);
  if (!key) return std::unexpected("the built-in update key is not valid: " + key.error());
  auto check = check_update(http, settings);
  if (!check) return std::unexpected(check.error());
  // Nothing newer is a success with no version.
  if (!check->update) return std::optional<std::string>();
  const UpdateManifest& update = *check->update;

  const auto bytes = download(http, update.url, settings.size_cap, settings.download_timeout);
  if (!bytes)
    return std::unexpected("the update " + update.version +
                           " was not downloaded: " + bytes.error());
  // Nothing is touched before the download proves to be ours, and to be the
  // version offered, which must be newer than this one.
  if (auto verified = kelm::verify_update(*bytes, update.signature, settings.public_key,
                                          update.version, settings.current_version);
      !verified) {
    return std::unexpected("the update " + update.version +
                           " was not installed: " + verified.error());
  }
  // Reached only after verification, so an unverified download never replaces the program.
  if (auto replaced = replace_file_atomically(program, *bytes); !replaced) {
    return std::unexpected("the update " + update.version +
                           " was not installed: " + replaced.error());
  }
  // At this point the new file is already in place; a relaunch failure does not undo it.
  if (auto relaunched = relaunch(); !relaunched) {
    return std::unexpected(
        "the update " + update.version +
        " is installed, but the program could not start again: " + relaunched.error());
  }
  return std::optional<std::string>(update.version);
}

}  // namespace salvek::platform::plugins
