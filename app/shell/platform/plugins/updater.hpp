// The self-update plug-in, without the toolkit: the update manifest, the
// version check, the download, its minisign verification and the atomic
// replacement of the program file.
//
// The manifest at the update address is a JSON object:
//   {"version": "0.3.19",
//    "url": "https://salvek.org/desktop/salvek-0.3.19",
//    "signature": "untrusted comment: …\nRU…\ntrusted comment: …\n…\n",
//    "notes": "What changed."}
// "version" is dotted numbers (a "-…" or "+…" suffix is ignored when
// comparing); "url" is the new program file, over HTTPS; "signature" is the
// whole minisign signature file of that program file ("Ed" or "ED" form),
// whose trusted comment names the same version ("version:0.3.19", see
// kelm/packages/update.hpp): the manifest itself is not signed; "notes" is optional
// text for the user. Other members are ignored.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.hpp"
#include "platform/status.hpp"

namespace salvek::platform::plugins {

inline constexpr std::uint64_t kUpdateManifestCap = 64u << 10;
inline constexpr std::uint64_t kUpdateSizeCap = 128u << 20;
inline constexpr std::chrono::seconds kUpdateManifestTimeout{30};
inline constexpr std::chrono::seconds kUpdateDownloadTimeout{600};

struct UpdateManifest {
  std::string version;
  std::string url;
  std::string signature;
  std::optional<std::string> notes;
};

struct UpdateSettings {
  std::vector<std::string> manifest_addresses;  // tried in order
  std::string public_key;                       // Base64 of a minisign public key file
  std::string current_version;
  std::chrono::milliseconds manifest_timeout = kUpdateManifestTimeout;
  std::chrono::milliseconds download_timeout = kUpdateDownloadTimeout;
  std::uint64_t size_cap = kUpdateSizeCap;
};

struct UpdateCheck {
  std::string current;
  std::optional<UpdateManifest> update;  // none: nothing newer
};

std::expected<UpdateManifest, std::string> parse_update_manifest(std::string_view text);

// Blocks (a runtime worker's call).
std::expected<UpdateCheck, std::string> check_update(Http& http, const UpdateSettings& settings);

// {"available": bool, "current": "…", "version": "…" or null, "notes": "…" or null}
std::string write_update_check(const UpdateCheck& check);

// Why the program file may not be replaced by this user, or none. Both the
// file and its folder must be writable by the mode bits that apply to the
// user (root included, so that a file marked read-only is left alone by all)
// and by the system (read-only mounts, access lists).
std::optional<std::string> install_refusal(const std::filesystem::path& program);

// Writes `bytes` beside `target` in its folder under a unique name, with the
// target's permissions, flushes them, renames them over it and flushes the
// folder (platform::replace_file). A failure removes the temporary file.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view bytes);

// Checks, downloads within the cap, verifies the download with the built-in
// key and the version its signature names (kelm::verify_update), and only
// then replaces `program` and calls `relaunch`. The version
// installed, none when nothing is newer, or why nothing was installed. One
// install runs at a time in a process.
std::expected<std::optional<std::string>, std::string> install_update(
    Http& http, const UpdateSettings& settings, const std::filesystem::path& program,
    const std::function<Status()>& relaunch);

}  // namespace salvek::platform::plugins
