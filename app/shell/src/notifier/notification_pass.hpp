// The notification pass: which desktop notifications are due now (tomorrow's
// holidays, today's festivals, today's personal reminders) and showing each
// of them once, recorded in the notifier's ledger and in "notified.json".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelm/events/event_state.hpp"
#include "platform/app.hpp"
#include "platform/notifications.hpp"
#include "src/notifier/notifier.hpp"
#include "src/preferences/shell_state.hpp"

namespace salvek {

struct Notification {
  std::uint32_t due = 0;  // minute of the day from which it may be shown
  std::string key;        // its identity in the ledger: "h:…@day", "f:…@day", "p:…@day"
  std::string title;
  std::string body;
  bool operator==(const Notification&) const = default;
};

// The notifications of `prefs` due at `now` (due minute not after it), in
// order: tomorrow's holidays, today's festivals, today's personal reminders.
// The ledger is not consulted. Any thread; nothing is locked.
std::vector<Notification> due_notifications(const NotificationPrefs& prefs,
                                            const kelm::EventState& state,
                                            const std::vector<PersonalEvent>& personal,
                                            LocalTime now);

// One pass: shows every due notification whose key is not in the ledger
// through `desktop` and records those it showed. "ledger lock" is held from
// the first lookup to the write of the file, so passes that overlap never show
// one notification twice. Does nothing without preferences or when the clock
// cannot be read. Any thread; it waits for the desktop.
void notifier_tick(Notifier& notifier, platform::Notifications& desktop);
// The same with the shell's notification service; without one nothing can
// be shown, so nothing happens.
void notifier_tick(Notifier& notifier, platform::App& app);

inline constexpr std::chrono::seconds kNotifierPeriod{30};

// The notifier thread's body: `wait`, then a pass with the application's
// notifier and notification service, for as long as `wait` answers true and
// the application exists. It holds the application only during a pass, so
// a test's application can go; the program's lives until the process ends.
void notifier_loop(const std::weak_ptr<platform::App>& app, const std::function<bool()>& wait);
// Waits `kNotifierPeriod` before every pass.
void notifier_loop(const std::weak_ptr<platform::App>& app);

}  // namespace salvek
