/*
 * Checks the built-in event package as a whole. It verifies that the embedded text equals the
 * package file and loads to the same state, and that the rules reproduce dates from published
 * calendars. It also checks that the default selection equals the "iran" group, that keys and
 * references are well formed, that every event lands in 2020-2030, and that known substitute days
 * appear. Tests that evaluate raw rules reset state.tables first. The substitute test builds a
 * selection per group on a copy of the loaded state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "fixture.hpp"
#include "kelm/events/builtin_package.hpp"
#include "kelm/events/evaluate.hpp"
#include "kelm/events/event_state.hpp"
#include "kelm/events/query.hpp"
#include "kelm/events/table_dates.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::g;

TEST(BuiltinEvents, EmbedsThePackageFileByteForByte) {
  // KELM_BUILTIN_PACKAGE is the path of the package file on disk, supplied to the build.
  const std::string file = test::read_text_file(KELM_BUILTIN_PACKAGE);
  ASSERT_FALSE(file.empty());
  // The comparison sits inside EXPECT_TRUE, so a mismatch reports false instead of printing both
  // texts.
  EXPECT_TRUE(builtin_package_text() == file);
  const auto loaded = load_events(file);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  // Compares the entire loaded EventState, including the default tables, with the one built from
  // the file.
  EXPECT_TRUE(load_builtin_events() == *loaded);
}

// The dates in tests/data/events_known_dates.tsv, from published calendars,
// against the package's rules with every event evaluated.
TEST(BuiltinEvents, KnownDates) {
  EventState state = load_builtin_events();
  state.tables.reset();
  std::ifstream in(std::string(KELM_TEST_DATA_DIR) + "/events_known_dates.tsv");
  std::string line;
  // The first line is a header and is discarded before the loop.
  std::getline(in, line);  // header
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key, date;
    std::getline(fields, key, '\t');
    std::getline(fields, date, '\t');
    // The date column is YYYY-MM-DD, split by fixed positions as in read_published.
    const Jdn day =
        g(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)), std::stoi(date.substr(8, 2)));
    ++rows;
    bool found = false;
    // The window reaches one day on each side. A row matches only on an occurrence of that key
    // whose observed day is the listed date and whose span_index is at most 1.
    for (const Occurrence& r : evaluate_rules(state, day - 1, day + 1)) {
      found |= state.set.events[r.event].key == key && r.observed == day && r.span_index <= 1;
    }
    EXPECT_TRUE(found) << line;
  }
  // A missing or truncated file would otherwise pass with zero rows.
  EXPECT_GT(rows, 400);
}

TEST(BuiltinEvents, DefaultSelectionIsTheIranSource) {
  const EventState state = load_builtin_events();
  ASSERT_TRUE(state.tables.has_value());
  const GroupDef* iran = nullptr;
  for (const GroupDef& group : state.set.groups) {
    // If several groups were keyed "iran", the first one is kept.
    if (group.key == "iran" && iran == nullptr) iran = &group;
  }
  ASSERT_NE(iran, nullptr);
  std::vector<std::uint8_t> include(state.set.events.size(), 0);
  std::vector<std::uint8_t> level(state.set.events.size(), kNoLevel);
  for (const Member& member : iran->events) {
    for (std::size_t i = 0; i < state.set.events.size(); ++i) {
      if (state.set.events[i].key != member.event) continue;
      include[i] = 1;
      // Starting from kNoLevel, std::min keeps the lowest level when an event is listed twice. A
      // member without its own level takes the event's importance.
      level[i] = std::min(level[i], member.level.value_or(state.set.events[i].importance));
      // Only the first event with the member's key is marked, since keys are expected to be
      // unique.
      break;
    }
  }
  EXPECT_EQ(state.tables->include, include);
  EXPECT_EQ(state.tables->level, level);
  // Selecting the iran group alone is expected to produce no substitute days.
  EXPECT_TRUE(state.tables->substitutes.empty());
}

// Keys are lower-case words joined by hyphens and never reused, and every
// member and override names an event, so no choice of the user silently
// loses a day.
TEST(BuiltinEvents, KeysAndReferences) {
  const EventState state = load_builtin_events();
  ASSERT_GT(state.set.events.size(), 500u);
  // Matches "us-independence-day" but rejects upper case, a leading or trailing hyphen and "a--b".
  const std::regex key_form("[a-z0-9]+(-[a-z0-9]+)*");
  std::set<std::string> keys;
  for (const EventDef& event : state.set.events) {
    EXPECT_TRUE(std::regex_match(event.key, key_form)) << event.key;
    // insert returns false as its second value when the key is already present.
    EXPECT_TRUE(keys.insert(event.key).second) << "duplicate " << event.key;
  }
  std::set<std::string> group_keys;
  for (const GroupDef& group : state.set.groups) {
    EXPECT_TRUE(std::regex_match(group.key, key_form)) << group.key;
    EXPECT_TRUE(group_keys.insert(group.key).second) << "duplicate group " << group.key;
    EXPECT_FALSE(group.events.empty()) << group.key;
    for (const Member& member : group.events) {
      EXPECT_TRUE(keys.contains(member.event)) << group.key << ": " << member.event;
    }
  }
  ASSERT_FALSE(state.set.groups.empty());
  // The first group is the one load_builtin_events builds its default tables from, as the iran
  // test checks.
  EXPECT_EQ(state.set.groups.front().key, "iran");
  for (const Override& o : state.set.overrides)
    EXPECT_TRUE(keys.contains(o.event)) << o.event;
}

// Every event has a day in 2020-2030 unless its validity years exclude them.
TEST(BuiltinEvents, EveryEventHasADayIn2020To2030) {
  EventState state = load_builtin_events();
  state.tables.reset();
  std::vector<bool> seen(state.set.events.size(), false);
  for (const Occurrence& r : evaluate_rules(state, g(2020, 1, 1), g(2030, 12, 31))) {
    seen[r.event] = true;
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const EventDef& event = state.set.events[i];
    if (seen[i]) continue;
    // Only Gregorian validity years excuse a missing day, so an event bounded in another calendar
    // must still have one.
    const bool ended = event.valid_to && event.valid_to->calendar == Calendar::Gregorian &&
                       event.valid_to->year < 2020;
    const bool later = event.valid_from && event.valid_from->calendar == Calendar::Gregorian &&
                       event.valid_from->year > 2030;
    EXPECT_TRUE(ended || later) << event.key << " has no day in 2020-2030";
  }
}

// The substitute days the holiday sources are known for.
TEST(BuiltinEvents, SubstituteDays) {
  struct Case {
    const char* group;
    const char* event;
    Jdn holiday;
    Jdn substitute;
  };
  const Case cases[] = {
      {"united-states", "us-independence-day", g(2020, 7, 4), g(2020, 7, 3)},
      {"united-states", "us-independence-day", g(2021, 7, 4), g(2021, 7, 5)},
      {"united-kingdom", "christmas", g(2021, 12, 25), g(2021, 12, 27)},
      {"united-kingdom", "christmas", g(2022, 12, 25), g(2022, 12, 27)},
      {"canada", "canada-day", g(2018, 7, 1), g(2018, 7, 2)},
  };
  const EventState loaded = load_builtin_events();
  for (const Case& c : cases) {
    // Each case works on its own copy, so selections built for earlier groups do not carry over.
    EventState state = loaded;
    build_selection(state, Selection{{c.group}, {}});
    bool found = false;
    // Queries only the substitute day. The matching occurrence carries substitute == 1 and the
    // holiday's own date in observed, so a Saturday 4 July 2020 shows up on Friday 3 July.
    for (const Occurrence& r : occurrences_in_range(state, c.substitute, c.substitute)) {
      found |=
          r.substitute == 1 && state.set.events[r.event].key == c.event && r.observed == c.holiday;
    }
    EXPECT_TRUE(found) << c.group << " " << c.event;
  }
}

}  // namespace
}  // namespace kelm
