// The manifest library: Base64, versions, file names, the canonical form and
// digest, the signed bytes, the key list, and verification in its order.
#include "kelm/packages/package.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "signer.hpp"

namespace kelm {
namespace {

using Kind = PackageError::Kind;
using salvek::publish::SigningKey;

// decode_base64 gives nullopt for refused text, while empty text decodes to empty bytes. White
// space, including the Unicode spaces listed, is allowed only before and after the text, and only
// the standard alphabet with "+" and "/" is read.
TEST(Base64, DecodesWithItsQuirks) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {" \t\nTWFu\r\n ", "Man"},                        // white space around
      {"\xC2\xA0TWFu\xE3\x80\x80\xE2\x80\xA8", "Man"},  // U+00A0, U+3000, U+2028
      {"TQ==TWFu", "MMan"},                             // a padded group, then another
      {"TR==", "M"},                                    // spare bits are not tested
      {"+/+/", "\xFB\xFF\xBF"},
      {"TWF", std::nullopt},    // not a multiple of 4
      {"TW Fu", std::nullopt},  // 5 bytes
      {"TW\tu", std::nullopt},  // white space inside
      {"TW=u", std::nullopt},   // only "=" after "="
      {"T===", std::nullopt},   // "=" in the second place
      {"=AAA", std::nullopt},
      {"-_AA", std::nullopt},  // the URL alphabet is not the standard one
      {"TWFu\xC2", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
  }
}

TEST(Versions, ParseAndCompare) {
  using V = std::vector<std::uint64_t>;
  // An empty string reads as the single component 0, and an empty component between or after dots
  // reads as 0.
  EXPECT_EQ(parse_version(""), V{0});
  EXPECT_EQ(parse_version("1..3"), (V{1, 0, 3}));
  // Reading stops at a "+" or "-" suffix, so build and pre-release tags are dropped.
  EXPECT_EQ(parse_version("1.2.3+build.7"), (V{1, 2, 3}));
  EXPECT_EQ(parse_version("2.0.0-rc1"), (V{2, 0, 0}));
  EXPECT_EQ(parse_version("1.2."), (V{1, 2, 0}));
  // A component that does not start with a digit reads as 0, and one past 2^64−1 also reads as 0,
  // while 18446744073709551615 itself fits.
  EXPECT_EQ(parse_version("v1.2"), (V{0, 2}));
  EXPECT_EQ(parse_version("18446744073709551615.18446744073709551616"),
            (V{18446744073709551615u, 0}));

  struct Case {
    const char* app;
    const char* minimum;
    bool allowed;
  };
  const Case cases[] = {
      {"1.4.0", "1.4", true},      {"1.4.0", "1.4.1", false}, {"2.0.0-rc1", "2.0.0", true},
      {"1.10", "1.9", true},       {"1.9", "1.10", false},    {"0.3.18", "", true},
      {"1.0.0", "1.0.0.1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(version_at_least(parse_version(c.app), parse_version(c.minimum)), c.allowed)
        << c.app << " against " << c.minimum;
  }
}

TEST(FileNames, OnlyLowerCaseJsonNamesThatStayInTheirFolder) {
  // Accepted names use lower-case ASCII letters, digits, "-" and inner dots, and end in ".json".
  for (const char* name : {"events.json", "a.json", "2026-holidays.json", "a.b.json", "x-.json"}) {
    EXPECT_TRUE(is_allowed_file_name(name)) << name;
  }
  // 59 letters plus ".json" is 64 characters, the longest accepted; one more letter, as "a" +
  // longest below, is refused.
  const std::string longest = std::string(59, 'a') + ".json";
  EXPECT_TRUE(is_allowed_file_name(longest));
  // Refused are an empty stem, a leading dot, upper case anywhere including the extension, an
  // underscore, a space, a slash or "..", a non-ASCII letter, and a missing or different
  // extension.
  for (const std::string& name :
       {std::string(".json"), std::string("A.json"), std::string("a_b.json"),
        std::string("../state.json"), std::string("a/b.json"), std::string(".x.json"),
        std::string("events.JSON"), std::string("events.txt"), std::string("events"), "a" + longest,
        std::string("ev ents.json"), std::string("ev\xC3\xA9.json")}) {
    EXPECT_FALSE(is_allowed_file_name(name)) << name;
  }
}

// Keys sort by their UTF-8 bytes, so "B" (0x42) comes before "a", "ab" after "a", and "é" (0xC3
// 0xA9) after "z". A repeated key keeps only the later value whole, with no merging of objects.
TEST(Canonical, SortsKeysByBytesKeepsTheLaterDuplicateAndNormalisesText) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  const Case cases[] = {
      {R"( { "b" : 1 , "a" : [ true , false , null ] } )", R"({"a":[true,false,null],"b":1})"},
      {R"({"ab":1,"a":2,"B":3,"\u00e9":4,"z":5})",
       "{\"B\":3,\"a\":2,\"ab\":1,\"z\":5,\"\xC3\xA9\":4}"},
      {R"({"k":1,"j":0,"k":2})", R"({"j":0,"k":2})"},
      {R"({"k":{"x":1},"k":{"y":2}})", R"({"k":{"y":2}})"},
      {R"("\u0041\/\b\t\n\f\r\u001F\u007f\"\\")", "\"A/\\b\\t\\n\\f\\r\\u001f\x7f\\\"\\\\\""},
      {R"([0,-5,18446744073709551615,-9223372036854775808])",
       "[0,-5,18446744073709551615,-9223372036854775808]"},
      {R"([1.0,1e2,1.5,-0.25,1E-7])", "[1.0,100.0,1.5,-0.25,1e-07]"},
      {R"({"a":{"d":1,"c":{"f":2,"e":3}}})", R"({"a":{"c":{"e":3,"f":2},"d":1}})"},
  };
  for (const auto& c : cases) {
    const auto value = parse_json_value(c.text);
    ASSERT_TRUE(value) << c.text << ": " << value.error();
    std::string out;
    write_canonical_json(*value, out);
    EXPECT_EQ(out, c.canonical) << c.text;
  }
}

