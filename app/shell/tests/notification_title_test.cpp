// What a notification title becomes before it reaches the desktop: user and
// package text, so control characters go and the length is kept sane.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/dbus_notifications.hpp"

namespace salvek::platform::gtk {
namespace {

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i)
    out += text;
  return out;
}

TEST(NotificationTitle, DropsControlCharactersButLineBreaksAndKeepsFormatCharacters) {
  using namespace std::string_literals;
  struct Case {
    std::string title;
    std::string sent;
  };
  const Case cases[] = {
      {"Tomorrow is Nowruz", "Tomorrow is Nowruz"},
      {"\x1B[31mred\x1B[0m\r\n2nd line\tend", "[31mred[0m\n2nd lineend"},
      {"bell\x07 del\x7F c1\xC2\x85\xC2\x9B", "bell del c1"},
      {"\u200F\u0641\u0631\u062F\u0627: \u0646\u0648\u0631\u0648\u0632",
       "\u200F\u0641\u0631\u062F\u0627: \u0646\u0648\u0631\u0648\u0632"},
      {"nul\0inside"s, "nul\uFFFDinside"},
      {"bad \xFF byte", "bad \uFFFD byte"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notification_title(c.title), c.sent) << c.title;
  }
}

TEST(NotificationTitle, ALongTitleIsCutAtACharacterWithAnEllipsis) {
  const std::string fits = repeated("\u0646", kMaxTitleChars);
  EXPECT_EQ(notification_title(fits), fits);

  // A megabyte of two-byte letters with control characters between them.
  const std::string title = "\u200F" + repeated("\u0646\x1B", 512 * 1024);
  const std::string sent = notification_title(title);
  EXPECT_EQ(sent, "\u200F" + repeated("\u0646", kMaxTitleChars - 2) + "\u2026");
  EXPECT_EQ(g_utf8_strlen(sent.c_str(), -1), static_cast<glong>(kMaxTitleChars));
}

}  // namespace
}  // namespace salvek::platform::gtk
