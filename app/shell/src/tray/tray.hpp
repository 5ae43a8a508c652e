// The tray icon with today's day, its tooltip and its two-item menu, kept
// current by a redraw that runs on the main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "kelm/calendars/jalali.hpp"
#include "platform/app.hpp"
#include "platform/tray.hpp"
#include "src/common/named_mutex.hpp"
#include "src/preferences/shell_state.hpp"
#include "src/tray/clock.hpp"

namespace salvek {

// What the tray shows when the page has sent no preferences.
inline constexpr TrayPrefs kDefaultTrayPrefs{.persian_digits = true};

inline constexpr std::string_view kTrayIconId = "main";
inline constexpr std::string_view kOpenItemId = "open";
inline constexpr std::string_view kQuitItemId = "quit";

struct TrayMenuTexts {
  std::string_view open;
  std::string_view quit;
};
inline constexpr TrayMenuTexts kEnglishMenuTexts{"Open Salvek", "Quit"};
inline constexpr TrayMenuTexts kPersianMenuTexts{"باز کردن سالوک", "خروج"};

inline constexpr std::chrono::seconds kTrayRefreshPeriod{30};

// What the tray was last drawn with. Only `refresh_tray` reads or writes it.
struct TrayDrawn {
  std::optional<TrayPrefs> applied;  // none until the first redraw
  kelm::Jdn day = 0;
};

struct TrayState {
  NamedMutex<TrayDrawn> drawn{"tray state lock"};
};

// The two items of the tray menu; changing their text changes the menu shown.
struct TrayMenuItems {
  std::shared_ptr<platform::TrayMenuItem> open;
  std::shared_ptr<platform::TrayMenuItem> quit;
};

// Makes the menu, registers TrayMenuItems and builds the icon with the
// default look for today; the first failure is the result. Nothing to do, and
// no failure, when the shell has no tray. Main thread.
platform::Status build_tray(const platform::AppHandle& app);

// Redraws the tray for today with `prefs` (none: those applied last, else the
// default), unless it already shows exactly that. Holds "tray state lock"
// from the comparison to the store. Main thread; fatal without TrayState.
void refresh_tray(platform::App& app, std::optional<TrayPrefs> prefs);
void refresh_tray(platform::App& app, std::optional<TrayPrefs> prefs, kelm::Jdn today);

// Forever: sleeps one period on `clock`, then posts a redraw with no
// preferences to the main thread (a failed post is dropped). Ends only when
// the application is gone.
void tray_refresh_loop(std::weak_ptr<platform::App> app, std::shared_ptr<const Clock> clock);

// The menu's callback: "open" brings up the main window, "quit" ends the
// process with exit code 0, anything else does nothing. Main thread.
void on_tray_menu_event(const platform::AppHandle& app, std::string_view item_id);

}  // namespace salvek