TEST(Canonical, IntegersAndFloatsStayApart) {
  // Text without a fraction or exponent parses as an unsigned integer, or as a signed one when
  // negative, and "1.0" parses as Float, so 1 and 1.0 are different values.
  EXPECT_EQ(parse_json_value("1")->data, (JsonValue{std::uint64_t{1}}.data));
  EXPECT_EQ(parse_json_value("-1")->data, (JsonValue{std::int64_t{-1}}.data));
  EXPECT_EQ(parse_json_value("1.0")->data, (JsonValue{JsonValue::Float{1.0}}.data));
  // A trailing comma and text after the value are both refused.
  EXPECT_FALSE(parse_json_value("[1,]"));
  EXPECT_FALSE(parse_json_value("{} x"));
}

TEST(SignedBytes, DomainChannelSeqAndDigestAfterZeroBytes) {
  const std::string digest(64, 'd');
  // signing_message joins the domain, the channel, the decimal seq and the digest, with a NUL
  // between each.
  const std::string message = signing_message("stable", 42, digest);
  EXPECT_EQ(kManifestDomain.size(), 18u);
  // 18 + 1 + 6 ("stable") + 1 + 2 ("42") + 1 + 64 = 93 bytes.
  ASSERT_EQ(message.size(), 93u);
  EXPECT_EQ(message,
            std::string("salvek:manifest-v1") + '\0' + "stable" + '\0' + "42" + '\0' + digest);
  // The expected text is built with an explicit length of 11 (NUL, 7 letters, NUL, "0", NUL)
  // because the embedded NULs would otherwise end the literal.
  EXPECT_EQ(signing_message("preview", 0, digest).substr(18), std::string("\0preview\0"
                                                                          "0\0",
                                                                          11) +
                                                                  digest);
}

TEST(Digest, CoversEveryMemberButKeyIdAndSignature) {
  const auto digest = [](std::string_view text) {
    return manifest_digest(*parse_json_value(text)).value();
  };
  // The standard SHA-256 test vector for "abc" checks sha256_hex on its own.
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The digest is the SHA-256 hex of the canonical text, so member order does not change it.
  EXPECT_EQ(digest(R"({"seq":1,"a":"x"})"), sha256_hex(R"({"a":"x","seq":1})"));
  EXPECT_EQ(digest(R"({"seq":1,"key_id":"k","signature":"s"})"), digest(R"({"seq":1})"));
  // A member holding null still counts toward the digest.
  EXPECT_NE(digest(R"({"seq":1,"extra":null})"), digest(R"({"seq":1})"));
  EXPECT_EQ(manifest_digest(*parse_json_value("[1]")).error(),
            (PackageError{Kind::Invalid, "not an object"}));
}

