/*
 * Checks a package manifest and the files it lists. The manifest JSON is first parsed into a
 * JsonValue, then read into a Manifest record through tables of field readers. verify_manifest
 * runs the checks in a fixed order: schema, record, channel, app version, key lookup, signature,
 * file names. The signature covers a message built from the channel, the sequence number and the
 * SHA-256 of the manifest's canonical text with `signature` and `key_id` left out. Trusted keys,
 * Base64 decoding and version comparison are helpers used by this check and exported for callers;
 * check_file then compares each downloaded file with its FileEntry.
 */
#include "kelm/packages/package.hpp"

#include <simdjson.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>
#include <variant>

#include "kelm/json/json_record.hpp"
#include "kelm/json/json_writer.hpp"

namespace kelm {
namespace {

// --- The manifest record, read from the parsed value ----------------------
// Of a member given twice the later counts, as in the canonical text the
// signature covers. Messages are worded as the reading layer's, without a
// place: a parsed value has none.

using Read = std::expected<void, std::string>;

// Names and numbers in reader messages are quoted this way, e.g. "missing field `seq`".
std::string backticked(std::string_view text) {
  return "`" + std::string(text) + "`";
}

// How a found value is named in "invalid type" and "invalid value" messages.
std::string describe(const JsonValue& value) {
  // std::visit picks the overload for whichever alternative the value holds. Floats go through the
  // canonical writer, so the message shows the canonical spelling of the number.
  struct Name {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool flag) const { return flag ? "boolean `true`" : "boolean `false`"; }
    std::string operator()(std::int64_t number) const {
      return "integer " + backticked(std::to_string(number));
    }
    std::string operator()(std::uint64_t number) const {
      return "integer " + backticked(std::to_string(number));
    }
    std::string operator()(const JsonValue::Float& number) const {
      std::string text;
      write_canonical_json(JsonValue{number}, text);
      return "floating point " + backticked(text);
    }
    std::string operator()(const std::string& text) const {
      std::string out = "string ";
      json::append_string(out, text);
      return out;
    }
    std::string operator()(const JsonValue::Array&) const { return "sequence"; }
    std::string operator()(const JsonValue::Object&) const { return "map"; }
  };
  return std::visit(Name{}, value.data);
}

// Returns the bare std::unexpected so it can be returned as a Read or as any other expected with a
// string error.
std::unexpected<std::string> invalid_type(const JsonValue& value, std::string_view expected) {
  return std::unexpected("invalid type: " + describe(value) + ", expected " +
                         std::string(expected));
}

// Unsigned numbers are accepted when they fit T. For u32, 4294967296 gives "invalid value: integer
// `4294967296`, expected u32". A negative number is accepted only when it is 0, and a float or
// string gives "invalid type".
template <class T>
Read read_integer(const JsonValue& value, T& out, std::string_view width) {
  if (const auto* number = std::get_if<std::uint64_t>(&value.data)) {
    if (*number <= std::numeric_limits<T>::max()) {
      out = static_cast<T>(*number);
      return {};
    }
  } else if (const auto* negative = std::get_if<std::int64_t>(&value.data)) {
    if (*negative == 0) {  // written "-0"
      out = 0;
      return {};
    }
  } else {
    return invalid_type(value, width);
  }
  // Reached for an unsigned number too large for T and for any nonzero negative.
  return std::unexpected("invalid value: " + describe(value) + ", expected " + std::string(width));
}

Read read_u32(const JsonValue& value, std::uint32_t& out) {
  return read_integer(value, out, "u32");
}

Read read_u64(const JsonValue& value, std::uint64_t& out) {
  return read_integer(value, out, "u64");
}

Read read_text(const JsonValue& value, std::string& out) {
  const auto* text = std::get_if<std::string>(&value.data);
  if (!text) return invalid_type(value, "a string");
  out = *text;
  return {};
}

// One field of a record: its key, whether the record fails without it, and
// how the member that counts for it is read.
template <class T>
struct ValueField {
  std::string_view key;
  bool required;
  // Writes into the one member of T that this row owns; rows are built with member<> so they fit a
  // constexpr array.
  Read (*read)(const JsonValue& value, T& out);
};

// Works in three passes: find the member that counts for each field, read those members, then
// check the required fields. Members whose key matches no field are ignored.
template <class T, std::size_t N>
Read read_record(const JsonValue& value, std::string_view name,
                 const std::array<ValueField<T>, N>& fields, T& out) {
  const auto* members = std::get_if<JsonValue::Object>(&value.data);
  if (!members) return invalid_type(value, name);
  // The member that counts for each field: the last one of its key.
  std::array<const JsonMember*, N> counts{};
  // With {"seq":"x","seq":1} only the second member is kept, so seq reads as 1. With the order
  // swapped, the read fails with "invalid type" for the string.
  for (const auto& member : *members) {
    for (std::size_t f = 0; f < N; ++f) {
      if (fields[f].key == member.key) {
        counts[f] = &member;
        // A member matches only the first row with its key; the keys in each table are distinct.
        break;
      }
    }
  }
  // In document order, so the first bad member named is the first one written.
  for (const auto& member : *members) {
    for (std::size_t f = 0; f < N; ++f) {
      if (counts[f] != &member) continue;
      // Stops at the first failing member, so `out` may be partly filled when an error is
      // returned.
      if (auto read = fields[f].read(member.value, out); !read) return read;
      break;
    }
  }
  // Runs after the reads, so a badly typed member is reported before a missing one.
  for (std::size_t f = 0; f < N; ++f) {
    if (fields[f].required && counts[f] == nullptr) {
      return std::unexpected("missing field " + backticked(fields[f].key));
    }
  }
  return {};
}

// Adapts a reader of one field's type into a reader of the whole record through a pointer to
// member.
template <auto Member, auto Reader>
Read member(const JsonValue& value, auto& out) {
  return Reader(value, out.*Member);
}

Read read_file_entry(const JsonValue& value, FileEntry& out) {
  // All three members must be present.
  static constexpr std::array<ValueField<FileEntry>, 3> kFields{{
      {"name", true, member<&FileEntry::name, read_text>},
      {"sha256", true, member<&FileEntry::sha256, read_text>},
      {"bytes", true, member<&FileEntry::bytes, read_u64>},
  }};
  return read_record(value, "struct FileEntry", kFields, out);
}

Read read_files(const JsonValue& value, std::vector<FileEntry>& out) {
  const auto* elements = std::get_if<JsonValue::Array>(&value.data);
  if (!elements) return invalid_type(value, "a sequence");
  // Each element is read into a fresh entry at the end. On failure the vector keeps the entries
  // read so far, and the message does not name the element's index.
  out.clear();
  out.reserve(elements->size());
  for (const auto& element : *elements) {
    if (auto read = read_file_entry(element, out.emplace_back()); !read) return read;
  }
  return {};
}

// Absent or null: none.
Read read_rollback_of(const JsonValue& value, std::optional<std::uint32_t>& out) {
  // Null resets the option, so it reads the same as an absent member left at its default.
  if (std::holds_alternative<std::nullptr_t>(value.data)) {
    out.reset();
    return {};
  }
  std::uint32_t number = 0;
  if (auto read = read_u32(value, number); !read) return read;
  out = number;
  return {};
}

std::expected<Manifest, std::string> manifest_from(const JsonValue& value) {
  // Only rollback_of may be missing; every other row is required.
  static constexpr std::array<ValueField<Manifest>, 10> kFields{{
      {"schema_version", true, member<&Manifest::schema_version, read_u32>},
      {"package_version", true, member<&Manifest::package_version, read_u32>},
      {"channel", true, member<&Manifest::channel, read_text>},
      {"seq", true, member<&Manifest::seq, read_u64>},
      {"rollback_of", false, member<&Manifest::rollback_of, read_rollback_of>},
      {"created_at", true, member<&Manifest::created_at, read_text>},
      {"min_app_version", true, member<&Manifest::min_app_version, read_text>},
      {"files", true, member<&Manifest::files, read_files>},
      {"key_id", true, member<&Manifest::key_id, read_text>},
      {"signature", true, member<&Manifest::signature, read_text>},
  }};
  Manifest manifest;
  if (auto read = read_record(value, "struct Manifest", kFields, manifest); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return manifest;
}

// The signature member is this prefix followed by the Base64 of a 64-byte Ed25519 signature, 88
// characters ending in "==".
constexpr std::string_view kSignaturePrefix = "ed25519:";
// Left out of the canonical text that is hashed, so setting these members does not change the
// digest.
constexpr std::string_view kUnsigned[] = {"signature", "key_id"};

PackageError error(PackageError::Kind kind, std::string payload = {}) {
  return PackageError{kind, std::move(payload)};
}

// The length of the Unicode White_Space character that starts (or, with
// `at_end`, ends) the text, or 0. The text is UTF-8.
std::size_t white_space_length(std::string_view text, bool at_end) {
  // Multi-byte encodings checked after the one-byte ASCII cases.
  static constexpr std::string_view kWide[] = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
      "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
      "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
  };
  if (text.empty()) return 0;
  const char c = at_end ? text.back() : text.front();
  // Space, and '\t' through '\r': tab, line feed, vertical tab, form feed and carriage return.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (const auto space : kWide) {
    if (at_end ? text.ends_with(space) : text.starts_with(space)) return space.size();
  }
  return 0;
}

