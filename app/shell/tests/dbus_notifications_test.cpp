// The notification sender against a notification server written for the
// test, on the private session bus of the test run.
#include "platform/gtk/dbus_notifications.hpp"

#include <gtest/gtest.h>

#include "notification_server.hpp"
#include "temp_dir.hpp"

namespace salvek::platform::gtk {
namespace {

using namespace std::chrono_literals;
using salvek::testing::NotificationServer;

// One test, because the bus name is one for the whole test run: a server
// of a test running beside it would answer this one's calls.
TEST(DbusNotifications, ServerAnswersSuccessOrTheSenderFails) {
  {
    DbusNotifications nobody("Salvek", 2000ms);
    EXPECT_FALSE(nobody.show("t", "b"));  // nobody owns the name
  }
  NotificationServer server;
  ASSERT_TRUE(server.serving());
  DbusNotifications desktop("Salvek", 300ms);

  EXPECT_TRUE(desktop.show("Tomorrow is Nowruz", "1 Farvardin \u00B7 Friday, March 21"));
  // Not UTF-8: sent repaired rather than refused by the bus library.
  EXPECT_TRUE(desktop.show("\u200F\u0641\u0631\u062F\u0627: x", "bad \xFF byte"));
  // A megabyte title laden with escapes and carriage returns arrives cut
  // and clean.
  std::string flood;
  while (flood.size() < (1u << 20))
    flood += "\x1B[2J\rNowruz ";
  EXPECT_TRUE(desktop.show(flood, "b"));
  const auto calls = server.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].summary, notification_title(flood));
  EXPECT_EQ(calls[2].summary.substr(0, 20), "[2JNowruz [2JNowruz ");
  EXPECT_TRUE(calls[2].summary.ends_with("\u2026"));
  EXPECT_LT(calls[2].summary.size(), 1000u);
  EXPECT_EQ(calls[0].app_name, "Salvek");
  EXPECT_EQ(calls[0].summary, "Tomorrow is Nowruz");
  EXPECT_EQ(calls[0].body, "1 Farvardin \u00B7 Friday, March 21");
  EXPECT_EQ(calls[1].summary, "\u200F\u0641\u0631\u062F\u0627: x");
  EXPECT_EQ(calls[1].body, "bad \uFFFD byte");

  server.answer(NotificationServer::Answer::error);
  const auto refused = desktop.show("t", "b");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("refused by the test"), std::string::npos) << refused.error();

  // A server that does not answer in time is a failure, after the time-out.
  server.answer(NotificationServer::Answer::late, 1500ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(desktop.show("t", "b"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1400ms);
}

TEST(DbusNotifications, NoBusFails) {
  salvek::testing::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  DbusNotifications desktop("Salvek");
  const auto failed = desktop.show("t", "b");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("no session bus"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace salvek::platform::gtk
