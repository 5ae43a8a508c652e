// Minisign signatures: the public key and signature files of the minisign
// tool, checked with Ed25519 (libsodium). Both signature forms are taken:
// "Ed" signs the file's bytes, "ED" signs their BLAKE2b-512 digest. The
// trusted comment is covered by the global signature, which is checked too.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace salvek::platform::plugins {

struct MinisignKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

// A public key from the Base64 text of a whole public key file (the comment
// line, then the key line), as the program carries it.
std::expected<MinisignKey, std::string> parse_minisign_key_file_base64(std::string_view base64);

// A public key from the key line alone ("RW…", 56 characters).
std::expected<MinisignKey, std::string> parse_minisign_key_line(std::string_view line);

// The trusted comment of a signature that verifies for `data` under `key`,
// or why it does not. `signature` is the whole signature file: untrusted
// comment, signature, trusted comment, global signature.
std::expected<std::string, std::string> verify_minisign(const MinisignKey& key,
                                                        std::string_view signature,
                                                        std::string_view data);

}  // namespace salvek::platform::plugins
