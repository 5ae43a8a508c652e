// The preference commands' hand-overs to the notifier, through the
// dispatcher over the fake shell: what a change made due is shown before the
// command answers, and a selection that did not change rebuilds nothing.
#include "src/preferences/preference_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "kelm/calendars/names.hpp"
#include "program_fixture.hpp"
#include "src/notifier/ledger.hpp"
#include "src/notifier/notifier.hpp"
#include "src/preferences/store.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;

// The comparison is exact: absent groups differ from an empty list, and order, duplicates, an
// extra empty pick and letter case each count as a change.
TEST(SelectionChanged, OrderCountsAndAbsentGroupsDifferFromEmpty) {
  using Groups = std::optional<std::vector<std::string>>;
  using Picks = std::vector<std::string>;
  struct Case {
    Groups stored_groups;
    Picks stored_picks;
    Groups groups;
    Picks picks;
    bool changed;
  };
  const Case cases[] = {
      {std::nullopt, {}, std::nullopt, {}, false},
      {std::nullopt, {}, Groups{Picks{}}, {}, true},
      {Groups{Picks{}}, {}, std::nullopt, {}, true},
      {Groups{{"iran", "fa"}}, {"a"}, Groups{{"iran", "fa"}}, {"a"}, false},
      {Groups{{"iran", "fa"}}, {}, Groups{{"fa", "iran"}}, {}, true},
      {Groups{{"iran"}}, {}, Groups{{"iran", "iran"}}, {}, true},
      {std::nullopt, {"a", "b"}, std::nullopt, {"b", "a"}, true},
      {std::nullopt, {"a"}, std::nullopt, {"a", ""}, true},
      {std::nullopt, {"a"}, std::nullopt, {"A"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selection_changed(c.stored_groups, c.stored_picks, c.groups, c.picks), c.changed);
  }
}

class PreferenceCommands : public testing::Program {
 protected:
  // "--hidden" starts the program without showing a window. The notifications state must be the
  // fake, so the test can hold it and read what it showed. today fixes the day that every reminder
  // is built for.
  void SetUp() override {
    app = launch({"salvek", "--hidden"});
    desktop = std::dynamic_pointer_cast<platform::fake::FakeNotifications>(
        platform::try_state<platform::Notifications>(*app));
    ASSERT_NE(desktop, nullptr);
    const auto now = local_time_now();
    ASSERT_TRUE(now);
    today = now->today;
  }
  // A test that ran across midnight built reminders for one day and checked them against another,
  // so it is skipped instead of being judged.
  void TearDown() override {
    // A test that crossed midnight saw two days.
    if (local_time_now()->today != today) GTEST_SKIP() << "the day changed during the test";
  }

  platform::fake::Answer call(std::string_view command, std::string args) {
    return app->invoke("main", command, std::move(args)).get();
  }

  // A Gregorian reminder for today, due since midnight.
  std::string reminder(std::string_view id, bool remind = true) const {
    // The reminder is a one-off for today's Gregorian date with a remind time of 00:00, so it is
    // due from the start of the day. With remind false it is never shown.
    const kelm::Ymd date = kelm::jdn_to_gregorian(today);
    return R"({"id":")" + std::string(id) + R"(","title":"Call","calendar":"gregorian","month":)" +
           std::to_string(date.month()) + R"(,"day":)" + std::to_string(date.day()) +
           R"(,"year":)" + std::to_string(date.year()) + R"(,"repeat":"once","remind":)" +
           (remind ? "true" : "false") + R"(,"remindTime":"00:00"})";
  }

  // Reads the ledger of shown notifications from notified.json, and gives none when that file does
  // not exist.
  std::optional<Ledger> ledger_file() const {
    std::ifstream in(folder() / "notified.json");
    if (!in) return std::nullopt;
    return parse_ledger(std::string{std::istreambuf_iterator<char>(in), {}});
  }

  std::shared_ptr<platform::fake::FakeApp> app;
  std::shared_ptr<platform::fake::FakeNotifications> desktop;
  kelm::Jdn today = 0;
};

// Turns off holiday and festival notifications and leaves only personal reminders on.
constexpr std::string_view kPersonalOnly =
    R"({"prefs":{"holidays":false,"holidayTime":"18:00","festivals":false,"personal":true,)"
    R"("locale":"en"}})";

// Setting the prefs alone shows nothing, because no personal events exist yet.
TEST_F(PreferenceCommands, ChangesShowWhatBecameDueBeforeTheyAnswer) {
  ASSERT_TRUE(call("set_notification_prefs", std::string(kPersonalOnly)).ok);
  EXPECT_EQ(desktop->calls(), 0);

  // The main thread does not wait for the desktop: the answer comes once the
  // notification went out.
  desktop->hold();
  auto answer =
      app->invoke("main", "set_personal_events", R"({"events":[)" + reminder("r1") + "]}");
  // While the desktop is held, the command gets no answer within 50 ms. It answers only after its
  // notification has gone out.
  EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout);
  desktop->release();
  EXPECT_EQ(answer.get().payload, "null");
  const std::string label = kelm::jalali_day_label(today, false);
  EXPECT_EQ(desktop->shown(), (std::vector<platform::fake::Shown>{{"Today: Call", label}}));
  // The ledger key is "p:" followed by the reminder id, "@" and today's day number.
  const std::string key = "p:r1@" + std::to_string(today);
  EXPECT_EQ(ledger_file(), Ledger{key});

  // Already shown: not again; a reminder switched off: not at all.
  ASSERT_TRUE(call("set_personal_events",
                   R"({"events":[)" + reminder("r1") + "," + reminder("r2", false) + "]}")
                  .ok);
  EXPECT_EQ(desktop->shown().size(), 1u);

  // A reminder that became due while personal reminders were off is shown
  // by the command that switches them on.
  ASSERT_TRUE(call("set_notification_prefs",
                   R"({"prefs":{"holidays":false,"holidayTime":"18:00","festivals":false,)"
                   R"("personal":false,"locale":"en"}})")
                  .ok);
  ASSERT_TRUE(call("set_personal_events", R"({"events":[)" + reminder("r3") + "]}").ok);
  EXPECT_EQ(desktop->shown().size(), 1u);
  ASSERT_TRUE(call("set_notification_prefs", std::string(kPersonalOnly)).ok);
  EXPECT_EQ(desktop->shown().size(), 2u);
  EXPECT_EQ(ledger_file(), (Ledger{key, "p:r3@" + std::to_string(today)}));

  // An empty list leaves the notifier with no personal events.
  ASSERT_TRUE(call("set_personal_events", R"({"events":[]})").ok);
  EXPECT_TRUE(notifier_state(*app).personal.lock()->empty());
}

