// A loaded event package ready for evaluation, and the tables derived from
// the user's choice of holiday sources (group keys) and picks (event keys).
//
// A state is built once per load and only read afterwards, except by
// `build_selection`, which callers run on a fresh state before sharing it;
// a finished state may be read from any number of threads. Its `set` is not
// changed after loading: the override index is built from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/events/display_package.hpp"
#include "kelm/events/event_set.hpp"

namespace kelm {

// A chosen source's weekend rule for one of its members.
struct SubstituteEntry {
  std::uint32_t event = 0;  // index in the package's event list
  std::uint16_t group = 0;  // index in the package's group list
  Substitute substitute = Substitute::NearestWeekday;
  DayOff day_off = false;  // the days of the event the rule applies to
  friend bool operator==(const SubstituteEntry&, const SubstituteEntry&) = default;
};

// Indexed by event index and as long as the event list, except `substitutes`.
struct SelectionTables {
  std::vector<std::uint8_t> include;  // 1: evaluated; 0: left out
  // 1 main list, 2 other; 255: none given, the event's importance applies.
  std::vector<std::uint8_t> level;
  // Per event, the `day_off` of every chosen member that gives a day off on
  // it, in the order met.
  std::vector<std::vector<DayOff>> day_off;
  std::vector<SubstituteEntry> substitutes;  // in the order met
  friend bool operator==(const SelectionTables&, const SelectionTables&) = default;
};

inline constexpr std::uint8_t kNoLevel = 255;

// Which overrides reach each event: those whose `event` is the event's key,
// in document order, so that a query need not compare every event with every
// override. Events that share a key share their overrides.
struct OverrideIndex {
  struct Span {
    std::uint32_t event = 0;  // index in the package's event list
    std::uint32_t begin = 0;  // the event's overrides: order[begin, begin + count)
    std::uint32_t count = 0;
    friend bool operator==(const Span&, const Span&) = default;
  };
  std::vector<std::uint32_t> order;  // override indices, by key, document order within
  std::vector<Span> spans;           // by event index; events without overrides have none
  // The list lengths of the `set` it was built from; an index that does not
  // match its state's is not used (the evaluator then compares keys).
  std::size_t events = 0;
  std::size_t overrides = 0;
  friend bool operator==(const OverrideIndex&, const OverrideIndex&) = default;
};

struct EventState {
  EventSet set;
  // Absent: no selection applies; every event is evaluated with its own
  // importance and holiday flag.
  std::optional<SelectionTables> tables;
  std::vector<Display> display;  // entry i describes event i of `set`
  OverrideIndex override_index;  // of `set`, built when it is loaded
  friend bool operator==(const EventState&, const EventState&) = default;
};

struct Selection {
  std::vector<std::string> groups;  // keys of the chosen holiday sources
  std::vector<std::string> picks;   // keys of single events chosen on their own
  friend bool operator==(const Selection&, const Selection&) = default;
};

// The holiday source "iran" and no picks.
Selection default_selection();

// Whether `day_off` covers day `span_index` of an occurrence: the flag true
// covers every day, a list the days it holds (a one-day occurrence, index 0,
// is day 1).
bool day_off_covers(const DayOff& day_off, std::uint8_t span_index);

// Reads the package text and indexes its overrides; a package with groups
// gets the default selection's tables. Fails with the reader's error text.
std::expected<EventState, std::string> load_events(std::string_view text);

// The package built into the program; an empty state should it not read.
EventState load_builtin_events();

// Replaces `state.tables` with the tables of `selection`: none for a package
// without groups. Keys that name nothing are ignored.
void build_selection(EventState& state, const Selection& selection);

}  // namespace kelm
