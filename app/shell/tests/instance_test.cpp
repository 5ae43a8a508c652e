// The real program under Xvfb and the private session bus of the test run:
// hidden starts, second starts, a damaged preferences file, and the
// notifications it sends to a notification server of the test's own. Windows
// are found on the display by the process that owns them.
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "instance_fixture.hpp"
#include "kelm/calendars/jalali.hpp"
#include "kelm/calendars/names.hpp"
#include "notification_server.hpp"
#include "x11_windows.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using testing::eventually_within;
using testing::Instance;

// The value of `key` in the desktop entry that is installed with the program.
std::string desktop_entry_value(std::string_view key) {
  std::ifstream in(SALVEK_DESKTOP_ENTRY);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=') {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}

// Whether the process maps a library of the web engine (the view's or its
// JavaScript engine's).
bool maps_web_engine(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libwebkit2gtk") != std::string::npos ||
        line.find("libjavascriptcoregtk") != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(Instance, AHiddenStartMapsNoWebEngineUntilItsFirstWindow) {
  const pid_t first = start_first({"--hidden"});
  EXPECT_FALSE(maps_web_engine(first));

  EXPECT_EQ(exit_code(start({})), 0);
  EXPECT_TRUE(eventually_within([&] { return testing::viewable_windows(first) == 1; }));
  EXPECT_TRUE(maps_web_engine(first));
}

TEST_F(Instance, HiddenFirstStartOpensNothingAndASecondStartBringsUpItsWindow) {
  const pid_t first = start_first({"--hidden"});
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(testing::viewable_windows(first), 0) << "a hidden start with no saved preference";

  const pid_t second = start({});
  EXPECT_EQ(exit_code(second), 0);
  EXPECT_TRUE(eventually_within([&] { return testing::viewable_windows(first) == 1; }));
  EXPECT_TRUE(running(first));
  // The desktop finds the installed entry of the window by its class.
  EXPECT_EQ(testing::viewable_window_classes(first),
            std::vector<std::string>{desktop_entry_value("StartupWMClass")});

  // Once more, hidden: nothing changes, and no start ever opened a window of
  // its own.
  const pid_t third = start({"--hidden"});
  EXPECT_EQ(exit_code(third), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(testing::viewable_windows(first), 1);
}

TEST_F(Instance, DamagedPreferencesStartWithTheDefaultsAndAreLeftUntouched) {
  // Read whole, this would open the window on a hidden start; the null picks
  // make the whole reading fail instead.
  const std::string damaged = R"({"start_minimized":false,"picks":null})";
  std::filesystem::create_directories(state_file().parent_path());
  std::ofstream(state_file(), std::ios::binary) << damaged;

  const pid_t first = start_first({"--hidden"});
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(testing::viewable_windows(first), 0);
  EXPECT_TRUE(running(first));
  std::ifstream in(state_file(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            damaged);
}

kelm::Jdn local_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return kelm::gregorian_to_jdn(kelm::Ymd(local.tm_year + 1900,
                                          static_cast<std::uint8_t>(local.tm_mon + 1),
                                          static_cast<std::uint8_t>(local.tm_mday)));
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saved preferences with personal reminders only, each due today since
// midnight.
std::string reminders_due_today(kelm::Jdn today, const std::vector<std::string>& ids) {
  const kelm::Ymd date = kelm::jdn_to_gregorian(today);
  std::string personal;
  for (const auto& id : ids) {
    if (!personal.empty()) personal += ',';
    personal +=
        R"({"id":")" + id + R"(","title":"Call )" + id + R"(","calendar":"gregorian","month":)" +
        std::to_string(date.month()) + R"(,"day":)" + std::to_string(date.day()) + R"(,"year":)" +
        std::to_string(date.year()) + R"(,"repeat":"once","remind":true,"remindTime":"00:00"})";
  }
  return R"({"notifications":{"holidays":false,"holidayTime":"18:00","festivals":false,)"
         R"("personal":true,"locale":"en"},"personal":[)" +
         personal + "]}";
}

// The notifier's passes come every 30 s from the start, so this test takes
// about a minute and a half.
TEST_F(Instance, NotificationsReachTheDesktopOnceAcrossFailuresAndRestarts) {
  testing::NotificationServer server;
  ASSERT_TRUE(server.serving());
  const kelm::Jdn today = local_today();
  const std::string day = std::to_string(today);
  std::filesystem::create_directories(state_file().parent_path());
  std::ofstream(state_file(), std::ios::binary) << reminders_due_today(today, {"r1"});

  // A refused notification is not recorded; the next pass tries again.
  server.answer(testing::NotificationServer::Answer::error);
  const pid_t first = start_first({"--hidden"});
  ASSERT_TRUE(server.wait_for_calls(1, 45s)) << "no pass within 45 s of the start";
  server.answer(testing::NotificationServer::Answer::ok);
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(std::filesystem::exists(ledger_file()));
  ASSERT_TRUE(server.wait_for_calls(2, 45s)) << "the failed notification was not tried again";
  EXPECT_TRUE(
      eventually_within([&] { return read_all(ledger_file()) == R"(["p:r1@)" + day + R"("])"; }));
  auto calls = server.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].app_name, "Salvek");
  EXPECT_EQ(calls[1].summary, "Today: Call r1");
  EXPECT_EQ(calls[1].body, kelm::jalali_day_label(today, false));

  // Killed and started again: what was shown stays shown. The pass shows
  // the reminder added meanwhile, and only that one.
  ::kill(first, SIGKILL);
  ASSERT_TRUE(exited(first, 10s));
  ASSERT_TRUE(eventually_within([] { return !testing::name_owned(); }));
  std::ofstream(state_file(), std::ios::binary | std::ios::trunc)
      << reminders_due_today(today, {"r1", "r2"});
  start_first({"--hidden"});
  ASSERT_TRUE(server.wait_for_calls(3, 45s)) << "no pass within 45 s of the restart";
  EXPECT_TRUE(eventually_within([&] {
    return read_all(ledger_file()) == R"(["p:r1@)" + day + R"(","p:r2@)" + day + R"("])";
  }));
  calls = server.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].summary, "Today: Call r2");
  if (local_today() != today) GTEST_SKIP() << "the day changed during the test";
}

TEST_F(Instance, RestartStartsTheSameProgramFileWithTheSameArgumentsInTheSameProcess) {
  const auto marker = home() / "starts";
  const pid_t pid = start({marker.string(), "process.restart", "two words"}, {}, SALVEK_PAGE_CHILD);
  EXPECT_EQ(exit_code(pid), 0);
  const std::string line = std::to_string(pid) + " process.restart two words\n";
  // The restarted start became the first instance: the name was given back.
  EXPECT_EQ(read_all(marker), line + "answer null\n" + line);
}

TEST_F(Instance, APageShowsANotificationThroughTheDesktopsService) {
  testing::NotificationServer server;
  ASSERT_TRUE(server.serving());
  const auto marker = home() / "starts";
  const pid_t pid = start({marker.string(), "notification.show"}, {}, SALVEK_PAGE_CHILD);
  EXPECT_EQ(exit_code(pid), 0);
  EXPECT_EQ(read_all(marker), std::to_string(pid) + " notification.show\nanswer null\n");
  const auto calls = server.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].app_name, "Page");
  EXPECT_EQ(calls[0].summary, "From the page");
  EXPECT_EQ(calls[0].body, "Hello");
  EXPECT_EQ(calls[0].desktop_entry, "org.salvek.PageTest") << "named after the desktop entry";
}

}  // namespace
}  // namespace salvek