TEST_F(PreferenceCommands, SelectionRebuildsTheEventsOnlyWhenItChanged) {
  Notifier& notifier = notifier_state(*app);
  const auto prefs = [](std::string_view channel, std::string_view rest) {
    return R"({"channel":")" + std::string(channel) + R"(","startMinimized":true)" +
           std::string(rest) + "}";
  };
  // The events the notifier currently holds are compared before and after each call to tell
  // whether a call rebuilt them.
  const auto built = [&] { return current_events(notifier); };

  auto before = built();
  ASSERT_TRUE(call("set_shell_prefs", prefs("stable", R"(,"groups":["iran"],"picks":["a"])")).ok);
  EXPECT_NE(built(), before);
  EXPECT_EQ(notifier.source.lock()->choice, (kelm::Selection{{"iran"}, {"a"}}));

  // The same sources and picks: saved, but nothing rebuilt.
  before = built();
  // Only the channel changes, so the state and the file take "preview" while the events stay
  // exactly as before.
  ASSERT_TRUE(call("set_shell_prefs", prefs("preview", R"(,"groups":["iran"],"picks":["a"])")).ok);
  EXPECT_EQ(built(), before);
  EXPECT_EQ(snapshot_shell_state(*app).channel, "preview");
  EXPECT_NE(saved()->find(R"("channel":"preview")"), std::string::npos);

  // An empty list is a choice of no source; absent groups are "iran" again.
  ASSERT_TRUE(call("set_shell_prefs", prefs("stable", R"(,"groups":[],"picks":["a"])")).ok);
  EXPECT_EQ(notifier.source.lock()->choice, (kelm::Selection{{}, {"a"}}));
  ASSERT_TRUE(call("set_shell_prefs", prefs("stable", R"(,"picks":["a"])")).ok);
  EXPECT_EQ(notifier.source.lock()->choice, (kelm::Selection{{"iran"}, {"a"}}));
  before = built();
  // Reordering the picks counts as a change, as in the table above, and rebuilds the events.
  ASSERT_TRUE(call("set_shell_prefs", prefs("stable", R"(,"picks":["b","a"])")).ok);
  EXPECT_NE(built(), before);
}

// Only the Store is managed. set_shell_prefs still saves the groups and returns no error. The
// other two commands need the Notifier, and each aborts with a message naming it.
TEST(PreferenceCommandsDeathTest, WithoutANotifierOnlyTheShellPrefsGoOn) {
  auto app = std::make_shared<platform::fake::FakeApp>(platform::Context{},
                                                       std::vector<std::string>{}, nullptr);
  platform::manage(*app, std::make_shared<Store>(std::nullopt, ShellState{}));
  ShellPrefs prefs;
  prefs.groups = Keys{"iran"};
  EXPECT_EQ(set_shell_prefs(app, prefs), nullptr);
  EXPECT_EQ(snapshot_shell_state(*app).groups, Keys{"iran"});
  EXPECT_DEATH((void)set_notification_prefs(app, NotificationPrefs{}),
               "state\\(\\) called before manage\\(\\) for salvek::Notifier");
  EXPECT_DEATH((void)set_personal_events(app, {}),
               "state\\(\\) called before manage\\(\\) for salvek::Notifier");
}

}  // namespace
}  // namespace salvek