// Strips from both ends, e.g. " AAAA\n" becomes "AAAA".
std::string_view trim_white_space(std::string_view text) {
  while (const auto n = white_space_length(text, false))
    text.remove_prefix(n);
  while (const auto n = white_space_length(text, true))
    text.remove_suffix(n);
  return text;
}

// The 6 bits of a Base64 character, or -1.
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Checks in order: the prefix, Base64 to exactly 64 bytes, the digest of the parsed value, then
// Ed25519 over signing_message. Any failure is BadSignature, except a digest error, which is
// passed on. The manifest is taken by value and handed back on success.
std::expected<Manifest, PackageError> signature_checked(Manifest manifest, const TrustedKey& key,
                                                        const JsonValue& value) {
  const std::string_view signature = manifest.signature;
  if (!signature.starts_with(kSignaturePrefix)) {
    return std::unexpected(error(PackageError::Kind::BadSignature));
  }
  const auto bytes = decode_base64(signature.substr(kSignaturePrefix.size()));
  if (!bytes || bytes->size() != crypto_sign_BYTES) {
    return std::unexpected(error(PackageError::Kind::BadSignature));
  }
  // Taken from the canonical text written from the parsed value, not from the received bytes.
  auto digest = manifest_digest(value);
  if (!digest) return std::unexpected(std::move(digest.error()));
  const std::string message = signing_message(manifest.channel, manifest.seq, *digest);
  // libsodium also refuses keys that are not canonical points of the curve
  // and keys or R points of small order; a standard signer makes neither.
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(bytes->data()),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.public_key.data()) != 0) {
    return std::unexpected(error(PackageError::Kind::BadSignature));
  }
  return manifest;
}

}  // namespace

