/*
 * Accepts an update file only when its minisign signature verifies with the given public key. The
 * signature's trusted comment must then name exactly one non-empty "version:" token. That version
 * must equal the offered version as text and be newer than the running version. The comment is
 * read only after verify_minisign has checked both signatures.
 */
#include "kelm/packages/update.hpp"

#include <vector>

#include "kelm/packages/minisign.hpp"
#include "kelm/packages/package.hpp"

namespace kelm {
namespace {

constexpr std::string_view kVersionToken = "version:";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// The values of the comment's "version:" tokens, in order.
std::vector<std::string_view> signed_versions(std::string_view comment) {
  std::vector<std::string_view> versions;
  // Tokens are runs of non-white-space; "file:a version:1.2 time:5" gives ["1.2"].
  for (auto start = comment.find_first_not_of(kWhiteSpace); start != std::string_view::npos;) {
    const auto end = comment.find_first_of(kWhiteSpace, start);
    const std::string_view token = comment.substr(start, end - start);
    if (token.starts_with(kVersionToken)) versions.push_back(token.substr(kVersionToken.size()));
    start = comment.find_first_not_of(kWhiteSpace, end);
  }
  return versions;
}

}  // namespace

// True only when the candidate is strictly greater: "1.2.1" over "1.2" is true, "1.2.0" over "1.2"
// is false.
bool is_newer_version(std::string_view candidate, std::string_view current) {
  return !version_at_least(parse_version(current), parse_version(candidate));
}

std::expected<void, std::string> verify_update(std::string_view file, std::string_view minisig,
                                               std::string_view public_key,
                                               std::string_view offered_version,
                                               std::string_view running_version) {
  const auto key = parse_minisign_public_key(public_key);
  if (!key) return std::unexpected("the update key is not valid: " + key.error());
  // Nothing of the comment is believed before both signatures hold.
  const auto comment = verify_minisign(*key, minisig, file);
  if (!comment) return std::unexpected(comment.error());

  const auto versions = signed_versions(*comment);
  // Two version tokens are refused even when they are equal.
  if (versions.size() > 1) {
    return std::unexpected(std::string("the update's signature names more than one version"));
  }
  if (versions.empty() || versions.front().empty()) {
    return std::unexpected(std::string("the update's signature names no version"));
  }
  const std::string_view version = versions.front();
  // An exact text match, so "1.2" and "1.2.0" differ here even though they compare equal as
  // versions.
  if (version != offered_version) {
    return std::unexpected("the update is signed for version " + std::string(version) + ", not " +
                           std::string(offered_version));
  }
  if (!is_newer_version(version, running_version)) {
    return std::unexpected("the update's version " + std::string(version) +
                           " is not newer than the running " + std::string(running_version));
  }
  return {};
}

}  // namespace kelm
