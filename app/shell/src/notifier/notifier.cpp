#include "src/notifier/notifier.hpp"

#include <utility>

namespace salvek {
namespace {

kelm::Selection selection_of(const std::optional<std::vector<std::string>>& groups,
                             std::vector<std::string> picks) {
  return {groups ? *groups : std::vector<std::string>{"iran"}, std::move(picks)};
}

}  // namespace

Notifier::Notifier(std::filesystem::path ledger_file, LocalClock local_clock)
    : ledger_path(std::move(ledger_file)), clock(std::move(local_clock)) {
  // Empty until the first rebuild, so a reader never meets a null state.
  events.lock()->state = std::make_shared<const kelm::EventState>();
}

std::shared_ptr<Notifier> make_notifier(std::string package_text, std::filesystem::path ledger_path,
                                        const ShellState& saved, LocalClock clock) {
  auto notifier = std::make_shared<Notifier>(std::move(ledger_path), std::move(clock));
  {
    auto source = notifier->source.lock();
    source->text = std::move(package_text);
    // The saved choice goes in before the one build: the same state as
    // building the default selection first and then the saved one.
    if (saved.groups) source->choice = selection_of(saved.groups, saved.picks);
  }
  *notifier->ledger.lock() = load_ledger(notifier->ledger_path);
  rebuild_events(*notifier);
  *notifier->prefs.lock() = saved.notifications;
  *notifier->personal.lock() = saved.personal;
  return notifier;
}

Notifier& notifier_state(platform::App& app) {
  return platform::state<Notifier>(app);
}

std::shared_ptr<Notifier> try_notifier_state(platform::App& app) {
  return platform::try_state<Notifier>(app);
}

std::shared_ptr<const kelm::EventState> current_events(Notifier& notifier) {
  return notifier.events.lock()->state;
}

void rebuild_events(Notifier& notifier) {
  std::string text;
  std::optional<kelm::Selection> choice;
  std::uint64_t revision = 0;
  {
    auto source = notifier.source.lock();
    text = source->text;
    choice = source->choice;
    revision = source->revision;
  }
  // The expensive part, with no lock held.
  auto loaded = kelm::load_events(text);
  kelm::EventState state = loaded ? std::move(*loaded) : kelm::load_builtin_events();
  if (choice) kelm::build_selection(state, *choice);  // no tables without groups
  std::shared_ptr<const kelm::EventState> built =
      std::make_shared<const kelm::EventState>(std::move(state));
  {
    auto events = notifier.events.lock();
    if (revision < events->revision) return;  // a newer source is already current
    std::swap(events->state, built);
    events->revision = revision;
  }
  // `built` now holds the previous state: freed here, outside the lock,
  // unless a pass still uses it.
}

void set_source(Notifier& notifier, std::string_view package_text) {
  std::string text(package_text);
  {
    auto source = notifier.source.lock();
    source->text = std::move(text);
    ++source->revision;
  }
  rebuild_events(notifier);
}

void set_selection(Notifier& notifier, const std::optional<std::vector<std::string>>& groups,
                   std::vector<std::string> picks) {
  kelm::Selection choice = selection_of(groups, std::move(picks));
  {
    auto source = notifier.source.lock();
    source->choice = std::move(choice);
    ++source->revision;
  }
  rebuild_events(notifier);
}

void set_notifier_prefs(Notifier& notifier, std::optional<NotificationPrefs> prefs) {
  *notifier.prefs.lock() = std::move(prefs);
}

void set_notifier_personal(Notifier& notifier, std::vector<PersonalEvent> personal) {
  *notifier.personal.lock() = std::move(personal);
}

}  // namespace salvek
