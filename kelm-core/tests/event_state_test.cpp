#include "kelm/events/event_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::load;
using testing::package;

constexpr std::string_view kEvents = R"(
  {"key": "a", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 1}},
  {"key": "b", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 2},
   "importance": 2},
  {"key": "c", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 3},
   "importance": 7},
  {"key": "a", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 4}},
  {"key": "d", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 5}})";

// a, b, c, a (a second event with the key "a"), d.
constexpr std::string_view kGroups = R"([
  {"key": "iran", "events": [{"event": "b", "level": 2}, {"event": "nothing"}]},
  {"key": "x", "events": [
    {"event": "a", "level": 2, "day_off": true, "substitute": "nearest_weekday"},
    {"event": "b", "level": 1, "day_off": []},
    {"event": "c", "day_off": false, "substitute": "next_free_weekday"},
    {"event": "d", "level": 255, "day_off": [1, 7]}]},
  {"key": "y", "events": [{"event": "a", "day_off": [2], "substitute": "sunday_to_monday"},
                          {"event": "c", "level": 9}]},
  {"key": "y", "events": [{"event": "b", "level": 3}]}
])";

SelectionTables select(const Selection& selection) {
  EventState state = load(package(kEvents, "[]", kGroups));
  build_selection(state, selection);
  EXPECT_TRUE(state.tables.has_value());
  return state.tables.value_or(SelectionTables{});
}

TEST(LoadEvents, TablesOnlyForPackagesWithGroups) {
  const EventState plain = load(package(kEvents));
  EXPECT_FALSE(plain.tables.has_value());
  EXPECT_EQ(plain.set.events.size(), 5u);
  EXPECT_EQ(plain.display.size(), 5u);
  EXPECT_EQ(plain.display[1].key, "b");

  // The default selection: the source "iran" and no picks.
  const EventState grouped = load(package(kEvents, "[]", kGroups));
  ASSERT_TRUE(grouped.tables.has_value());
  EXPECT_EQ(grouped.tables->include, (std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(grouped.tables->level, (std::vector<std::uint8_t>{255, 2, 255, 255, 255}));
  EXPECT_TRUE(grouped.tables->substitutes.empty());

  // No groups: no tables whatever the selection, picks included.
  EventState state = load(package(kEvents));
  build_selection(state, {{"x"}, {"a"}});
  EXPECT_FALSE(state.tables.has_value());
}

TEST(LoadEvents, FailsWhenEitherReadingFails) {
  EXPECT_FALSE(load_events(R"({"events": [{"rule": {"kind": "x"}}]})").has_value());
  const auto display =
      load_events(R"({"events": [{"key": "a", "rule": {"kind": "x"}, "category": 5}]})");
  ASSERT_FALSE(display.has_value());
  EXPECT_NE(display.error().find("line 1"), std::string::npos) << display.error();
  EXPECT_FALSE(load_events("").has_value());
}

TEST(BuildSelection, IncludesLevelsAndDaysOff) {
  const SelectionTables t = select({{"x", "y", "x"}, {}});
  // a: levels 2 (x) and none with importance 1 (y); b: 1 (x) and 3 (the
  // second "y" group, also applied); c: none with importance 7 and 9;
  // d: 255 stays "none given".
  EXPECT_EQ(t.include, (std::vector<std::uint8_t>{1, 1, 1, 0, 1}));
  EXPECT_EQ(t.level, (std::vector<std::uint8_t>{1, 1, 7, 255, 255}));
  EXPECT_EQ(t.day_off[0], (std::vector<DayOff>{true, std::vector<std::uint8_t>{2}}));
  EXPECT_EQ(t.day_off[1], (std::vector<DayOff>{std::vector<std::uint8_t>{}}));
  EXPECT_TRUE(t.day_off[2].empty());  // false appends nothing
  EXPECT_TRUE(t.day_off[3].empty());  // the second "a" is never reached
  EXPECT_EQ(t.day_off[4], (std::vector<DayOff>{std::vector<std::uint8_t>{1, 7}}));
  // In the order met, with the source's group index; a false day off still
  // carries its weekend rule.
  EXPECT_EQ(t.substitutes, (std::vector<SubstituteEntry>{
                               {0, 1, Substitute::NearestWeekday, true},
                               {2, 1, Substitute::NextFreeWeekday, false},
                               {0, 2, Substitute::SundayToMonday, std::vector<std::uint8_t>{2}},
                           }));
}

TEST(BuildSelection, Picks) {
  // A pick sets level 1 over a level-2 member; picks alone include only
  // themselves; a pick of a shared key reaches the first event only.
  const SelectionTables with_source = select({{"iran"}, {"b", "nothing"}});
  EXPECT_EQ(with_source.include, (std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(with_source.level[1], 1);

  const SelectionTables picks_only = select({{}, {"a", "d"}});
  EXPECT_EQ(picks_only.include, (std::vector<std::uint8_t>{1, 0, 0, 0, 1}));
  EXPECT_EQ(picks_only.level, (std::vector<std::uint8_t>{1, 255, 255, 255, 1}));
  EXPECT_TRUE(picks_only.substitutes.empty());

  // A selection naming no group and no event includes nothing.
  EXPECT_EQ(select({{"nowhere"}, {"nothing"}}).include, (std::vector<std::uint8_t>(5, 0)));
}

TEST(BuildSelection, ReplacesTheTablesWhole) {
  EventState state = load(package(kEvents, "[]", kGroups));
  build_selection(state, {{"x"}, {}});
  build_selection(state, default_selection());
  const EventState fresh = load(package(kEvents, "[]", kGroups));
  EXPECT_EQ(state.tables, fresh.tables);
}

}  // namespace
}  // namespace kelm
