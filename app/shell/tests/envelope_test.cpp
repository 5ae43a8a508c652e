#include "platform/gtk/envelope.hpp"

#include <gtest/gtest.h>

namespace salvek::platform::gtk {
namespace {

TEST(Envelope, ReadsIdCommandAndTheArgumentsAsSent) {
  const auto e = parse_envelope(R"({"id":7,"cmd":"set_shell_prefs","args":{"b":[1, 2],"a":null}})");
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ(e->id, 7u);
  EXPECT_EQ(e->cmd, "set_shell_prefs");
  EXPECT_EQ(std::get<std::string>(e->args), R"({"b":[1,2],"a":null})");

  const auto bare = parse_envelope(R"({"cmd":"take_open_day","id":1,"extra":{"x":[]}})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(std::get<std::string>(bare->args), "{}");
  EXPECT_EQ(std::get<std::string>(parse_envelope(R"({"id":1,"cmd":"c","args":null})")->args), "{}");

  const auto bytes = parse_envelope(R"({"id":2,"cmd":"c","args":[0,255,7]})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->args),
            (std::vector<std::uint8_t>{0, 255, 7}));
}

TEST(Envelope, RejectsMalformedMessages) {
  for (const char* bad :
       {"", "[]", "{}", R"({"id":1})", R"({"cmd":"c"})", R"({"id":-1,"cmd":"c"})",
        R"({"id":1.5,"cmd":"c"})", R"({"id":1,"cmd":3})", R"({"id":1,"cmd":"c","args":"x"})",
        R"({"id":1,"cmd":"c","args":[256]})", R"({"id":1,"cmd":"c","cmd":"d"})",
        R"({"id":1,"cmd":"c"} x)", R"({"id":1,"cmd":"c")"}) {
    const auto e = parse_envelope(bad);
    EXPECT_FALSE(e) << bad;
    if (!e) {
      EXPECT_TRUE(e.error().starts_with("invalid bridge message")) << e.error();
    }
  }
}

TEST(Envelope, AnswersAreCompactWithTheErrorAsAString) {
  EXPECT_EQ(answer_json(3, true, R"({"a":1})"), R"({"id":3,"ok":true,"value":{"a":1}})");
  EXPECT_EQ(answer_json(4, false, "Command \"x\" not found"),
            R"({"id":4,"ok":false,"error":"Command \"x\" not found"})");
}

TEST(Envelope, MembersOfOperationArguments) {
  const CommandArgs args = std::string(R"({"event":"open-day","payload":{"d":[1]} ,"n":5})");
  EXPECT_EQ(string_member(args, "event"), "open-day");
  EXPECT_EQ(raw_member(args, "payload"), R"({"d":[1]})");
  EXPECT_EQ(raw_member(args, "n"), "5");
  EXPECT_EQ(string_member(args, "n"), std::nullopt);
  EXPECT_EQ(string_member(args, "missing"), std::nullopt);
  EXPECT_EQ(string_member(CommandArgs(std::vector<std::uint8_t>{1}), "event"), std::nullopt);
}

}  // namespace
}  // namespace salvek::platform::gtk
