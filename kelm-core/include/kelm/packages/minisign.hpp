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

namespace kelm {

struct MinisignKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

// A public key in any form it travels in: the key line alone ("RW…", as
// `minisign -P` takes it), the Base64 text of the whole key file (as the
// program carries its key), or the key file itself (comment line, key line).
std::expected<MinisignKey, std::string> parse_minisign_public_key(std::string_view text);

// The trusted comment of a signature that verifies for `data` under `key`,
// or why it does not. `signature` is the whole signature file: untrusted
// comment, signature, trusted comment, global signature; lines after these
// four are ignored, as the minisign tool ignores them.
std::expected<std::string, std::string> verify_minisign(const MinisignKey& key,
                                                        std::string_view signature,
                                                        std::string_view data);

}  // namespace kelm
