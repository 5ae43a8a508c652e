/*
 * Page preference commands that save through update_shell_state and then pass the new values on:
 * the tray prefs to refresh_tray on the main thread, the rest to the notifier. A refused change
 * returns its error before anything else is touched. The notifier commands answer with that
 * notifier so the caller can run its pass, and set_shell_prefs answers null when the holiday
 * sources and picks are unchanged.
 */
#include "src/preferences/preference_commands.hpp"

#include <utility>

#include "src/preferences/store.hpp"
#include "src/tray/tray.hpp"

namespace salvek {
namespace {

// Only when no notifier is managed is notifier_state called, for its fatal report; otherwise the
// pointer already found is returned.
std::shared_ptr<Notifier> required_notifier(platform::App& app) {
  auto notifier = try_notifier_state(app);
  if (!notifier) (void)notifier_state(app);  // fatal, naming the type
  return notifier;
}

}  // namespace

bool selection_changed(const std::optional<std::vector<std::string>>& stored_groups,
                       const std::vector<std::string>& stored_picks,
                       const std::optional<std::vector<std::string>>& groups,
                       const std::vector<std::string>& picks) {
  bool groups_changed;
  if (stored_groups.has_value() != groups.has_value()) {
    groups_changed = true;
  } else {
    groups_changed = stored_groups.has_value() && *stored_groups != *groups;
  }
  return groups_changed || stored_picks != picks;
}

std::expected<void, std::string> set_tray_prefs(const platform::AppHandle& app, bool persian_digits,
                                                bool gregorian, bool persian,
                                                std::optional<bool> imperial) {
  const TrayPrefs prefs{persian_digits, gregorian, persian, imperial.value_or(false)};
  auto updated = update_shell_state(*app, [&](ShellState& state) { state.tray = prefs; });
  if (!updated) return updated;
  (void)app->run_on_main_thread([app, prefs] { refresh_tray(*app, prefs); });
  return {};
}

std::expected<PassBeforeAnswer, std::string> set_shell_prefs(const platform::AppHandle& app,
                                                             ShellPrefs prefs) {
  std::vector<std::string> picks =
      prefs.picks ? std::move(*prefs.picks) : std::vector<std::string>{};
  const ShellState stored = snapshot_shell_state(*app);
  const bool changed = selection_changed(stored.groups, stored.picks, prefs.groups, picks);
  auto updated = update_shell_state(*app, [&](ShellState& state) {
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
  if (!updated) return std::unexpected(std::move(updated.error()));
  // A change to other fields alone needs no pass.
  if (!changed) return nullptr;
  auto notifier = try_notifier_state(*app);
  // Moving picks is fine here: the change above already copied it into the stored state.
  if (notifier) set_selection(*notifier, prefs.groups, std::move(picks));
  // Without a notifier the result is null, so no pass is run.
  return notifier;
}

std::expected<PassBeforeAnswer, std::string> set_notification_prefs(const platform::AppHandle& app,
                                                                    NotificationPrefs prefs) {
  auto updated = update_shell_state(*app, [&](ShellState& state) { state.notifications = prefs; });
  if (!updated) return std::unexpected(std::move(updated.error()));
  auto notifier = required_notifier(*app);
  // prefs was copied into the state by the change above, so it can now be moved into the notifier.
  set_notifier_prefs(*notifier, std::move(prefs));
  return notifier;
}

std::expected<PassBeforeAnswer, std::string> set_personal_events(
    const platform::AppHandle& app, std::vector<PersonalEvent> events) {
  auto updated = update_shell_state(*app, [&](ShellState& state) { state.personal = events; });
  if (!updated) return std::unexpected(std::move(updated.error()));
  auto notifier = required_notifier(*app);
  set_notifier_personal(*notifier, std::move(events));
  return notifier;
}

}  // namespace salvek
