/*
 * Applies each page preference command to the managed shell state through update_shell_state,
 * replacing the fields that command owns. set_shell_prefs first takes a snapshot so it can tell
 * whether the holiday sources or picks differ from what was stored.
 */
#include "src/preference_commands.hpp"

#include <utility>

#include "src/store.hpp"

namespace salvek {

bool selection_changed(const std::optional<std::vector<std::string>>& stored_groups,
                       const std::vector<std::string>& stored_picks,
                       const std::optional<std::vector<std::string>>& groups,
                       const std::vector<std::string>& picks) {
  // Example: stored groups absent and new groups [] gives true at once; both absent skips the
  // content check and leaves false, so only the picks can then report a change.
  bool groups_changed;
  if (stored_groups.has_value() != groups.has_value()) {
    groups_changed = true;
  } else {
    groups_changed = stored_groups.has_value() && *stored_groups != *groups;
  }
  return groups_changed || stored_picks != picks;
}

void set_tray_prefs(const platform::AppHandle& app, bool persian_digits, bool gregorian,
                    bool persian, std::optional<bool> imperial) {
  // An absent imperial is stored as false, so the tray record never keeps an unknown value.
  const TrayPrefs prefs{persian_digits, gregorian, persian, imperial.value_or(false)};
  update_shell_state(*app, [&](ShellState& state) { state.tray = prefs; });
  // TODO(tray): run apply_tray_prefs_task (refresh_tray with `prefs`) through run_on_main_thread.
}

void set_shell_prefs(const platform::AppHandle& app, ShellPrefs prefs) {
  // Absent picks become an empty list before the comparison, so absent and [] count as the same
  // picks.
  std::vector<std::string> picks =
      prefs.picks ? std::move(*prefs.picks) : std::vector<std::string>{};
  // The snapshot is taken before the update, so the comparison sees the values this call replaces.
  const ShellState stored = snapshot_shell_state(*app);
  const bool changed = selection_changed(stored.groups, stored.picks, prefs.groups, picks);
  update_shell_state(*app, [&](ShellState& state) {
    state.channel = prefs.channel;
    state.start_minimized = prefs.start_minimized;
    state.locale = prefs.locale;
    state.week_start = prefs.week_start;
    state.weekend = prefs.weekend;
    state.widget_theme = prefs.widget_theme;
    state.groups = prefs.groups;
    state.picks = picks;
    state.era = prefs.era;
  });
  // TODO(notifier): if `changed` and a Notifier is managed: set_selection, then one notifier_tick.
  (void)changed;
}

void set_notification_prefs(const platform::AppHandle& app, NotificationPrefs prefs) {
  update_shell_state(*app, [&](ShellState& state) { state.notifications = prefs; });
  // TODO(notifier): replace the Notifier's prefs under "prefs lock", then one notifier_tick.
}

void set_personal_events(const platform::AppHandle& app, std::vector<PersonalEvent> events) {
  update_shell_state(*app, [&](ShellState& state) { state.personal = events; });
  // TODO(notifier): replace the Notifier's personal events ("personal lock"), then notifier_tick.
}

}  // namespace salvek
