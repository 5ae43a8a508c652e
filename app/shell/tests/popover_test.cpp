// The popover and the day hand-over over the fake shell, on a clock moved by
// hand: placement, the toggle with its click grace, the focus grace, the
// close 60 s after the last hide, and open_day / take_open_day.
#include "src/tray/popover.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "manual_clock.hpp"
#include "platform/fake/fake.hpp"
#include "src/commands/dispatch.hpp"
#include "src/start/config.hpp"
#include "src/windows/pending_day.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using platform::ButtonState;
using platform::Monitor;
using platform::MouseButton;
using platform::PhysicalPosition;
using platform::TrayClick;
using platform::WindowEvent;

constexpr TrayClick kLeftClick{MouseButton::left, ButtonState::released, 1800, 1070};

// Each case follows one placement rule: the 320 by 500 popover, times the scale, is centred on the
// click's x and kept a margin of 12 (also scaled) inside the monitor's right edge, then its left
// edge. It goes below the click when the click is at or above the monitor's middle, and above it
// otherwise. In the first case, x is 1800 − 160 = 1640, capped at 1920 − 320 − 12 = 1588. The
// click's y of 1070 lies under the middle (540), so y is 1070 − 500 − 12 = 558.
TEST(PopoverPosition, CentresOnTheClickInsideTheMonitorAboveOrBelowIt) {
  const Monitor full_hd{0, 0, 1920, 1080};
  // The largest double must saturate to the int maximum, as 3e9 does, and must not overflow the
  // conversion.
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    double x, y;
    std::optional<double> scale;
    // Without a monitor the popover goes below the click and only the lower bound of 12 holds. So
    // a click at 1800, 1070 gives 1640, 1082, and an x of −50 is pushed up to 12.
    std::optional<Monitor> monitor;
    PhysicalPosition expected;
  } cases[] = {
      {1800, 1070, 1.0, full_hd, {1588, 558}},  // tray at the bottom right
      {100, 10, 1.0, full_hd, {12, 22}},        // at the top left
      {960, 540, 1.0, full_hd, {800, 552}},     // exactly the middle: below
      {960, 541, 1.0, full_hd, {800, 29}},      // just under it: above
      {1800, 1070, 2.0, full_hd, {1256, 46}},   // W 640, H 1000, m 24
      {1800, 1070, std::nullopt, full_hd, {1588, 558}},
      {100, 10, 1.0, Monitor{0, 0, 300, 800}, {12, 22}},  // narrower than the popover
      {2000, 100, 1.0, Monitor{1920, -200, 1280, 1024}, {1932, 112}},
      {1800, 1070, 1.0, std::nullopt, {1640, 1082}},  // no monitor: below, left bound 12
      {-50, 10, 1.0, std::nullopt, {12, 22}},
      {100.5, 10.5, 1.0, std::nullopt, {12, 23}},  // 22.5 rounds away from zero
      {3e9, 3e9, 1.0, std::nullopt, {2147483647, 2147483647}},
      {kMax, 0, 1.0, std::nullopt, {2147483647, 12}},
      {std::nan(""), 10, 1.0, std::nullopt, {0, 22}},
  };
  // Each failure message prints the click, so the failing case can be found.
  for (const Case& c : cases) {
    const auto placed = popover_position(c.x, c.y, c.scale, c.monitor);
    EXPECT_EQ(placed.x, c.expected.x) << c.x << "," << c.y;
    EXPECT_EQ(placed.y, c.expected.y) << c.x << "," << c.y;
  }
}

// A bare fake app with the program's configuration, handler and the two
// managed objects, on a clock the test moves.
class Popover : public ::testing::Test {
 protected:
  // PopoverTimes reads the manual clock, so every grace and the close delay move only with
  // clock->advance. The single full HD monitor makes the default click land at 1588, 558.
  Popover() {
    app = std::make_shared<platform::fake::FakeApp>(
        make_context(), std::vector<std::string>{"salvek"}, dispatch_command);
    platform::manage(*app, std::make_shared<PendingDay>());
    platform::manage(*app, std::make_shared<PopoverTimes>(clock));
    app->set_monitors({{0, 0, 1920, 1080}});
  }

  // The app is dropped before the clock jumps an hour past any close delay. Each close thread that
  // wakes then finds no app and ends, and await_sleepers(0) checks that none is left asleep.
  ~Popover() override {
    // Close threads still asleep find no app and end.
    app->threads().wait_idle();
    app.reset();
    clock->advance(1h);
    EXPECT_TRUE(clock->await_sleepers(0));
  }

  void click(TrayClick at = kLeftClick) { on_tray_icon_event(app, at); }
  std::shared_ptr<platform::fake::FakeWindow> popover() const { return app->window("tray"); }
  // A missing window, or one whose visibility is unknown, counts as hidden.
  bool visible() const { return popover() && popover()->is_visible().value_or(false); }
  // Returns a copy taken under the lock, so later changes do not show through it.
  PopoverInstants instants() const { return *platform::state<PopoverTimes>(*app).instants.lock(); }
  // Waits until a close thread has handed its work to the main thread, then
  // runs it.
  void run_close() {
    // The close thread only posts its work, so the test waits for the post and then runs it on
    // this thread.
    ASSERT_TRUE(testing::eventually([&] { return app->posted() > 0; }));
    app->drain_main();
  }

  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::shared_ptr<platform::fake::FakeApp> app;
};