std::string PackageError::text() const {
  switch (kind) {
    case Kind::Invalid:
      return "manifest is not valid: " + payload;
    case Kind::UnsupportedSchema:
      return "unsupported schema_version " + payload;
    case Kind::AppTooOld:
      return "needs app version " + payload + " or later";
    case Kind::UntrustedKey:
      return "unknown signing key " + payload;
    case Kind::BadSignature:
      return "signature does not verify";
    case Kind::WrongChannel:
      return "manifest is for channel " + payload;
    case Kind::BadFileName:
      return "file name not allowed: " + payload;
    case Kind::FileMismatch:
      break;
  }
  return payload + " does not match the manifest";
}

// Expects a JSON array of {id, public} objects and fails at the first bad entry. Duplicate ids are
// all kept; find_trusted_key returns the first one.
std::expected<std::vector<TrustedKey>, std::string> parse_trusted_keys(std::string_view text) {
  auto list = json::read_document_text<std::vector<JsonValue>>(
      text, [](json::Value& value, std::vector<JsonValue>& out) { return read_value(value, out); });
  if (!list) return std::unexpected("keys: expected [{id, public}]: " + list.error());
  std::vector<TrustedKey> keys;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto* object = std::get_if<JsonValue::Object>(&(*list)[i].data);
    // A non-object entry, or one whose id is missing or not a string, gives "has no id".
    const auto* id_value = object ? find_member(*object, "id") : nullptr;
    const auto* id = id_value ? std::get_if<std::string>(&id_value->data) : nullptr;
    if (!id) return std::unexpected("keys: entry " + std::to_string(i) + " has no id");
    const auto* public_value = find_member(*object, "public");
    const auto* public_text =
        public_value ? std::get_if<std::string>(&public_value->data) : nullptr;
    // A missing or non-string "public" decodes the empty view to 0 bytes, so it fails the 32-byte
    // check below.
    const auto bytes = decode_base64(public_text ? *public_text : std::string_view());
    TrustedKey key{*id, {}};
    if (!bytes || bytes->size() != key.public_key.size()) {
      return std::unexpected("keys: " + *id + " is not 32 bytes of base64");
    }
    std::ranges::copy(*bytes, key.public_key.begin());
    keys.push_back(std::move(key));
  }
  return keys;
}

