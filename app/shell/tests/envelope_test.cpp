/*
 * Tests the bridge's message format. `parse_envelope` turns a page's JSON message into an id, a
 * command and arguments, or into an error that names the fault and its line and column. The
 * arguments are kept as compact JSON text when they are an object and as bytes when they are an
 * array. `answer_json` builds the compact reply, which carries either a value or an error string.
 */
#include "platform/gtk/bridge/envelope.hpp"

#include <gtest/gtest.h>

namespace salvek::platform::gtk {
namespace {

TEST(Envelope, ReadsIdCommandAndTheArgumentsAsSent) {
  const auto e = parse_envelope(R"({"id":7,"cmd":"set_shell_prefs","args":{"b":[1, 2],"a":null}})");
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ(e->id, 7u);
  EXPECT_EQ(e->cmd, "set_shell_prefs");
  // The arguments keep their key order, "b" before "a", but lose the whitespace inside the array.
  EXPECT_EQ(std::get<std::string>(e->args), R"({"b":[1,2],"a":null})");

  // The fields may come in any order, and an unknown field such as "extra" is ignored. Missing
  // arguments read as the empty object.
  const auto bare = parse_envelope(R"({"cmd":"take_open_day","id":1,"extra":{"x":[]}})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(std::get<std::string>(bare->args), "{}");
  EXPECT_EQ(std::get<std::string>(parse_envelope(R"({"id":1,"cmd":"c","args":null})")->args), "{}");

  // An array of integers from 0 to 255 comes through as bytes, not as JSON text.
  const auto bytes = parse_envelope(R"({"id":2,"cmd":"c","args":[0,255,7]})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->args),
            (std::vector<std::uint8_t>{0, 255, 7}));
}

TEST(Envelope, RejectsMalformedMessagesSayingWhatIsWrongAndWhere) {
  const struct {
    const char* message;
    const char* error;  // after "invalid bridge message: "
  } cases[] = {
      {"", "Empty: no JSON found at line 1 column 1"},
      {"[]", "invalid type: sequence, expected struct Envelope at line 1 column 1"},
      {"{}", "missing field `id` at line 1 column 2"},
      {R"({"id":1})", "missing field `cmd` at line 1 column 8"},
      {R"({"cmd":"c"})", "missing field `id` at line 1 column 11"},
      {R"({"id":-1,"cmd":"c"})", "invalid value: integer `-1`, expected u64 at line 1 column 7"},
      {R"({"id":1.5,"cmd":"c"})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 7"},
      {R"({"id":18446744073709551616,"cmd":"c"})",
       "invalid type: floating point `18446744073709551616`, expected u64 at line 1 column 7"},
      {R"({"id":1,"cmd":3})", "invalid type: integer `3`, expected a string at line 1 column 15"},
      {R"({"id":1,"cmd":"c","args":"x"})",
       "invalid type: string \"x\", expected an arguments object or a byte array at line 1 "
       "column 26"},
      {R"({"id":1,"cmd":"c","args":[256]})",
       "invalid value: integer `256`, expected u8 at line 1 column 27"},
      {R"({"id":1,"cmd":"c","args":{"a":"\ud800"}})",
       "Problem while parsing a string at line 1 column 31"},
      {R"({"id":1,"cmd":"c","cmd":"d"})", "duplicate field `cmd` at line 1 column 19"},
      {R"({"id":1,"cmd":"c"} x)",
       "Unexpected trailing content in the JSON input at line 1 column 20"},
  };
  // Every message must fail with exactly its expected text after the common prefix. For example,
  // an id of 2^64 overflows u64 and is reported as a floating point value.
  for (const auto& c : cases) {
    const auto e = parse_envelope(c.message);
    ASSERT_FALSE(e) << c.message;
    EXPECT_EQ(e.error(), std::string("invalid bridge message: ") + c.error) << c.message;
  }
}

TEST(Envelope, AnswersAreCompactWithTheErrorAsAString) {
  // The value is inserted as raw JSON, while the error is quoted and escaped as a JSON string.
  EXPECT_EQ(answer_json(3, true, R"({"a":1})"), R"({"id":3,"ok":true,"value":{"a":1}})");
  EXPECT_EQ(answer_json(4, false, "Command \"x\" not found"),
            R"({"id":4,"ok":false,"error":"Command \"x\" not found"})");
}

}  // namespace
}  // namespace salvek::platform::gtk
