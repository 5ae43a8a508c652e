// Making signed event packages: signing keys, manifests for a folder's files,
// and their signatures. Used by the publisher tool and by the tests, which
// make their own keys; the program only verifies (kelm/packages/package.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/packages/package.hpp"

namespace salvek::publish {

struct SigningKey {
  std::string id;
  std::array<unsigned char, 64> secret{};  // libsodium's form: seed, then public key
};

// A new random key (libsodium must be initialised).
SigningKey generate_key(std::string id);
// The same key every time for the same seed byte: for tests.
SigningKey key_from_seed(std::string id, unsigned char seed);

// The Base64 text of the 32-byte public key.
std::string public_key_base64(const SigningKey& key);
// One key list entry, {"id":…,"public":…}.
std::string key_list_entry(const SigningKey& key);

// The secret key file: {"id":…,"secret":Base64 of the 64 bytes}.
std::string key_file_text(const SigningKey& key);
std::expected<SigningKey, std::string> parse_key_file(std::string_view text);

struct PackageFile {
  std::string name;
  std::string bytes;
};

// The unsigned manifest (compact JSON) of schema 1 with the version, channel,
// seq, rollback_of, created_at and min_app_version of `fields`, listing these
// files in this order. Fails on a file name the program would refuse.
std::expected<std::string, std::string> build_manifest(const kelm::Manifest& fields,
                                                       const std::vector<PackageFile>& files);

// "ed25519:" and the Base64 signature over the manifest's digest, its
// "channel" and its "seq"; any "key_id" and "signature" in it are ignored.
std::expected<std::string, std::string> manifest_signature(std::string_view manifest,
                                                           const SigningKey& key);

// The manifest with "key_id" and "signature" set, in canonical form.
std::expected<std::string, std::string> sign_manifest(std::string_view manifest,
                                                      const SigningKey& key);

}  // namespace salvek::publish