TEST(TrustedKeys, ParseTheListOrNameTheFirstBadEntry) {
  const SigningKey a = salvek::publish::key_from_seed("2026-a", 1);
  const SigningKey b = salvek::publish::key_from_seed("2026-b", 2);
  const std::string pub_a = salvek::publish::public_key_base64(a);
  const std::string pub_b = salvek::publish::public_key_base64(b);
  // 44 base64 characters with padding hold the 32 bytes of a public key.
  EXPECT_EQ(pub_a.size(), 44u);

  // The first entry's extra "note" member is ignored, member order within an entry does not
  // matter, and a repeated id is kept as its own entry.
  const auto keys = parse_trusted_keys(
      R"([{"id":"2026-a","public":")" + pub_a + R"(","note":1},{"public":")" + pub_b +
      R"(","id":"2026-b"},{"id":"2026-a","public":")" + pub_b + R"("}])");
  ASSERT_TRUE(keys) << keys.error();
  ASSERT_EQ(keys->size(), 3u);
  // find_trusted_key returns the first entry whose id matches exactly, case included, or nullptr
  // when none does.
  EXPECT_EQ(find_trusted_key(*keys, "2026-a"), &(*keys)[0]);
  EXPECT_EQ(find_trusted_key(*keys, "2026-b"), &(*keys)[1]);
  EXPECT_EQ(find_trusted_key(*keys, "2026-A"), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>((*keys)[0].public_key.data()), 32),
            *decode_base64(pub_a));

  EXPECT_EQ(parse_trusted_keys(" [ ] ")->size(), 0u);
  // A missing, non-string or wrongly sized public key gives one message, which names the id.
  EXPECT_EQ(parse_trusted_keys(R"([{"id":"2026-a"}])").error(),
            "keys: 2026-a is not 32 bytes of base64");
  EXPECT_EQ(parse_trusted_keys(R"([{"id":"x","public":"AAAA"}])").error(),
            "keys: x is not 32 bytes of base64");
  EXPECT_EQ(parse_trusted_keys(R"([{"id":"x","public":7}])").error(),
            "keys: x is not 32 bytes of base64");
  // Without a string id, the entry is named by its zero-based index.
  EXPECT_EQ(parse_trusted_keys("[1]").error(), "keys: entry 0 has no id");
  EXPECT_EQ(parse_trusted_keys(R"([{"id":"x","public":")" + pub_a + R"("},{"id":5}])").error(),
            "keys: entry 1 has no id");
  // Text that is not a JSON array, or not JSON at all, gets a fixed prefix followed by the
  // parser's message.
  EXPECT_TRUE(
      parse_trusted_keys(R"({"id":"x"})").error().starts_with("keys: expected [{id, public}]: "));
  EXPECT_TRUE(parse_trusted_keys("[").error().starts_with("keys: expected [{id, public}]: "));
}

TEST(FileCheck, LengthThenHash) {
  // The entry expects 2 bytes whose SHA-256 hex is that of "{}".
  const FileEntry entry{"events.json", sha256_hex("{}"), 2};
  EXPECT_TRUE(check_file(entry, "{}"));
  const PackageError mismatch{Kind::FileMismatch, "events.json"};
  // Shorter and longer texts fail. "[]" has the right length but other bytes, so the hash is
  // compared as well as the size. Every failure carries the file name.
  EXPECT_EQ(check_file(entry, "{").error(), mismatch);
  EXPECT_EQ(check_file(entry, "{} ").error(), mismatch);
  EXPECT_EQ(check_file(entry, "[]").error(), mismatch);
  FileEntry upper = entry;
  for (auto& c : upper.sha256)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The hex digest is compared exactly, so an upper-case copy is refused.
  EXPECT_EQ(check_file(upper, "{}").error(), mismatch);
  EXPECT_EQ(mismatch.text(), "events.json does not match the manifest");
}

