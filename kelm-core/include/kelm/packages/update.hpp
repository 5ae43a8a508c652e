// Whether a downloaded program file may replace the running one.
//
// The update manifest that offers a version is not signed; the program file
// is, with minisign, and the publisher puts the version into the signature's
// trusted comment as the token "version:V" (tokens are separated by white
// space), e.g. `minisign -S -t "timestamp:… file:salvek version:0.3.19"`.
// The global signature covers that comment, so the version a download
// carries is the publisher's word: an older build signed with the same key,
// or any other file the key ever signed, is refused.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kelm {

// True when `candidate` is a later version than `current` (parse_version's
// numbers, part by part).
bool is_newer_version(std::string_view candidate, std::string_view current);

// Success when the signature and the global signature of `minisig` (the
// whole signature file, "Ed" or "ED" form) verify for `file` with
// `public_key` (the key line "RW…", or the Base64 of the whole key file as
// the program carries its key), the trusted comment holds exactly one
// "version:" token, its version equals `offered_version` byte for byte, and
// it is newer than `running_version`. Otherwise the reason, as a sentence
// without a capital to start it.
std::expected<void, std::string> verify_update(std::string_view file, std::string_view minisig,
                                               std::string_view public_key,
                                               std::string_view offered_version,
                                               std::string_view running_version);

}  // namespace kelm
