// The minisign verifier against signatures made by the minisign tool.
#include "kelm/packages/minisign.hpp"

#include <gtest/gtest.h>

#include "minisign_tool.hpp"

namespace kelm {
namespace {

// The signature file with one of its four lines replaced.
std::string with_line(const std::string& signature, int index, const std::string& line) {
  std::string out;
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const auto end = signature.find('\n', start);
    out += (i == index ? line : signature.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

TEST(Minisign, BothFormsVerifyTheFileAndTheTrustedComment) {
  const testing::MinisignTool tool;
  const auto key = parse_minisign_public_key(tool.public_key_base64());
  ASSERT_TRUE(key) << key.error();
  const std::string data = "the new program\n";
  for (const bool legacy : {false, true}) {
    const std::string signature = tool.sign(data, legacy, "version 0.3.19");
    EXPECT_EQ(verify_minisign(*key, signature, data), "version 0.3.19") << legacy;
    EXPECT_EQ(verify_minisign(*key, signature, data + "x"),
              std::unexpected("the signature does not match the file"))
        << legacy;
    // A trusted comment changed after signing fails the global signature.
    EXPECT_EQ(verify_minisign(*key, with_line(signature, 2, "trusted comment: version 9"), data),
              std::unexpected("the trusted comment's signature does not match"))
        << legacy;
  }
}

TEST(Minisign, RefusesAnotherKeyAndTextsThatAreNotSignatures) {
  const testing::MinisignTool ours;
  const testing::MinisignTool theirs;
  const auto key = parse_minisign_public_key(ours.public_key_base64()).value();
  const std::string data = "program";
  EXPECT_EQ(verify_minisign(key, theirs.sign(data), data),
            std::unexpected("signed by another key"));

  const std::string good = ours.sign(data);
  const std::string not_signature = "not a minisign signature";
  for (const auto& text :
       {std::string(), std::string("untrusted comment: x\n"), with_line(good, 0, "comment: x"),
        with_line(good, 1, "RU!!"), with_line(good, 3, "AAAA")}) {
    EXPECT_EQ(verify_minisign(key, text, data), std::unexpected(not_signature)) << text;
  }
  // "Ed" and "ED" only: the same bytes under another algorithm name.
  std::string other_form = good;
  other_form.replace(other_form.find("\nRU") + 1, 2, "RX");
  EXPECT_EQ(verify_minisign(key, other_form, data), std::unexpected("unknown signature algorithm"));

  for (const char* bad : {"", "dW50cnVzdGVk", "!!!!"}) {
    EXPECT_FALSE(parse_minisign_public_key(bad)) << bad;
  }
}

// A published signature file may end in more than the tool wrote: a blank
// line, a line end of another system, a note. The tool reads four lines and
// ignores the rest; so must we, or one stray line blocks every update.
TEST(Minisign, LinesAfterTheFourthAreIgnoredAsTheToolIgnoresThem) {
  const testing::MinisignTool tool;
  const auto key = parse_minisign_public_key(tool.public_key_base64()).value();
  const std::string data = "the new program\n";
  for (const bool legacy : {false, true}) {
    const std::string signature = tool.sign(data, legacy, "version 0.3.19");
    for (const std::string tail : {"\n", "\n\n\n", "\r\n", "a note after the signature\n",
                                   "untrusted comment: another\nRWQ=\n"}) {
      ASSERT_TRUE(tool.verifies(data, signature + tail)) << legacy << " " << tail;
      EXPECT_EQ(verify_minisign(key, signature + tail, data), "version 0.3.19")
          << legacy << " " << tail;
    }
    // Three lines are still not a signature, for the tool and for us.
    const std::string three = signature.substr(0, signature.rfind('\n', signature.size() - 2) + 1);
    EXPECT_FALSE(tool.verifies(data, three));
    EXPECT_EQ(verify_minisign(key, three, data), std::unexpected("not a minisign signature"));
  }
}

TEST(Minisign, APublicKeyReadsInEveryFormItTravelsIn) {
  const testing::MinisignTool tool;
  const auto expected = parse_minisign_public_key(tool.public_key_base64());
  ASSERT_TRUE(expected) << expected.error();
  const std::string line = tool.public_key_line();
  const std::string file = "untrusted comment: minisign public key\n" + line + "\n";
  for (const auto& form : {line, line + "\n", file}) {
    const auto key = parse_minisign_public_key(form);
    ASSERT_TRUE(key) << form;
    EXPECT_EQ(key->id, expected->id) << form;
    EXPECT_EQ(key->key, expected->key) << form;
  }
  // A signature line is not a key line, and a key file has two lines.
  for (const auto& bad : {"RU" + line.substr(2), file + "extra\n", std::string("AAAA")}) {
    EXPECT_FALSE(parse_minisign_public_key(bad)) << bad;
  }
}

}  // namespace
}  // namespace kelm