class Verify : public ::testing::Test {
 protected:
  // sodium_init returns a negative value only on failure; an ASSERT failing in SetUp stops the
  // test before its body runs.
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }

  // A compact manifest signed with `key` (or `signer` when given).
  std::string signed_manifest(const std::string& members, const SigningKey& key) const {
    const std::string body = "{" + members + "}";
    const auto signature = salvek::publish::manifest_signature(body, key);
    EXPECT_TRUE(signature) << signature.error();
    return "{" + members + R"(,"key_id":")" + key.id + R"(","signature":")" + *signature + "\"}";
  }
  std::string standard() const { return signed_manifest(kMembers, a_); }

  // The defaults match kMembers (channel "stable", minimum app "1.4"), so standard() verifies and
  // each case changes one thing.
  std::expected<Manifest, PackageError> verify(std::string_view text,
                                               std::string_view channel = "stable",
                                               std::string_view app = "1.4.0") const {
    return verify_manifest(text, keys_, channel, app);
  }
  // Only the first occurrence of `from` is replaced; a missing one is recorded as a failure.
  static std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  }

  // The file's sha256 "00" matches no content, yet verify_manifest accepts it, as the first test
  // below shows, so file contents are not part of this check.
  static constexpr const char* kMembers =
      R"("schema_version":1,"package_version":7,"channel":"stable","seq":42,)"
      R"("created_at":"2026-12-01T10:00:00Z","min_app_version":"1.4",)"
      R"("files":[{"name":"events.json","sha256":"00","bytes":2}])";

  const SigningKey a_ = salvek::publish::key_from_seed("2026-a", 1);
  const SigningKey b_ = salvek::publish::key_from_seed("2026-b", 2);
  // keys_ is declared after a_ and b_, which it reads, because members are initialised in
  // declaration order.
  const std::vector<TrustedKey> keys_ = *parse_trusted_keys(
      "[" + salvek::publish::key_list_entry(a_) + "," + salvek::publish::key_list_entry(b_) + "]");
};

TEST_F(Verify, AcceptsTheSignedValueWhateverItsOrderSpacingAndEscapes) {
  const auto manifest = verify(standard());
  ASSERT_TRUE(manifest) << manifest.error().text();
  EXPECT_EQ(manifest->package_version, 7u);
  EXPECT_EQ(manifest->seq, 42u);
  EXPECT_EQ(manifest->rollback_of, std::nullopt);
  EXPECT_EQ(manifest->files, (std::vector<FileEntry>{{"events.json", "00", 2}}));

  const std::string signature = manifest->signature;
  const std::string same_value = R"(
    { "signature" : ")" + signature +
                                 R"(",
      "files": [ { "bytes": 2, "sha256": "0\u0030", "name": "events\u002ejson" } ],
      "min_app_version": "1.4", "created_at": "2026-12-01T10:00:00Z",
      "key_id": "2026-a", "seq": 42, "channel": "st\u0061ble",
      "package_version": 7, "schema_version": 1 }
  )";
  const auto again = verify(same_value);
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(*again, *manifest);

  // rollback_of null reads as absent, but it is a member the signature covers.
  const std::string with_null =
      signed_manifest(std::string(kMembers) + R"(,"rollback_of":null)", a_);
  ASSERT_TRUE(verify(with_null));
  EXPECT_EQ(verify(with_null)->rollback_of, std::nullopt);
  // Dropping the null member leaves an equal record but changes the canonical text, so the
  // signature no longer matches.
  EXPECT_EQ(verify(replaced(with_null, R"(,"rollback_of":null)", "")).error().kind,
            Kind::BadSignature);
}

TEST_F(Verify, EveryMemberButKeyIdAndSignatureIsSigned) {
  const std::string extra = signed_manifest(std::string(kMembers) + R"(,"notes":"x")", a_);
  ASSERT_TRUE(verify(extra));
  // A bad signature carries an empty payload.
  const PackageError bad{Kind::BadSignature, ""};
  EXPECT_EQ(verify(replaced(extra, R"(,"notes":"x")", "")).error(), bad);
  // Adding a member, changing a file's size or changing seq each changes what is signed.
  EXPECT_EQ(verify(replaced(standard(), R"("seq":42)", R"("seq":42,"more":1)")).error(), bad);
  EXPECT_EQ(verify(replaced(standard(), R"("bytes":2)", R"("bytes":3)")).error(), bad);
  EXPECT_EQ(verify(replaced(standard(), R"("seq":42)", R"("seq":43)")).error(), bad);
  // Another trusted key selected: the same digest, but not its signature.
  EXPECT_EQ(verify(replaced(standard(), "2026-a", "2026-b")).error(), bad);
  // Signed with b_ and named 2026-b, the manifest passes, so the failure above comes from the
  // signature and not from the key.
  EXPECT_TRUE(verify(signed_manifest(kMembers, b_)));
  // An id not in the list is refused with that id as payload.
  EXPECT_EQ(verify(replaced(standard(), "2026-a", "2027-x")).error(),
            (PackageError{Kind::UntrustedKey, "2027-x"}));
  // With an empty key list, even the right signature is refused as coming from an unknown key.
  EXPECT_EQ(verify_manifest(standard(), {}, "stable", "1.4").error().text(),
            "unknown signing key 2026-a");
}

