// The tray over the fake shell: what setup builds, the redraw and its skip
// rule, the menu in both languages, the menu's two items, the refresh thread,
// and a start without a tray.
#include "src/tray/tray.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "manual_clock.hpp"
#include "platform/fake/tray.hpp"
#include "program_fixture.hpp"
#include "src/common/local_time.hpp"
#include "src/tray/tray_icon.hpp"
#include "src/tray/tray_text.hpp"

namespace salvek {
namespace {

using platform::fake::fake_tray;
using platform::fake::FakeTrayIcon;

const kelm::Jdn kJan31 = kelm::gregorian_to_jdn(kelm::Ymd(2025, 1, 31));  // 12 Bahman 1403
const kelm::Jdn kApr10 = kelm::gregorian_to_jdn(kelm::Ymd(2025, 4, 10));  // 21 Farvardin 1404

// value() throws if an entry does not decode, which fails the test that builds its case table.
platform::RgbaImage entry(bool persian_digits, int day) {
  return decode_png(day_icon_png(persian_digits, day)).value();
}

// Each test sets app through launch. icon() is null once the fake tray's "main" icon is gone, and
// drawn() copies TrayState's record of the preferences and day last drawn.
class Tray : public testing::Program {
 protected:
  std::shared_ptr<FakeTrayIcon> icon() const { return fake_tray(*app)->icon("main"); }
  TrayDrawn drawn() const { return *platform::state<TrayState>(*app).drawn.lock(); }

  std::shared_ptr<platform::fake::FakeApp> app;
};

TEST_F(Tray, SetupBuildsTheDefaultLookForTodayAndKeepsTheMenuItems) {
  app = launch({"salvek", "--hidden"});
  ASSERT_NE(icon(), nullptr);
  const kelm::Jdn today = today_jdn();
  const auto& config = icon()->config();
  // Left clicks do not open the menu and the image is not a template; the tooltip is the date text
  // with both language flags off.
  EXPECT_FALSE(config.menu_on_left_click);
  EXPECT_FALSE(config.image_is_template);
  EXPECT_EQ(icon()->image(), tray_day_icon(kDefaultTrayPrefs, today));
  EXPECT_EQ(icon()->tooltip(), tray_date_text(today, false, false));
  EXPECT_EQ(icon()->menu_texts(), (std::vector<std::string>{"Open Salvek", "Quit"}));
  const auto items = platform::try_state<TrayMenuItems>(*app);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->open->id(), "open");
  EXPECT_EQ(items->quit->id(), "quit");
  EXPECT_EQ(drawn().applied, kDefaultTrayPrefs);
  EXPECT_EQ(drawn().day, today);
  // Positional TrayPrefs order is persian_digits, gregorian, persian, imperial, so the default is
  // Persian digits with everything else off.
  EXPECT_EQ(kDefaultTrayPrefs, (TrayPrefs{true, false, false, false}));
}

TEST_F(Tray, SavedPreferencesTakeEffectAtStart) {
  save(R"({"tray":{"persian_digits":false,"gregorian":true,"persian":true,"imperial":true}})");
  app = launch({"salvek", "--hidden"});
  const kelm::Jdn today = today_jdn();
  // The saved JSON fills all four fields; persian and imperial shape the tooltip, and persian also
  // switches the menu to Persian.
  const TrayPrefs saved{false, true, true, true};
  EXPECT_EQ(drawn().applied, saved);
  EXPECT_EQ(icon()->image(), tray_day_icon(saved, today));
  EXPECT_EQ(icon()->tooltip(), tray_date_text(today, true, true));
  EXPECT_EQ(icon()->menu_texts(), (std::vector<std::string>{"باز کردن سالوک", "خروج"}));
}

TEST_F(Tray, RedrawsOncePerDayAndNeverForTheSamePreferences) {
  app = launch({"salvek", "--hidden"});
  const int at_start = icon()->image_sets();
  const TrayPrefs persian{true, false, true, false};
  struct Step {
    std::optional<TrayPrefs> prefs;
    kelm::Jdn day;
    bool redraws;
  } steps[] = {
      {std::nullopt, kJan31, true},   // another day
      {std::nullopt, kJan31, false},  // every later tick of that day
      {std::nullopt, kJan31, false},
      {kDefaultTrayPrefs, kJan31, false},  // the applied preferences again
      {persian, kJan31, true},
      {persian, kJan31, false},
      {std::nullopt, kJan31, false},  // keeps the applied, not the default
      {std::nullopt, kJan31 + 1, true},
  };
  int redraws = 0;
  // A step with no preferences keeps the applied ones. A redraw happens only when the day or the
  // applied preferences change, so the image-set count rises by one per marked step.
  for (const Step& step : steps) {
    refresh_tray(*app, step.prefs, step.day);
    redraws += step.redraws;
    // Of the eight steps, three redraw: the first change of day, the switch to persian, and kJan31
    // + 1.
    EXPECT_EQ(icon()->image_sets(), at_start + redraws) << "day " << step.day;
  }
  EXPECT_EQ(drawn().applied, persian);
  EXPECT_EQ(drawn().day, kJan31 + 1);
}

TEST_F(Tray, DrawsTheChosenCalendarsDayTheTooltipAndTheMenuLanguage) {
  app = launch({"salvek", "--hidden"});
  struct Case {
    TrayPrefs prefs;
    kelm::Jdn day;
    platform::RgbaImage image;
    std::string tooltip;
    std::vector<std::string> menu;
  };
  const std::vector<std::string> english = {"Open Salvek", "Quit"};
  const std::vector<std::string> persian = {"باز کردن سالوک", "خروج"};
  // Only gregorian and the digits change the icon. imperial moves the tooltip's Persian year from
  // 1404 to 2584, and persian writes the tooltip in Persian digits and switches the menu.
  const Case cases[] = {
      {{false, true, false, false},
       kJan31,
       entry(false, 31),
       "12 Bahman 1403 · January 31, 2025",
       english},
      {{false, false, false, false},
       kJan31,
       entry(false, 12),
       "12 Bahman 1403 · January 31, 2025",
       english},
      {{true, false, false, false},
       kApr10,
       entry(true, 21),
       "21 Farvardin 1404 · April 10, 2025",
       english},
      {{true, false, false, true},
       kApr10,
       entry(true, 21),
       "21 Farvardin 2584 · April 10, 2025",
       english},
      {{true, false, true, false},
       kApr10,
       entry(true, 21),
       "۲۱ فروردین ۱۴۰۴، April 10, 2025",
       persian},
  };
  for (const Case& c : cases) {
    refresh_tray(*app, c.prefs, c.day);
    EXPECT_EQ(icon()->image(), c.image) << c.tooltip;
    EXPECT_EQ(icon()->tooltip(), c.tooltip);
    EXPECT_EQ(icon()->menu_texts(), c.menu) << c.tooltip;
  }
}

TEST_F(Tray, WithoutTheIconNothingChangesAndTheNextCallTriesAgain) {
  app = launch({"salvek", "--hidden"});
  const TrayDrawn before = drawn();
  fake_tray(*app)->remove("main");
  // With the icon removed, the redraw is dropped and drawn stays as before, so a later call is not
  // skipped as already drawn.
  refresh_tray(*app, TrayPrefs{false, true, true, false}, kJan31);
  EXPECT_EQ(drawn().applied, before.applied);
  EXPECT_EQ(drawn().day, before.day);
}

TEST_F(Tray, SetTrayPrefsRedrawsAtOnce) {
  app = launch({"salvek", "--hidden"});
  // The keys are camelCase, and imperial is left out and ends up false; get() waits for the
  // answer.
  const auto answer = app->invoke("main", "set_tray_prefs",
                                  R"({"persianDigits":false,"gregorian":true,"persian":true})")
                          .get();
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(drawn().applied, (TrayPrefs{false, true, true, false}));
  EXPECT_EQ(icon()->menu_texts(), (std::vector<std::string>{"باز کردن سالوک", "خروج"}));
}

TEST_F(Tray, OpenBringsUpTheMainWindowEvenAfterItWasClosedAndQuitExitsWithZero) {
  app = launch();
  ASSERT_TRUE(app->window("main")->destroy());
  // An unknown item id does nothing: no window appears and the process keeps running.
  fake_tray(*app)->choose("main", "another");
  EXPECT_EQ(app->window("main"), nullptr);
  EXPECT_EQ(app->exit_code(), std::nullopt);

  fake_tray(*app)->choose("main", "open");
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());
  fake_tray(*app)->choose("main", "quit");
  EXPECT_EQ(app->exit_code(), 0);
}

