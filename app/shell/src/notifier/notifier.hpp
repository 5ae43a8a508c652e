// The notifier's state between notification passes: the event package built
// for the user's holiday sources, the text and choice it was built from, the
// notification preferences, the personal events and the ledger of
// notifications already shown. One per process, managed by type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/calendars/jalali.hpp"
#include "kelm/events/event_state.hpp"
#include "platform/app.hpp"
#include "src/common/local_time.hpp"
#include "src/common/named_mutex.hpp"
#include "src/notifier/ledger.hpp"
#include "src/preferences/shell_state.hpp"

namespace salvek {

struct EventSource {
  std::string text;                       // the event-package document
  std::optional<kelm::Selection> choice;  // none: the package's default selection
  // Counts the changes, so a rebuild that finishes late never replaces the
  // state of a newer source.
  std::uint64_t revision = 0;
};

// The current built package: replaced whole, never changed in place.
struct CurrentEvents {
  std::shared_ptr<const kelm::EventState> state;
  std::uint64_t revision = 0;  // of the source it was built from
};

// Every field is guarded by its own lock and taken only to copy or replace
// it; no two of these locks are ever held at once.
struct Notifier {
  Notifier(std::filesystem::path ledger_file, LocalClock local_clock);

  NamedMutex<std::optional<NotificationPrefs>> prefs{"prefs lock"};  // none: passes do nothing
  NamedMutex<std::vector<PersonalEvent>> personal{"personal lock"};
  NamedMutex<CurrentEvents> events{"events lock"};
  NamedMutex<EventSource> source{"source lock"};
  NamedMutex<Ledger> ledger{"ledger lock"};
  const std::filesystem::path ledger_path;  // "notified.json" in the data folder
  const LocalClock clock;
};

// Builds the notifier of a start: the package text (a package that does not
// load gives the built-in one), the ledger read from `ledger_path`, and the
// saved preferences, personal events and holiday sources (absent `groups`
// keep the package's default selection). Loads the package once, on the
// calling thread.
std::shared_ptr<Notifier> make_notifier(std::string package_text, std::filesystem::path ledger_path,
                                        const ShellState& saved, LocalClock clock = local_time_now);

// The registered notifier; fatal when none is.
Notifier& notifier_state(platform::App& app);
// The registered notifier, or null.
std::shared_ptr<Notifier> try_notifier_state(platform::App& app);

// The current built package, shared: the caller reads it without a lock.
std::shared_ptr<const kelm::EventState> current_events(Notifier& notifier);

// Builds the state from the source outside every lock and makes it current,
// unless a rebuild of a newer source got there first.
void rebuild_events(Notifier& notifier);

// A newly installed package's text; the choice stays. Rebuilds.
void set_source(Notifier& notifier, std::string_view package_text);

// The holiday sources and picks; absent `groups` mean ["iran"], an empty list
// chooses no source. Rebuilds.
void set_selection(Notifier& notifier, const std::optional<std::vector<std::string>>& groups,
                   std::vector<std::string> picks);

// Replace the preferences or the personal events whole.
void set_notifier_prefs(Notifier& notifier, std::optional<NotificationPrefs> prefs);
void set_notifier_personal(Notifier& notifier, std::vector<PersonalEvent> personal);

}  // namespace salvek