TEST_F(Verify, RefusesInTheOrderOfItsTests) {
  struct Case {
    std::string text;
    PackageError error;
  };
  const std::string good = standard();
  const std::string signature =
      *salvek::publish::manifest_signature(std::string("{") + kMembers + "}", a_);
  // Strips the 8-character "ed25519:" prefix, leaving the 88 base64 characters of the 64-byte
  // signature.
  const std::string b64 = signature.substr(8);
  // schema_version is tested first and must be a non-negative integer, not a string or a float.
  // Then come its value, the channel, the minimum app version, and only then the signature, which
  // needs the exact lower-case prefix and must decode to 64 bytes.
  const Case cases[] = {
      {"[1]", {Kind::Invalid, "schema_version"}},
      {"{}", {Kind::Invalid, "schema_version"}},
      {replaced(good, R"("schema_version":1)", R"("schema_version":"1")"),
       {Kind::Invalid, "schema_version"}},
      {replaced(good, R"("schema_version":1)", R"("schema_version":1.0)"),
       {Kind::Invalid, "schema_version"}},
      {replaced(good, R"("schema_version":1)", R"("schema_version":-1)"),
       {Kind::Invalid, "schema_version"}},
      {replaced(good, R"("schema_version":1)", R"("schema_version":2)"),
       {Kind::UnsupportedSchema, "2"}},
      {replaced(good, R"("schema_version":1)", R"("schema_version":4294967298)"),
       {Kind::UnsupportedSchema, "2"}},
      // Not signed as "stable": the channel test comes before the signature's.
      {replaced(good, R"("channel":"stable")", R"("channel":"preview")"),
       {Kind::WrongChannel, "preview"}},
      {replaced(good, R"("min_app_version":"1.4")", R"("min_app_version":"1.4.1")"),
       {Kind::AppTooOld, "1.4.1"}},
      {replaced(good, signature, "ED25519:" + b64), {Kind::BadSignature, ""}},
      {replaced(good, signature, b64), {Kind::BadSignature, ""}},
      {replaced(good, signature, "ed25519:" + b64.substr(0, 84)), {Kind::BadSignature, ""}},
      {replaced(good, signature, "ed25519:" + b64.substr(0, 84) + "AAA="),
       {Kind::BadSignature, ""}},
      {replaced(good, signature, "ed25519"), {Kind::BadSignature, ""}},
  };
  for (const auto& c : cases) {
    const auto result = verify(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error(), c.error) << c.text;
  }
  // 63 and 65 bytes: the two cases above decode to exactly those sizes.
  EXPECT_EQ(decode_base64(b64.substr(0, 84))->size(), 63u);
  // 84 characters are 21 groups of 3 bytes, 63 in all; adding "AAA=" makes a 22nd group with one
  // padding byte, 65 in all.
  EXPECT_EQ(decode_base64(b64.substr(0, 84) + "AAA=")->size(), 65u);

  // Text cut short is not JSON and gets the "manifest is not valid: " prefix with the parser's
  // message.
  const auto not_json = verify("{\"schema_version\":1,");
  ASSERT_FALSE(not_json);
  EXPECT_EQ(not_json.error().kind, Kind::Invalid);
  EXPECT_TRUE(not_json.error().text().starts_with("manifest is not valid: "))
      << not_json.error().text();

  // 4294967297 is 2^32 + 1. The schema test, which above reports 4294967298 (2^32 + 2) as 2, lets
  // this one through as 1, and reading the record then refuses it as beyond u32.
  const auto too_wide =
      verify(replaced(good, R"("schema_version":1)", R"("schema_version":4294967297)"));
  ASSERT_FALSE(too_wide);
  EXPECT_EQ(too_wide.error().kind, Kind::Invalid);
  EXPECT_NE(too_wide.error().payload.find("u32"), std::string::npos) << too_wide.error().payload;

  // Without key_id, the failure is a record error naming the missing field.
  const auto no_key = verify(replaced(good, R"("key_id":"2026-a",)", ""));
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().text(), "manifest is not valid: missing field `key_id`");
}