TEST(TrayRefreshLoop, PostsARedrawEveryThirtySecondsAndEndsWithTheApp) {
  // A bare app: nothing else of the program holds it.
  auto app = std::make_shared<platform::fake::FakeApp>(platform::Context{},
                                                       std::vector<std::string>{"salvek"}, nullptr);
  auto clock = std::make_shared<testing::ManualClock>();
  std::thread loop(tray_refresh_loop, std::weak_ptr<platform::App>(app), clock);
  // await_sleepers(1) returns once the loop is asleep on the manual clock, so each advance lands
  // on a sleeping loop; 29 seconds bring no post, and the 30th second does.
  ASSERT_TRUE(clock->await_sleepers(1));
  clock->advance(std::chrono::seconds(29));
  ASSERT_TRUE(clock->await_sleepers(1));
  EXPECT_EQ(app->posted(), 0u);
  clock->advance(std::chrono::seconds(1));
  EXPECT_TRUE(testing::eventually([&] { return app->posted() == 1; }));
  ASSERT_TRUE(clock->await_sleepers(1));  // asleep again until the next period
  clock->advance(std::chrono::seconds(30));
  EXPECT_TRUE(testing::eventually([&] { return app->posted() == 2; }));
  ASSERT_TRUE(clock->await_sleepers(1));

  app.reset();
  // The advance wakes the loop so it can find the app gone and return, which lets join finish.
  clock->advance(std::chrono::seconds(30));
  loop.join();
}

TEST_F(Tray, IconFailureEndsTheStartAndNoTrayIsNoFailure) {
  {
    platform::fake::FakeShell shell({"salvek"});
    // A refused icon fails the start, and its reason comes back inside the shell's build error.
    shell.refuse_tray_icons("no icon today");
    const auto started = start(shell);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "error while building the Salvek shell: no icon today");
  }
  platform::fake::FakeShell shell({"salvek"});
  // Without a tray the start succeeds: there is no Tray or menu-items state, but TrayState exists,
  // and refresh_tray draws nothing, leaving applied empty.
  shell.without_tray();
  ASSERT_TRUE(start(shell));
  app = shell.record().app;
  EXPECT_EQ(platform::try_state<platform::Tray>(*app), nullptr);
  EXPECT_EQ(platform::try_state<TrayMenuItems>(*app), nullptr);
  EXPECT_NE(platform::try_state<TrayState>(*app), nullptr);
  EXPECT_NE(app->window("main"), nullptr);
  refresh_tray(*app, TrayPrefs{}, kJan31);
  EXPECT_EQ(drawn().applied, std::nullopt);
}

}  // namespace
}  // namespace salvek
