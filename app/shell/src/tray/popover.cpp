/*
 * Drives the tray popover window. A left click on the tray icon builds the popover if needed,
 * places it beside the click and shows it, or hides it when it is already open. Losing focus hides
 * it, and each hide starts a thread that destroys the window after kCloseDelay unless a later hide
 * or show came in between. PopoverTimes, shared app state, holds the clock and the last shown and
 * hidden instants under a lock, and the grace periods compare against those instants. open_day
 * closes the popover and hands a day to the main window.
 */
#include "src/tray/popover.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "src/common/background_thread.hpp"
#include "src/start/config.hpp"
#include "src/windows/main_window.hpp"
#include "src/windows/pending_day.hpp"

namespace salvek {
namespace {

using platform::AppHandle;
using platform::Window;

// Nearest integer, halves away from zero, saturated; not a number gives 0.
std::int32_t to_pixel(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // For example, -3e9 saturates to INT32_MIN instead of overflowing the cast.
  if (rounded <= std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

// A missing scale factor or monitor is passed as nullopt, and popover_position then falls back to
// scale 1 or an unbounded screen.
void place_popover(platform::App& app, Window& popover, double x, double y) {
  const auto scale = popover.scale_factor();
  const auto monitor = app.monitor_from_point(x, y);
  (void)popover.set_position(popover_position(x, y, scale ? std::optional(*scale) : std::nullopt,
                                              monitor ? *monitor : std::nullopt));
}

std::shared_ptr<Window> build_popover(const AppHandle& app) {
  auto built = app->build_window(popover_window_config());
  if (!built) return nullptr;
  std::shared_ptr<Window> popover = std::move(*built);
  // Weak handles: the window keeps this callback for as long as it lives.
  (void)popover->on_window_event(
      [weak_app = std::weak_ptr<platform::App>(app),
       weak_popover = std::weak_ptr<Window>(popover)](platform::WindowEvent event) {
        // Either may be gone by the time an event arrives; the event is then dropped.
        const auto app = weak_app.lock();
        const auto popover = weak_popover.lock();
        if (app && popover) on_popover_window_event(app, popover, event);
      });
  return popover;
}

}  // namespace

platform::PhysicalPosition popover_position(double x, double y, std::optional<double> scale,
                                            std::optional<platform::Monitor> monitor) {
  // The logical sizes times the scale factor give the physical sizes that are compared with the
  // click and monitor coordinates.
  const double s = scale.value_or(1.0);
  const double width = kPopoverWidth * s;
  const double height = kPopoverHeight * s;
  const double margin = kPopoverMargin * s;

  // Without a monitor the bounds are 0 and the largest double, so only the left edge clamps, and
  // middle is so high that the popover always opens below the click.
  double left = 0;
  double right = std::numeric_limits<double>::max();
  double middle = right * 0.5;
  if (monitor) {
    left = monitor->x;
    right = monitor->x + static_cast<double>(monitor->width);
    middle = monitor->y + static_cast<double>(monitor->height) * 0.5;
  }
  const double min_x = left + margin;
  // max keeps max_x at or above min_x, since std::clamp needs its low bound not above its high
  // bound; on a monitor narrower than the popover plus margins, the popover sits at the left
  // margin.
  const double max_x = std::max(min_x, right - width - margin);
  // Centred on the click. At scale 1, on a monitor at x 0 with width 1920, a click at x 1900 gives
  // 1580, which is clamped to 1600 minus the margin.
  const double placed_x = std::clamp(x - width * 0.5, min_x, max_x);
  // A click below the monitor's middle puts the popover above it; any other click puts it below.
  const double placed_y = middle < y ? y - height - margin : y + margin;
  return {to_pixel(placed_x), to_pixel(placed_y)};
}

void on_tray_icon_event(const AppHandle& app, const platform::TrayClick& click) {
  // Only the release of the left button acts; presses and other buttons are ignored.
  if (click.button != platform::MouseButton::left ||
      click.state != platform::ButtonState::released) {
    return;
  }
  auto& times = platform::state<PopoverTimes>(*app);
  auto popover = app->find_window(kPopoverWindowLabel);
  if (popover) {
    bool hidden_just_now = false;
    {
      const auto now = times.clock->now();
      const auto instants = times.instants.lock();
      // A popover hidden less than kClickGrace ago counts as open, so this click keeps it hidden
      // instead of showing it again.
      hidden_just_now = instants->hidden && now - *instants->hidden < kClickGrace;
    }
    // An is_visible error counts as not visible.
    if (popover->is_visible().value_or(false) || hidden_just_now) {
      hide_popover(app, popover);
      return;
    }
  } else {
    // Built on the first click, and again after close_hidden_popover has destroyed it; if building
    // fails, the main window opens instead.
    popover = build_popover(app);
    if (!popover) {
      show_main_window(app);
      return;
    }
  }
  place_popover(*app, *popover, click.x, click.y);
  const auto now = times.clock->now();
  // Recorded before the show, so the focus grace in on_popover_window_event starts from this
  // instant.
  times.instants.lock()->shown = now;
  (void)popover->show();
  (void)popover->set_focus();
}

void on_popover_window_event(const AppHandle& app, const std::shared_ptr<Window>& popover,
                             platform::WindowEvent event) {
  if (event != platform::WindowEvent::unfocused) return;
  // Hiding takes the focus too: giving it back would show the popover again.
  if (popover->is_visible() != true) return;
  auto& times = platform::state<PopoverTimes>(*app);
  const auto shown = times.instants.lock()->shown;
  // Within kFocusGrace of the show, a lost focus is taken back instead of hiding the popover.
  if (shown && times.clock->now() - *shown < kFocusGrace) {
    (void)popover->set_focus();
    return;
  }
  hide_popover(app, popover);
}

void hide_popover(const AppHandle& app, const std::shared_ptr<Window>& popover) {
  auto& times = platform::state<PopoverTimes>(*app);
  const auto now = times.clock->now();
  // The hidden instant serves both as the reference for the click grace and as the token the close
  // thread later matches.
  times.instants.lock()->hidden = now;
  (void)popover->hide();
  // The thread holds the popover itself but only a weak handle to the app, so it never keeps the
  // app alive.
  spawn_background_thread([weak = std::weak_ptr<platform::App>(app), popover, now] {
    close_hidden_popover(weak, popover, now);
  });
}

void close_hidden_popover(std::weak_ptr<platform::App> app, std::shared_ptr<Window> popover,
                          Clock::time_point hidden_at) {
  std::shared_ptr<const Clock> clock;
  if (const auto live = app.lock()) clock = platform::state<PopoverTimes>(*live).clock;
  // With the app gone there is no clock to wait on, and nothing to close.
  if (!clock) return;
  // From the hide itself, however late this thread started.
  clock->sleep_until(hidden_at + kCloseDelay);
  const auto live = app.lock();
  if (!live) return;
  // The check and the close run together on the main thread, so no show or
  // hide can come between them.
  (void)live->run_on_main_thread([app = std::move(app), popover = std::move(popover), hidden_at] {
    const auto live = app.lock();
    if (!live) return;
    // A later hide has a close thread of its own.
    if (platform::state<PopoverTimes>(*live).instants.lock()->hidden != hidden_at) return;
    // Only a popover known to be hidden is destroyed; an is_visible error keeps the window.
    if (popover->is_visible() == false) (void)popover->destroy();
  });
}

void open_day(const AppHandle& app, kelm::Jdn day) {
  (void)app->run_on_main_thread([weak = std::weak_ptr<platform::App>(app), day] {
    const auto app = weak.lock();
    if (!app) return;
    // The popover is hidden first, so opening the day leaves no popover on top.
    if (const auto popover = app->find_window(kPopoverWindowLabel)) hide_popover(app, popover);
    // An existing main window gets the day as an "open-day" event, with the day number as text.
    if (app->find_window(kMainWindowLabel)) {
      show_main_window(app);
      (void)app->emit_to(kMainWindowLabel, "open-day", std::to_string(day));
    } else {
      // Stored before the window is made: its page takes the day once it
      // listens.
      *platform::state<PendingDay>(*app).day.lock() = day;
      show_main_window(app);
    }
  });
}

}  // namespace salvek