// The record is read from the value parsed once, with no place in its
// messages; a stored manifest reads the same way.
TEST_F(Verify, ReadsTheRecordFromTheParsedValue) {
  struct Case {
    std::string text;
    std::string payload;  // of "manifest is not valid: {}"
  };
  const std::string good = standard();
  const std::string files = R"(,"files":[{"name":"events.json","sha256":"00","bytes":2}])";
  const auto with = [&](std::string_view from, std::string_view to) {
    return replaced(good, from, to);
  };
  // 1e400 is beyond a double's range, and so is a 1 followed by 400 zeros, so both fail while the
  // JSON itself is parsed, with a position.
  const std::string too_large = with(R"("seq":42)", R"("seq":42,"big":1e400)");
  const std::string too_long =
      with(R"("seq":42)", R"("seq":42,"big":1)" + std::string(400, '0') + "}");
  // The manifest is one line, so the 1-based column is the number's offset plus one.
  const auto column = [](const std::string& text, std::string_view at) {
    return " at line 1 column " + std::to_string(text.find(at) + 1);
  };
  // Integers past 64 bits arrive as floats, so seq and bytes beyond u64 are refused as floating
  // point, and 18446744073709551616 (2^64) prints as 18446744073709551616.0. Negative values and
  // values over 2^32−1 are refused as out of range for their type.
  const Case cases[] = {
      {with(files, ""), "missing field `files`"},
      {with(R"("created_at":"2026-12-01T10:00:00Z",)", ""), "missing field `created_at`"},
      {with(R"(,"bytes":2)", ""), "missing field `bytes`"},
      {with(R"("package_version":7)", R"("package_version":"7")"),
       "invalid type: string \"7\", expected u32"},
      {with(R"("package_version":7)", R"("package_version":4294967296)"),
       "invalid value: integer `4294967296`, expected u32"},
      {with(R"("seq":42)", R"("seq":-42)"), "invalid value: integer `-42`, expected u64"},
      {with(R"("seq":42)", R"("seq":123456789012345678901234567890)"),
       "invalid type: floating point `1.2345678901234568e+29`, expected u64"},
      {with(R"("bytes":2)", R"("bytes":18446744073709551616)"),
       "invalid type: floating point `18446744073709551616.0`, expected u64"},
      {with(R"("bytes":2)", R"("bytes":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {with(R"("seq":42)", R"("seq":42,"rollback_of":-1)"),
       "invalid value: integer `-1`, expected u32"},
      {with(R"("seq":42)", R"("seq":42,"rollback_of":"6")"),
       "invalid type: string \"6\", expected u32"},
      {with(R"("channel":"stable")", R"("channel":null)"), "invalid type: null, expected a string"},
      {with(R"("min_app_version":"1.4")", R"("min_app_version":[])"),
       "invalid type: sequence, expected a string"},
      {with(files, R"(,"files":{})"), "invalid type: map, expected a sequence"},
      {with(files, R"(,"files":[true])"),
       "invalid type: boolean `true`, expected struct FileEntry"},
      {with(R"("name":"events.json")", R"("name":7)"),
       "invalid type: integer `7`, expected a string"},
      // In document order: the first bad member written is the one named.
      {replaced(
           replaced(with(files, ""), R"("schema_version":1)", R"("schema_version":1,"files":7)"),
           R"("package_version":7)", R"("package_version":"7")"),
       "invalid type: integer `7`, expected a sequence"},
      // Still not JSON: a number beyond a double's range.
      {too_large, "Problem while parsing a number" + column(too_large, "1e400")},
      {too_long, "Problem while parsing a number" + column(too_long, "1000")},
  };
  for (const auto& c : cases) {
    const auto result = verify(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error(), (PackageError{Kind::Invalid, c.payload})) << c.text;
    // read_manifest fails with the bare payload string rather than a PackageError.
    const auto stored = read_manifest(c.text);
    ASSERT_FALSE(stored) << c.text;
    EXPECT_EQ(stored.error(), c.payload) << c.text;
  }
  // A non-object text is named as the whole record having the wrong type.
  EXPECT_EQ(read_manifest("[]").error(), "invalid type: sequence, expected struct Manifest");
}

// Of a member given twice the later counts, inside the files too: the
// canonical text the signature covers holds only the later.
TEST_F(Verify, OfAMemberGivenTwiceTheLaterCounts) {
  struct Case {
    std::string text;
    std::uint64_t seq;
    FileEntry file;
  };
  const std::string good = standard();
  const auto with = [&](std::string_view from, std::string_view to) {
    return replaced(good, from, to);
  };
  const auto signed_with = [&](std::string_view from, std::string_view to) {
    return signed_manifest(replaced(kMembers, from, to), a_);
  };
  const FileEntry events{"events.json", "00", 2};
  const Case cases[] = {
      // Signed as one member: an earlier one, whatever it holds, is not read.
      {with(R"("seq":42)", R"("seq":"x","seq":42)"), 42, events},
      {with(R"("name":"events.json")", R"("name":"Bad/Name","name":"events.json")"), 42, events},
      {with(R"("bytes":2)", R"("bytes":-1,"bytes":2)"), 42, events},
      {with(R"({"schema_version":1)", R"({"schema_version":2,"schema_version":1)"), 42, events},
      // Signed with both: the later is what the signature covers.
      {signed_with(R"("seq":42)", R"("seq":42,"seq":43)"), 43, events},
      {signed_with(R"("bytes":2)", R"("bytes":2,"bytes":5)"), 42, {"events.json", "00", 5}},
  };
  for (const auto& c : cases) {
    const auto manifest = verify(c.text);
    ASSERT_TRUE(manifest) << c.text << ": " << manifest.error().text();
    EXPECT_EQ(manifest->seq, c.seq) << c.text;
    EXPECT_EQ(manifest->files, std::vector<FileEntry>{c.file}) << c.text;
    // read_manifest reads the same record as verification, so both take the later duplicate.
    EXPECT_EQ(read_manifest(c.text), *manifest) << c.text;
  }
  // Signed over seq 42, but 43 comes later and counts.
  EXPECT_EQ(verify(with(R"("seq":42)", R"("seq":42,"seq":43)")).error().kind, Kind::BadSignature);
  // The later schema_version 2 counts, so the schema test refuses it ahead of the signature.
  EXPECT_EQ(
      verify(with(R"("schema_version":1)", R"("schema_version":1,"schema_version":2)")).error(),
      (PackageError{Kind::UnsupportedSchema, "2"}));
}

// An integer beyond 64 bits is held as a double, and the canonical text has
// that double's shortest form.
TEST_F(Verify, IntegersBeyond64BitsAreDoubles) {
  std::string canonical;
  write_canonical_json(
      *parse_json_value(R"({"b":-99999999999999999999,"a":123456789012345678901234567890})"),
      canonical);
  // -99999999999999999999 is below the int64 range, so it becomes the double -1e20, written in its
  // shortest form.
  EXPECT_EQ(canonical, R"({"a":1.2345678901234568e+29,"b":-1e+20})");

  const std::string big =
      signed_manifest(std::string(kMembers) + R"(,"big":123456789012345678901234567890)", a_);
  const auto manifest = verify(big);
  ASSERT_TRUE(manifest) << manifest.error().text();
  // read_manifest accepts the extra big member and reads the same record.
  EXPECT_EQ(read_manifest(big), *manifest);
  // The same double written another way is the same value; another one is not.
  EXPECT_TRUE(verify(replaced(big, "123456789012345678901234567890", "1.2345678901234568e29")));
  EXPECT_EQ(
      verify(replaced(big, "123456789012345678901234567890", "223456789012345678901234567890"))
          .error()
          .kind,
      Kind::BadSignature);
}

TEST_F(Verify, RefusesFileNamesOnlyAfterTheSignature) {
  for (const char* name :
       {"../state.json", "A.json", ".x.json", "a_b.json", "e/x.json", "events.JSON"}) {
    // kMembers is a const char*, converted to std::string for replaced.
    const std::string members = replaced(kMembers, "events.json", name);
    const auto result = verify(signed_manifest(members, a_));
    ASSERT_FALSE(result) << name;
    // Correctly signed, each name is refused with BadFileName and the name as payload.
    EXPECT_EQ(result.error(), (PackageError{Kind::BadFileName, name}));
    EXPECT_EQ(result.error().text(), std::string("file name not allowed: ") + name);
    // Unsigned, the same manifest fails at the signature.
    EXPECT_EQ(verify(replaced(standard(), "events.json", name)).error().kind, Kind::BadSignature);
  }
}

// libsodium refuses a key or an R point of small order, where a verifier
// without that check would accept: R = identity, S = 0 verifies any message
// for the identity key, and R = identity, S = k·a verifies for a real key.
TEST_F(Verify, RefusesSmallOrderKeysAndRPoints) {
  // created_at, min_app_version and files are empty; the empty minimum lets app "1" pass the
  // version test, so only the signature decides.
  const std::string message = R"({"schema_version":1,"package_version":7,"channel":"stable",)"
                              R"("seq":42,"created_at":"","min_app_version":"","files":[]})";
  const auto digest = manifest_digest(*parse_json_value(message)).value();
  const std::string signed_bytes = signing_message("stable", 42, digest);
  // Drops the closing brace and appends key_id and an "ed25519:"-prefixed signature in padded
  // original base64. The encoded-length buffer includes the terminating NUL, where std::string
  // stops.
  const auto signed_with = [&](std::string_view key_id, const unsigned char* sig) {
    const std::string b64 = [&] {
      char out[sodium_base64_ENCODED_LEN(64, sodium_base64_VARIANT_ORIGINAL)];
      sodium_bin2base64(out, sizeof out, sig, 64, sodium_base64_VARIANT_ORIGINAL);
      return std::string(out);
    }();
    return message.substr(0, message.size() - 1) + R"(,"key_id":")" + std::string(key_id) +
           R"(","signature":"ed25519:)" + b64 + "\"}";
  };

  // The identity point as key, R = identity and S = 0.
  unsigned char identity[32] = {1};
  char identity_b64[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(identity_b64, sizeof identity_b64, identity, 32,
                    sodium_base64_VARIANT_ORIGINAL);
  const auto weak_keys =
      *parse_trusted_keys(std::string(R"([{"id":"weak","public":")") + identity_b64 + "\"}]");
  // Bytes 0–31 are R, the same identity encoding, and bytes 32–63 are S = 0.
  unsigned char trivial[64] = {1};
  EXPECT_EQ(verify_manifest(signed_with("weak", trivial), weak_keys, "stable", "1").error().kind,
            Kind::BadSignature);

  // A real key, R = identity and S = k·a mod L: [S]B = R + [k]A holds.
  unsigned char hash[64];
  unsigned char seed[32];
  std::fill(std::begin(seed), std::end(seed), 1);  // the seed of key_from_seed(…, 1)
  crypto_hash_sha512(hash, seed, sizeof seed);
  hash[0] &= 248;
  hash[31] &= 127;
  hash[31] |= 64;
  // scalar_reduce takes 64 bytes, so the clamped half is zero-extended first.
  unsigned char wide[64] = {};
  std::copy(hash, hash + 32, wide);
  unsigned char a[32];
  crypto_core_ed25519_scalar_reduce(a, wide);
  // libsodium's 64-byte secret key ends with the 32-byte public key A.
  const unsigned char* public_key = a_.secret.data() + 32;
  crypto_hash_sha512_state state;
  // k = SHA-512(R || A || signed bytes) reduced mod L, the Ed25519 challenge with R the identity.
  crypto_hash_sha512_init(&state);
  crypto_hash_sha512_update(&state, identity, 32);
  crypto_hash_sha512_update(&state, public_key, 32);
  crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                            signed_bytes.size());
  crypto_hash_sha512_final(&state, hash);
  unsigned char k[32];
  crypto_core_ed25519_scalar_reduce(k, hash);
  // Byte 0 set to 1 with the rest zero makes R the identity; S = k·a mod L fills the second half.
  unsigned char forged[64] = {1};
  crypto_core_ed25519_scalar_mul(forged + 32, k, a);
  unsigned char sb[32];
  unsigned char ka[32];
  // [S]B and [k]A are computed without clamping and compared, confirming that [S]B = R + [k]A
  // holds for the identity R.
  ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(sb, forged + 32), 0);
  ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(ka, k, public_key), 0);
  ASSERT_EQ(std::memcmp(sb, ka, 32), 0) << "the cofactorless equation holds";
  // Even though the equation holds, verification must refuse this signature.
  EXPECT_EQ(verify(signed_with("2026-a", forged)).error().kind, Kind::BadSignature);
}

}  // namespace
}  // namespace kelm