// Strips Unicode white space, then needs a length that is a multiple of 4. A 32-byte key is 44
// characters: ten full groups give 30 bytes, and a last group with one "=" gives 2 more. Empty
// input yields an empty string.
std::optional<std::string> decode_base64(std::string_view text) {
  text = trim_white_space(text);
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const std::string_view group = text.substr(at, 4);
    // "=" only in the third and fourth place, and only "=" after it.
    std::size_t padding = 0;
    // "=" is looked for only from the fourth place. In "AB=C" the third character is decoded and
    // gives -1, so the text is refused.
    if (group[3] == '=') padding = group[2] == '=' ? 2 : 1;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      int value = 0;
      if (i < 4 - padding) {
        value = base64_value(group[i]);
        if (value < 0) return std::nullopt;
      }
      // Padded places shift in zero bits so the 24-bit group keeps its layout; their bytes are
      // dropped below.
      bits = bits << 6 | static_cast<std::uint32_t>(value);
    }
    out += static_cast<char>(bits >> 16 & 0xFF);
    if (padding < 2) out += static_cast<char>(bits >> 8 & 0xFF);
    if (padding < 1) out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

// Lowercase hex, always 64 characters.
std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (const unsigned char byte : digest) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

// Only an object can be hashed; anything else is Invalid with payload "not an object".
std::expected<std::string, PackageError> manifest_digest(const JsonValue& manifest) {
  const auto* object = std::get_if<JsonValue::Object>(&manifest.data);
  if (!object) return std::unexpected(error(PackageError::Kind::Invalid, "not an object"));
  std::string canonical;
  write_canonical_object(*object, canonical, kUnsigned);
  return sha256_hex(canonical);
}

// Domain, NUL, channel, NUL, decimal seq, NUL, hex digest. For channel "stable" and seq 12 the
// middle is "\0stable\012\0". The extra 24 covers the three NULs and the at most 20 digits of a
// u64.
std::string signing_message(std::string_view channel, std::uint64_t seq, std::string_view digest) {
  std::string message;
  message.reserve(kManifestDomain.size() + channel.size() + digest.size() + 24);
  message += kManifestDomain;
  message += '\0';
  message += channel;
  message += '\0';
  message += std::to_string(seq);
  message += '\0';
  message += digest;
  return message;
}

