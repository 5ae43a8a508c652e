/*
 * Keys, manifests and signatures built on libsodium and the kelm JSON helpers. A key holds only
 * libsodium's 64-byte secret, whose last 32 bytes are the public key, so the public half is read
 * from it. build_manifest writes the unsigned manifest; manifest_signature parses it again and
 * signs the message formed from its channel, seq and digest; sign_manifest appends key_id and
 * signature and rewrites the object canonically. Failures come back as text in std::expected.
 */
#include "signer.hpp"

#include <sodium.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "kelm/json/json_writer.hpp"
#include "kelm/json/package_json.hpp"
#include "kelm/packages/package.hpp"

namespace salvek::publish {
namespace {

std::string base64(const unsigned char* bytes, std::size_t size) {
  // The length counts a terminating zero: 32 bytes give 45, of which 44 are text.
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// Null both when the key is absent and when its value is not a string.
const std::string* string_member(const kelm::JsonValue::Object& object, std::string_view key) {
  const auto* value = kelm::find_member(object, key);
  return value ? std::get_if<std::string>(&value->data) : nullptr;
}

}  // namespace

SigningKey generate_key(std::string id) {
  SigningKey key{std::move(id), {}};
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  // The separate public key buffer is discarded because the same bytes end key.secret.
  crypto_sign_keypair(public_key, key.secret.data());
  return key;
}

SigningKey key_from_seed(std::string id, unsigned char seed) {
  SigningKey key{std::move(id), {}};
  unsigned char seed_bytes[crypto_sign_SEEDBYTES];
  // All seed bytes share one value, so a seed byte always yields the same key pair.
  std::fill(std::begin(seed_bytes), std::end(seed_bytes), seed);
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_seed_keypair(public_key, key.secret.data(), seed_bytes);
  return key;
}

std::string public_key_base64(const SigningKey& key) {
  // The public key starts 32 bytes (crypto_sign_SEEDBYTES) into the secret.
  return base64(key.secret.data() + crypto_sign_SEEDBYTES, crypto_sign_PUBLICKEYBYTES);
}

std::string key_list_entry(const SigningKey& key) {
  kelm::json::Writer w;
  w.begin_object().key("id").string(key.id).key("public").string(public_key_base64(key));
  w.end_object();
  return std::move(w).str();
}

std::string key_file_text(const SigningKey& key) {
  kelm::json::Writer w;
  w.begin_object().key("id").string(key.id);
  w.key("secret").string(base64(key.secret.data(), key.secret.size())).end_object();
  return std::move(w).str() + "\n";
}

std::expected<SigningKey, std::string> parse_key_file(std::string_view text) {
  auto value = kelm::parse_json_value(text);
  if (!value) return std::unexpected("key file: " + value.error());
  const auto* object = std::get_if<kelm::JsonValue::Object>(&value->data);
  const auto* id = object ? string_member(*object, "id") : nullptr;
  const auto* secret = object ? string_member(*object, "secret") : nullptr;
  if (!id || !secret) return std::unexpected(std::string("key file: needs \"id\" and \"secret\""));
  const auto bytes = kelm::decode_base64(*secret);
  SigningKey key{*id, {}};
  if (!bytes || bytes->size() != key.secret.size()) {
    return std::unexpected(std::string("key file: the secret is not 64 bytes of base64"));
  }
  std::copy(bytes->begin(), bytes->end(), key.secret.begin());
  return key;
}

std::expected<std::string, std::string> build_manifest(const kelm::Manifest& fields,
                                                       const std::vector<PackageFile>& files) {
  kelm::json::Writer w;
  // Members go out in this fixed order, with rollback_of only when set.
  w.begin_object().key("schema_version").number_u(1);
  w.key("package_version").number_u(fields.package_version);
  w.key("channel").string(fields.channel).key("seq").number_u(fields.seq);
  if (fields.rollback_of) w.key("rollback_of").number_u(*fields.rollback_of);
  w.key("created_at").string(fields.created_at);
  w.key("min_app_version").string(fields.min_app_version);
  w.key("files").begin_array();
  for (const auto& file : files) {
    // A refused name ends the whole build; no partial manifest is returned.
    if (!kelm::is_allowed_file_name(file.name)) {
      return std::unexpected("file name not allowed: " + file.name);
    }
    w.begin_object().key("name").string(file.name);
    w.key("sha256").string(kelm::sha256_hex(file.bytes)).key("bytes").number_u(file.bytes.size());
    w.end_object();
  }
  w.end_array().end_object();
  return std::move(w).str();
}

std::expected<std::string, std::string> manifest_signature(std::string_view manifest,
                                                           const SigningKey& key) {
  auto value = kelm::parse_json_value(manifest);
  if (!value) return std::unexpected(value.error());
  const auto* object = std::get_if<kelm::JsonValue::Object>(&value->data);
  const auto* channel = object ? string_member(*object, "channel") : nullptr;
  const auto* seq_value = object ? kelm::find_member(*object, "seq") : nullptr;
  // seq counts only when the parser stored it as std::uint64_t.
  const auto* seq = seq_value ? std::get_if<std::uint64_t>(&seq_value->data) : nullptr;
  if (!channel || !seq) return std::unexpected(std::string("the manifest needs channel and seq"));
  auto digest = kelm::manifest_digest(*value);
  if (!digest) return std::unexpected(digest.error().text());
  const std::string message = kelm::signing_message(*channel, *seq, *digest);
  // An Ed25519 signature is 64 bytes, which Base64 turns into 88 characters.
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), key.secret.data());
  return "ed25519:" + base64(signature, sizeof signature);
}

std::expected<std::string, std::string> sign_manifest(std::string_view manifest,
                                                      const SigningKey& key) {
  auto signature = manifest_signature(manifest, key);
  // A manifest that fails to parse or lacks channel or seq returns here, so the second parse below
  // works on text already parsed once as an object.
  if (!signature) return signature;
  auto value = kelm::parse_json_value(manifest);
  auto& object = std::get<kelm::JsonValue::Object>(value->data);
  // Both members are appended; write_canonical_json sets their place in the output.
  object.push_back({"key_id", {key.id}});
  object.push_back({"signature", {*signature}});
  std::string out;
  kelm::write_canonical_json(*value, out);
  return out;
}

}  // namespace salvek::publish
