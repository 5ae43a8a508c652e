// The self-update's acceptance rule against signatures made by the minisign
// tool: only a newer version, named in the signed comment, is accepted.
#include "kelm/packages/update.hpp"

#include <gtest/gtest.h>

#include "minisign_tool.hpp"

namespace kelm {
namespace {

using Verified = std::expected<void, std::string>;

// The signature file with its trusted comment replaced, nothing re-signed.
std::string with_comment(std::string signature, const std::string& comment) {
  // The search starts after the first newline so it can only match the trusted comment line.
  // Adding 17, the length of "trusted comment: ", moves start onto the comment text.
  const auto start = signature.find("trusted comment: ", signature.find('\n')) + 17;
  // Only the text up to the next newline is replaced, so the signature line after it stays
  // unchanged and no longer matches the new comment.
  return signature.replace(start, signature.find('\n', start) - start, comment);
}

// A newer build must be accepted in both signature forms (the legacy flag) and with the key given
// as bare base64 or as a full key line. The version in the signed comment equals the offered one
// and is newer than the running 0.3.18.
TEST(Update, ANewerSignedBuildIsAcceptedInBothFormsAndWithEitherKeyText) {
  const testing::MinisignTool tool;
  const std::string file = "#!/bin/sh\necho 0.3.19\n";
  for (const bool legacy : {false, true}) {
    const std::string signature =
        tool.sign(file, legacy, "timestamp:1765670400\tfile:salvek version:0.3.19");
    for (const auto& key : {tool.public_key_base64(), tool.public_key_line()}) {
      EXPECT_EQ(verify_update(file, signature, key, "0.3.19", "0.3.18"), Verified())
          << legacy << " " << key;
    }
  }
}

// Calls verify_update(file, signature, key, offered, running) with 0.3.18 running. The version
// must be a whole, lower-case "version:" token and must appear exactly once. It must equal the
// offered string, so a suffix like -rc1 makes it a different version. It must also be newer than
// the running version.
TEST(Update, RefusesWhatIsNotTheOfferedNewerVersionOrNotOurs) {
  const testing::MinisignTool tool;
  const testing::MinisignTool other;
  const std::string file = "program";
  const auto sign = [&](const std::string& comment) { return tool.sign(file, false, comment); };
  const std::string good = sign("file:salvek version:0.3.19");
  struct Case {
    const char* name;
    std::string file;
    std::string signature;
    std::string offered;
    std::string error;
  };
  const Case cases[] = {
      {"an older build offered as newer", file, sign("file:salvek version:0.3.10"), "99.0",
       "the update is signed for version 0.3.10, not 99.0"},
      {"an older build offered as itself", file, sign("version:0.3.10"), "0.3.10",
       "the update's version 0.3.10 is not newer than the running 0.3.18"},
      {"the running version again", file, sign("version:0.3.18"), "0.3.18",
       "the update's version 0.3.18 is not newer than the running 0.3.18"},
      {"a suffix is not another version", file, sign("version:0.3.19-rc1"), "0.3.19",
       "the update is signed for version 0.3.19-rc1, not 0.3.19"},
      {"signed without a version", file, sign("timestamp:1765670400\tfile:salvek"), "0.3.19",
       "the update's signature names no version"},
      {"an empty version", file, sign("version: file:salvek"), "0.3.19",
       "the update's signature names no version"},
      {"only whole tokens count", file, sign("Version:0.3.19 release-version:0.3.19"), "0.3.19",
       "the update's signature names no version"},
      {"two versions", file, sign("version:0.3.19 version:0.3.10"), "0.3.19",
       "the update's signature names more than one version"},
      {"a comment changed after signing", file, with_comment(good, "version:0.4.0"), "0.4.0",
       "the trusted comment's signature does not match"},
      {"another file", "other program", good, "0.3.19", "the signature does not match the file"},
      {"another key", file, other.sign(file, false, "version:0.3.19"), "0.3.19",
       "signed by another key"},
      {"no signature", file, "", "0.3.19", "not a minisign signature"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verify_update(c.file, c.signature, tool.public_key_base64(), c.offered, "0.3.18"),
              std::unexpected(c.error))
        << c.name;
  }
  // A key text too short to be a key is reported with its own prefix in front of the key error.
  EXPECT_EQ(verify_update(file, good, "RWQ", "0.3.19", "0.3.18"),
            std::unexpected("the update key is not valid: not a minisign public key"));
}

// Versions are compared by numeric parts, so 0.10 is newer than 0.9. A pre-release with a larger
// core counts as newer. A +1 build suffix and an extra .0 part do not.
TEST(Update, NewerByTheVersionRules) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  };
  for (const auto& c : {Case{"0.3.19", "0.3.18", true}, Case{"0.10", "0.9", true},
                        Case{"1.0.0-beta", "0.3.18", true}, Case{"0.3.18+1", "0.3.18", false},
                        Case{"0.3.18.0", "0.3.18", false}, Case{"0.3.9", "0.3.18", false}}) {
    EXPECT_EQ(is_newer_version(c.candidate, c.current), c.newer) << c.candidate << " " << c.current;
  }
}

}  // namespace
}  // namespace kelm