// A right release, a left press and a middle release must all leave the popover unbuilt. The
// window is then built hidden and placed before it is shown, and it is focused last.
TEST_F(Popover, FirstClickBuildsThePopoverHiddenThenPlacesShowsAndFocusesIt) {
  click({MouseButton::right, ButtonState::released, 1800, 1070});
  click({MouseButton::left, ButtonState::pressed, 1800, 1070});
  click({MouseButton::middle, ButtonState::released, 1800, 1070});
  EXPECT_EQ(popover(), nullptr) << "only a released left click counts";

  click();
  ASSERT_NE(popover(), nullptr);
  const auto& config = popover()->config();
  EXPECT_EQ(config.url, "tray");
  EXPECT_EQ(config.title, "Salvek");
  EXPECT_EQ(config.width, 320);
  EXPECT_EQ(config.height, 500);
  EXPECT_FALSE(config.visible);
  EXPECT_FALSE(config.resizable);
  EXPECT_FALSE(config.decorations);
  EXPECT_TRUE(config.always_on_top);
  EXPECT_TRUE(config.skip_taskbar);
  EXPECT_FALSE(config.create);
  EXPECT_EQ(popover()->operations(),
            (std::vector<std::string>{"set_position 1588 558", "show", "set_focus"}));
  // The showing is stamped with the clock's time. No hide has happened yet, so hidden stays empty.
  EXPECT_EQ(instants().shown, clock->now());
  EXPECT_EQ(instants().hidden, std::nullopt);
}

// Only builds labelled "tray" are refused. The main window still builds, takes the focus, and no
// showing is stamped.
TEST_F(Popover, BuildFailureBringsUpTheMainWindowAndTheNextClickTriesAgain) {
  app->refuse_window_builds("no popover today", "tray");
  click();
  EXPECT_EQ(popover(), nullptr);
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());
  EXPECT_EQ(instants().shown, std::nullopt);

  app->refuse_window_builds(std::nullopt);
  click();
  EXPECT_TRUE(visible());
}

// The popover is shown at t0 and hidden at t0 + 1 s by the second click, and that hide starts one
// sleeping close thread.
TEST_F(Popover, ASecondClickHidesAndAClickJustAfterAHideKeepsItHidden) {
  click();
  clock->advance(1s);
  click();
  EXPECT_FALSE(visible());
  const auto first_hide = clock->now();
  EXPECT_EQ(instants().hidden, first_hide);
  EXPECT_TRUE(clock->await_sleepers(1)) << "the hide started a close thread";

  // The desktop took the focus first: the click 299 ms later hides again.
  clock->advance(299ms);
  // 299 ms after the hide is still inside the click grace. The click hides again, stamps a new
  // hide time and starts a second close thread.
  click();
  EXPECT_FALSE(visible());
  EXPECT_EQ(instants().hidden, clock->now());
  EXPECT_TRUE(clock->await_sleepers(2));

  // 300 ms after the last hide the grace is over, and the existing window is shown again.
  clock->advance(300ms);
  click();
  EXPECT_TRUE(visible());
  EXPECT_EQ(instants().shown, clock->now());
  EXPECT_EQ(app->built_labels(), std::vector<std::string>{"tray"}) << "shown again, not rebuilt";
}

// Losing the focus less than 600 ms after the showing gives the focus back and records no hide.
TEST_F(Popover, FocusLossWithinTheGraceTakesTheFocusBackAndLaterHides) {
  click();
  popover()->fire(WindowEvent::focused);
  clock->advance(200ms);
  popover()->fire(WindowEvent::unfocused);
  EXPECT_TRUE(visible());
  EXPECT_EQ(popover()->operations().back(), "set_focus");
  EXPECT_EQ(instants().hidden, std::nullopt);

  // At 599 ms the popover still takes the focus back. At 600 ms the focus loss hides it and stamps
  // the hide.
  clock->advance(399ms);
  popover()->fire(WindowEvent::unfocused);
  EXPECT_TRUE(visible());
  clock->advance(1ms);  // 600 ms after the showing
  popover()->fire(WindowEvent::unfocused);
  EXPECT_FALSE(visible());
  EXPECT_EQ(instants().hidden, clock->now());
}

// The focus loss comes 100 ms after the showing, inside the focus grace. The popover is already
// hidden, though, so the loss neither refocuses it nor restamps the hide.
TEST_F(Popover, TheFocusLossOfItsOwnHideLeavesThePopoverHidden) {
  click();
  clock->advance(100ms);
  click();
  const auto hidden = instants().hidden;
  popover()->fire(WindowEvent::unfocused);
  EXPECT_FALSE(visible());
  EXPECT_EQ(popover()->operations().back(), "hide") << "no focus given back";
  EXPECT_EQ(instants().hidden, hidden);
}

