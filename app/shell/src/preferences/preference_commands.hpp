// The page's preference commands: each stores its values in the managed
// `Store`, saves the whole state, and hands the values to the part of the
// program that uses them.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "src/notifier/notifier.hpp"
#include "src/preferences/shell_state.hpp"

namespace salvek {

// The arguments of set_shell_prefs, by their argument keys.
struct ShellPrefs {
  std::string channel;                               // "channel"
  bool start_minimized = false;                      // "startMinimized"
  std::optional<std::string> locale;                 // "locale"
  std::optional<std::uint8_t> week_start;            // "weekStart"
  std::optional<std::vector<std::uint8_t>> weekend;  // "weekend"
  std::optional<std::string> widget_theme;           // "widgetTheme"
  std::optional<std::vector<std::string>> groups;    // "groups"
  std::optional<std::vector<std::string>> picks;     // "picks"
  std::optional<std::string> era;                    // "era"
};

// Whether the holiday sources or picks differ, order included; an absent
// `groups` differs from an empty one.
bool selection_changed(const std::optional<std::vector<std::string>>& stored_groups,
                       const std::vector<std::string>& stored_picks,
                       const std::optional<std::vector<std::string>>& groups,
                       const std::vector<std::string>& picks);

// The notifier whose notification pass a command leaves to run before it
// answers, so that a change shows what it made due at once; null when no pass
// is due. The caller runs it off the main thread (a pass waits for the
// desktop's notification service and for other passes).
using PassBeforeAnswer = std::shared_ptr<Notifier>;

// Each command fails, changing nothing anywhere, only when the preferences
// it would save are larger than a preferences file may be (see
// update_shell_state); a failed save itself is not reported.

// Main thread. `imperial` absent counts as false.
std::expected<void, std::string> set_tray_prefs(const platform::AppHandle& app, bool persian_digits,
                                                bool gregorian, bool persian,
                                                std::optional<bool> imperial);
// Main thread. Replaces all nine fields; an optional left out clears the
// stored one, and absent picks become an empty list. When the holiday sources
// or picks changed, the notifier (when there is one) rebuilds its events with
// them, and its pass is due.
[[nodiscard]] std::expected<PassBeforeAnswer, std::string> set_shell_prefs(
    const platform::AppHandle& app, ShellPrefs prefs);
// Main thread. The notifier's preferences are replaced too (a missing
// notifier is fatal); its pass is due.
[[nodiscard]] std::expected<PassBeforeAnswer, std::string> set_notification_prefs(
    const platform::AppHandle& app, NotificationPrefs prefs);
// Main thread. Replaces the whole list, in the notifier too (a missing
// notifier is fatal); its pass is due.
[[nodiscard]] std::expected<PassBeforeAnswer, std::string> set_personal_events(
    const platform::AppHandle& app, std::vector<PersonalEvent> events);

}  // namespace salvek
