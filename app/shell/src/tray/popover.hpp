// The popover that a left click on the tray icon toggles beside the icon, and
// the hand-over of a day chosen there to the main window.
//
// Threads: the click, the popover's window events and `hide_popover` run on
// the main thread; each hide starts a thread that waits out the close delay
// and hands the close back to the main thread. "popover times lock" is held
// only to read or write one instant, never during a window operation.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "kelm/calendars/jalali.hpp"
#include "platform/app.hpp"
#include "platform/tray.hpp"
#include "platform/window.hpp"
#include "src/common/named_mutex.hpp"
#include "src/start/config.hpp"
#include "src/tray/clock.hpp"

namespace salvek {

// A click this soon after a hide hides instead of showing: the click that
// took the focus away from the popover must not bring it straight back.
inline constexpr Clock::duration kClickGrace = std::chrono::milliseconds(300);
// A focus loss this soon after a showing gives the focus back.
inline constexpr Clock::duration kFocusGrace = std::chrono::milliseconds(600);
// A popover hidden this long is destroyed.
inline constexpr Clock::duration kCloseDelay = std::chrono::seconds(60);

// Between the popover and the monitor's edges or the click, logical pixels.
inline constexpr double kPopoverMargin = 12;

struct PopoverInstants {
  std::optional<Clock::time_point> shown;   // last shown by a click
  std::optional<Clock::time_point> hidden;  // last `hide_popover`
};

struct PopoverTimes {
  explicit PopoverTimes(std::shared_ptr<const Clock> clock) : clock(std::move(clock)) {}

  const std::shared_ptr<const Clock> clock;
  NamedMutex<PopoverInstants> instants{"popover times lock"};
};

// The tray icon's click callback: a released left click shows the popover at
// the click, or hides it when it is shown or was hidden within kClickGrace.
// The popover is built on first use; when that fails the main window comes
// up instead. Main thread.
void on_tray_icon_event(const platform::AppHandle& app, const platform::TrayClick& click);

// Where the popover goes for a click at (x, y), physical pixels: centred on
// the click, kept a margin inside the monitor's left and right edges, above
// the click when it lies below the monitor's middle, else below it. Without a
// monitor only the left edge at 0 bounds it; `scale` is 1 when unknown.
platform::PhysicalPosition popover_position(double x, double y, std::optional<double> scale,
                                            std::optional<platform::Monitor> monitor);

// The popover's window events: a focus loss hides it, unless it comes within
// kFocusGrace of a showing, which takes the focus back. A hidden popover's
// focus loss (the hide's own) changes nothing. Main thread.
void on_popover_window_event(const platform::AppHandle& app,
                             const std::shared_ptr<platform::Window>& popover,
                             platform::WindowEvent event);

// Notes the hide, hides the window and starts its close thread. Main thread.
void hide_popover(const platform::AppHandle& app, const std::shared_ptr<platform::Window>& popover);

// The close thread's body: after kCloseDelay, and only when no later hide
// happened, the main thread destroys the popover if it is still hidden.
void close_hidden_popover(std::weak_ptr<platform::App> app,
                          std::shared_ptr<platform::Window> popover, Clock::time_point hidden_at);

// The open_day command's body: hides the popover, then hands `day` to the
// main window's page, as the "open-day" event when the window exists, else as
// the pending day that the new window's page takes. Any thread: the work runs
// on the main thread.
void open_day(const platform::AppHandle& app, kelm::Jdn day);

}  // namespace salvek
