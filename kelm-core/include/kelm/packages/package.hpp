// Signed event packages, the pure part: the trusted signing keys, the
// manifest and its file entries, the canonical digest and the exact bytes a
// signature covers, the version and file-name rules, and the test of a
// downloaded file against its entry.
//
// Everything here is a function of its arguments (no files, clock, network or
// threads of its own); any thread may call it. SHA-256, SHA-512 and Ed25519
// are libsodium's.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/json/package_json.hpp"

namespace kelm {

// Starts every signed message; the signer uses the same 18 bytes.
inline constexpr std::string_view kManifestDomain = "salvek:manifest-v1";

struct TrustedKey {
  std::string id;
  std::array<std::uint8_t, 32> public_key{};  // Ed25519
  friend bool operator==(const TrustedKey&, const TrustedKey&) = default;
};

struct FileEntry {
  std::string name;
  std::string sha256;  // 64 lower-case hexadecimal digits
  std::uint64_t bytes = 0;
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

// Read from the parsed value; of a member given twice the later counts, as
// in the canonical text the signature covers.
struct Manifest {
  std::uint32_t schema_version = 0;
  std::uint32_t package_version = 0;
  std::string channel;
  std::uint64_t seq = 0;
  std::optional<std::uint32_t> rollback_of;
  std::string created_at;
  std::string min_app_version;
  std::vector<FileEntry> files;  // in download order
  std::string key_id;
  std::string signature;  // "ed25519:" and the Base64 of 64 bytes
  friend bool operator==(const Manifest&, const Manifest&) = default;
};

struct PackageError {
  enum class Kind : std::uint8_t {
    Invalid,            // "manifest is not valid: {}"
    UnsupportedSchema,  // "unsupported schema_version {}"
    AppTooOld,          // "needs app version {} or later"
    UntrustedKey,       // "unknown signing key {}"
    BadSignature,       // "signature does not verify"
    WrongChannel,       // "manifest is for channel {}"
    BadFileName,        // "file name not allowed: {}"
    FileMismatch,       // "{} does not match the manifest"
  };
  Kind kind = Kind::Invalid;
  std::string payload;  // in place of "{}"; empty for BadSignature

  std::string text() const;
  friend bool operator==(const PackageError&, const PackageError&) = default;
};

// The key list: a JSON array of {"id": text, "public": Base64 of 32 bytes}.
// The first bad entry fails the whole list, with a text starting "keys: ".
std::expected<std::vector<TrustedKey>, std::string> parse_trusted_keys(std::string_view text);

// Standard Base64 after trimming Unicode white space at both ends. Padding may
// end any group (its spare bits are not checked), and groups may follow it.
std::optional<std::string> decode_base64(std::string_view text);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// SHA-256 of the canonical text of a JSON object without its "signature"
// and "key_id" members; every other member counts, known or not.
std::expected<std::string, PackageError> manifest_digest(const JsonValue& manifest);

// The bytes a manifest's signature covers: the domain text, then channel, seq
// in decimal and the digest, each after one zero byte.
std::string signing_message(std::string_view channel, std::uint64_t seq, std::string_view digest);

// The numbers of a version text: the part before any "-" or "+", split at
// ".", each piece a decimal number or 0 when it is not one.
std::vector<std::uint64_t> parse_version(std::string_view text);
// Part by part, a missing part counting as 0.
bool version_at_least(std::span<const std::uint64_t> version,
                      std::span<const std::uint64_t> minimum);

// The first key with this id, or null.
const TrustedKey* find_trusted_key(std::span<const TrustedKey> keys, std::string_view id);

// 5 to 64 bytes of "a"-"z", "0"-"9", "-" and ".", ending ".json", not
// starting with ".": names that cannot lead out of their folder.
bool is_allowed_file_name(std::string_view name);

// The manifest when it is well formed, of schema 1, for `channel`, allowed
// for `app_version`, signed by a trusted key over its canonical digest, and
// its file names are allowed; else the first failing test's error.
std::expected<Manifest, PackageError> verify_manifest(std::string_view bytes,
                                                      std::span<const TrustedKey> keys,
                                                      std::string_view channel,
                                                      std::string_view app_version);

// The manifest record alone, nothing verified (a stored manifest was
// verified before it was written), read as `verify_manifest` reads it: the
// text parsed, then the record read from the value. The reader's message on
// failure.
std::expected<Manifest, std::string> read_manifest(std::string_view text);

// Whether the bytes are the file the entry describes: length first, then
// SHA-256.
std::expected<void, PackageError> check_file(const FileEntry& entry, std::string_view bytes);

// Whether the bytes are well-formed UTF-8: installed files are handed out as
// text only.
bool is_utf8(std::string_view bytes);

}  // namespace kelm