// The close thread sleeps exactly kCloseDelay from the hide. One nanosecond earlier it has posted
// nothing; at the delay it posts the destroy, and the next click builds a second "tray" window.
TEST_F(Popover, AHiddenPopoverIsDestroyedSixtySecondsAfterItsLastHide) {
  click();
  clock->advance(1s);
  click();  // hidden at T
  clock->advance(kCloseDelay - 1ns);
  ASSERT_TRUE(clock->await_sleepers(1));
  EXPECT_EQ(app->posted(), 0u);
  clock->advance(1ns);
  run_close();
  EXPECT_EQ(popover(), nullptr);

  click();
  EXPECT_TRUE(visible());
  EXPECT_EQ(app->built_labels(), (std::vector<std::string>{"tray", "tray"}));
}

// Hides come at T and T + 20 s. The first thread wakes at T + 60 s, but a later hide exists, so
// the window survives. The second thread destroys it exactly at T + 80 s.
TEST_F(Popover, OnlyTheLatestHideCanDestroyThePopover) {
  click();
  click();  // hidden at T
  clock->advance(10s);
  click();  // shown again
  EXPECT_TRUE(visible());
  clock->advance(10s);
  click();              // hidden at T + 20 s
  clock->advance(40s);  // the first thread wakes
  run_close();
  ASSERT_NE(popover(), nullptr) << "a later hide has its own thread";
  clock->advance(20s - 1ns);
  ASSERT_TRUE(clock->await_sleepers(1));
  EXPECT_NE(popover(), nullptr);
  clock->advance(1ns);
  run_close();
  EXPECT_EQ(popover(), nullptr);
}

// hidden still equals T when the old thread wakes, so what keeps the window here is the later
// showing, not a newer hide.
TEST_F(Popover, APopoverShownAgainSurvivesItsOldCloseThread) {
  click();
  click();  // hidden at T
  clock->advance(1s);
  click();  // shown: `hidden` stays T
  clock->advance(kCloseDelay);
  run_close();
  EXPECT_TRUE(visible());
}

class HandOver : public Popover {
 protected:
  // Blocks on the answer, then waits for worker threads and runs posted main-thread work, so every
  // effect of the command has landed before the checks.
  platform::fake::Answer call(std::string_view command, std::string args = "{}") {
    auto answer = app->invoke("main", command, std::move(args)).get();
    app->threads().wait_idle();
    app->drain_main();
    return answer;
  }
};

// With the main window open, the day goes out as an "open-day" event to "main" with the day number
// as its payload. The popover hides and the main window takes the focus. Nothing is stored, so
// take_open_day gives null.
TEST_F(HandOver, WithTheMainWindowTheDayGoesAsTheEventAndThePopoverHides) {
  call("show_main_window");
  ASSERT_NE(app->window("main"), nullptr);
  click();
  const auto answer = call("open_day", R"({"jdn":2460000})");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.payload, "null");
  EXPECT_FALSE(visible());
  EXPECT_EQ(instants().hidden, clock->now());
  EXPECT_TRUE(app->window("main")->focused());
  const auto emitted = app->emitted();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].target, "main");
  EXPECT_EQ(emitted[0].event, "open-day");
  EXPECT_EQ(emitted[0].payload, "2460000");
  EXPECT_EQ(call("take_open_day").payload, "null") << "never both";
}

// With no main window, open_day creates one and stores the day instead of emitting it. The first
// take_open_day returns the day and empties the store.
TEST_F(HandOver, WithoutTheMainWindowTheDayWaitsForItsPageOnce) {
  EXPECT_EQ(call("open_day", R"({"jdn":2460000})").payload, "null");
  ASSERT_NE(app->window("main"), nullptr) << "made for the day";
  EXPECT_TRUE(app->emitted().empty());
  EXPECT_EQ(call("take_open_day").payload, "2460000");
  EXPECT_EQ(call("take_open_day").payload, "null");
}

// Every build is refused, so the main window never appears. Each open_day stores its day, and the
// later one replaces the earlier.
TEST_F(HandOver, TheLaterOfTwoDaysIsTheOneTaken) {
  app->refuse_window_builds("the main window is slow today");
  call("open_day", R"({"jdn":2460000})");
  call("open_day", R"({"jdn":2460001})");
  EXPECT_EQ(call("take_open_day").payload, "2460001");
}

// 2147483648 is one past the 32-bit signed maximum. That value, a quoted number and a missing
// field each fail the command, and none of them creates a window or stores a day.
TEST_F(HandOver, ADayThatIsNoDayNumberChangesNothing) {
  for (const char* args : {R"({"jdn":2147483648})", R"({"jdn":"2460000"})", "{}"}) {
    EXPECT_FALSE(call("open_day", args).ok) << args;
  }
  EXPECT_EQ(app->window("main"), nullptr);
  EXPECT_EQ(call("take_open_day").payload, "null");
}

}  // namespace
}  // namespace salvek
