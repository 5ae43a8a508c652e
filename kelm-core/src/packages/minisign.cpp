#include "kelm/packages/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace kelm {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// "Ed", the key id and the Ed25519 key.
constexpr std::size_t kKeyLineBytes = 42;

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The file's lines without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool verify_ed25519(const std::uint8_t* signature, std::string_view message,
                    const MinisignKey& key) {
  return crypto_sign_verify_detached(signature,
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.key.data()) == 0;
}

}  // namespace

std::expected<MinisignKey, std::string> parse_minisign_public_key(std::string_view text) {
  const auto not_a_key = [] { return std::unexpected(std::string("not a minisign public key")); };
  // A key copied from a file usually brings its line end along.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  // The Base64 of a key file decodes to more than a key line's bytes.
  std::string file;
  if (!text.starts_with(kUntrusted)) {
    if (const auto bytes = decode(text); bytes && bytes->size() != kKeyLineBytes) {
      file.assign(bytes->begin(), bytes->end());
      text = file;
    }
  }
  // A key file: the key line is its second line.
  if (text.starts_with(kUntrusted)) {
    const auto lines = lines_of(text);
    if (lines.size() != 2) return not_a_key();
    text = lines[1];
  }
  const auto bytes = decode(text);
  if (!bytes || bytes->size() != kKeyLineBytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return not_a_key();
  }
  MinisignKey key;
  std::copy_n(bytes->begin() + 2, 8, key.id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

std::expected<std::string, std::string> verify_minisign(const MinisignKey& key,
                                                        std::string_view signature,
                                                        std::string_view data) {
  // The minisign tool reads the first four lines and ignores whatever follows
  // them, such as a blank line an editor or a publishing step added.
  const auto lines = lines_of(signature);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::unexpected(std::string("not a minisign signature"));
  }
  const auto sig = decode(lines[1]);
  const auto global = decode(lines[3]);
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES) {
    return std::unexpected(std::string("not a minisign signature"));
  }
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) {
    return std::unexpected(std::string("unknown signature algorithm"));
  }
  if (!std::equal(key.id.begin(), key.id.end(), sig->begin() + 2)) {
    return std::unexpected(std::string("signed by another key"));
  }
  const std::uint8_t* file_signature = sig->data() + 10;

  bool valid = false;
  if (prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    valid = verify_ed25519(
        file_signature,
        std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()), key);
  } else {
    valid = verify_ed25519(file_signature, data, key);
  }
  if (!valid) return std::unexpected(std::string("the signature does not match the file"));

  // The global signature covers the file's signature and the trusted comment.
  const std::string_view comment = lines[2].substr(kTrusted.size());
  std::string covered(reinterpret_cast<const char*>(file_signature), crypto_sign_BYTES);
  covered += comment;
  if (!verify_ed25519(global->data(), covered, key)) {
    return std::unexpected(std::string("the trusted comment's signature does not match"));
  }
  return std::string(comment);
}

}  // namespace kelm