// Drops everything from the first '-' or '+', splits on '.', and turns an empty, non-digit or
// overflowing piece into 0. "1.2.3-beta" gives [1,2,3], "1.x" gives [1,0] and "" gives [0].
std::vector<std::uint64_t> parse_version(std::string_view text) {
  text = text.substr(0, text.find_first_of("-+"));
  std::vector<std::uint64_t> parts;
  for (;;) {
    const auto dot = text.find('.');
    const std::string_view piece = text.substr(0, dot);
    std::uint64_t number = 0;
    const bool digits =
        !piece.empty() && std::ranges::all_of(piece, [](char c) { return c >= '0' && c <= '9'; });
    const char* end = piece.data() + piece.size();
    if (!digits || std::from_chars(piece.data(), end, number).ec != std::errc{}) number = 0;
    parts.push_back(number);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

// Missing parts count as 0, so [1,2] against [1,2,0] is true. Parts compare as numbers, so [1,10]
// against [1,9] is true.
bool version_at_least(std::span<const std::uint64_t> version,
                      std::span<const std::uint64_t> minimum) {
  const std::size_t n = std::max(version.size(), minimum.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t have = i < version.size() ? version[i] : 0;
    const std::uint64_t need = i < minimum.size() ? minimum[i] : 0;
    if (have != need) return have > need;
  }
  return true;
}

const TrustedKey* find_trusted_key(std::span<const TrustedKey> keys, std::string_view id) {
  const auto it = std::ranges::find(keys, id, &TrustedKey::id);
  return it == keys.end() ? nullptr : &*it;
}

// Allows 5 to 64 bytes ending in ".json", not starting with '.', made only of lowercase letters,
// digits, '-' and '.'. So "../x.json", "a/b.json" and "A.json" are all refused.
bool is_allowed_file_name(std::string_view name) {
  if (name.size() < 5 || name.size() > 64 || !name.ends_with(".json") || name.front() == '.') {
    return false;
  }
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

std::expected<Manifest, PackageError> verify_manifest(std::string_view bytes,
                                                      std::span<const TrustedKey> keys,
                                                      std::string_view channel,
                                                      std::string_view app_version) {
  using Kind = PackageError::Kind;
  auto value = parse_json_value(bytes);
  if (!value) return std::unexpected(error(Kind::Invalid, std::move(value.error())));

  const auto* object = std::get_if<JsonValue::Object>(&value->data);
  const auto* schema = object ? find_member(*object, "schema_version") : nullptr;
  // The schema must be stored as an unsigned number. A float, a string, or "-0" (stored as signed)
  // gives Invalid "schema_version".
  const auto* schema_number = schema ? std::get_if<std::uint64_t>(&schema->data) : nullptr;
  if (!schema_number) return std::unexpected(error(Kind::Invalid, "schema_version"));
  // Only the low 32 bits are compared here; a larger number whose low bits
  // are 1 is refused by the record reader, where the member must fit 32 bits.
  const auto low_bits = static_cast<std::uint32_t>(*schema_number);
  if (low_bits != 1)
    return std::unexpected(error(Kind::UnsupportedSchema, std::to_string(low_bits)));

  // Read after the schema check, so an unknown schema is reported as unsupported even when the
  // rest would not fit this record.
  auto manifest = manifest_from(*value);
  if (!manifest) return std::unexpected(error(Kind::Invalid, std::move(manifest.error())));
  if (manifest->channel != channel) {
    return std::unexpected(error(Kind::WrongChannel, manifest->channel));
  }
  // App "1.4" against minimum "1.4.0" passes; "1.3.9" fails with AppTooOld.
  if (!version_at_least(parse_version(app_version), parse_version(manifest->min_app_version))) {
    return std::unexpected(error(Kind::AppTooOld, manifest->min_app_version));
  }
  const TrustedKey* key = find_trusted_key(keys, manifest->key_id);
  if (!key) return std::unexpected(error(Kind::UntrustedKey, manifest->key_id));
  // Runs after the channel, version and key checks, so those errors come first even for a manifest
  // whose signature would fail.
  auto signed_manifest = signature_checked(std::move(*manifest), *key, *value);
  if (!signed_manifest) return signed_manifest;
  // File names are checked only once the signature holds.
  for (const auto& file : signed_manifest->files) {
    if (!is_allowed_file_name(file.name))
      return std::unexpected(error(Kind::BadFileName, file.name));
  }
  return signed_manifest;
}

// Reads the record with no schema, channel, version, key or signature check.
std::expected<Manifest, std::string> read_manifest(std::string_view text) {
  auto value = parse_json_value(text);
  if (!value) return std::unexpected(std::move(value.error()));
  return manifest_from(*value);
}

std::expected<void, PackageError> check_file(const FileEntry& entry, std::string_view bytes) {
  // Size is compared first, so no hash is taken when the length differs. Hashes compare as text,
  // so entry.sha256 must be lowercase hex to match.
  if (bytes.size() != entry.bytes || sha256_hex(bytes) != entry.sha256) {
    return std::unexpected(error(PackageError::Kind::FileMismatch, entry.name));
  }
  return {};
}

bool is_utf8(std::string_view bytes) {
  return simdjson::validate_utf8(bytes.data(), bytes.size());
}

}  // namespace kelm
