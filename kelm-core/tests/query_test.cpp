#include "kelm/events/query.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kelm/events/evaluate.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::g;

constexpr std::string_view kPackage = R"({
  "events": [
    {"key": "new-years-day", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 1}},
    {"key": "canada-day", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 7, "day": 1}},
    {"key": "us-independence-day", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 7, "day": 4}},
    {"key": "christmas", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 12, "day": 25}},
    {"key": "st-stephens-day", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 12, "day": 26}},
    {"key": "festival-week", "rule": {"kind": "span", "calendar": "gregorian", "month": 10, "day": 1, "days": 8}},
    {"key": "quiet-day", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 4}},
    {"key": "minor", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 6}},
    {"key": "major", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 6}},
    {"key": "two-day", "rule": {"kind": "span", "calendar": "gregorian", "month": 3, "day": 5, "days": 2}}
  ],
  "overrides": [
    {"event": "us-independence-day", "year": {"calendar": "gregorian", "year": 2026}, "action": "unset_holiday"},
    {"event": "christmas", "year": {"calendar": "gregorian", "year": 2023}, "action": "move",
     "date": {"calendar": "gregorian", "year": 2023, "month": 12, "day": 24}}
  ],
  "groups": [
    {"key": "iran", "events": []},
    {"key": "united-states", "events": [
      {"event": "new-years-day", "day_off": true, "substitute": "nearest_weekday"},
      {"event": "us-independence-day", "day_off": true, "substitute": "nearest_weekday"},
      {"event": "christmas", "day_off": true, "substitute": "nearest_weekday"}]},
    {"key": "canada", "events": [
      {"event": "canada-day", "day_off": true, "substitute": "sunday_to_monday"}]},
    {"key": "united-kingdom", "events": [
      {"event": "new-years-day", "day_off": true, "substitute": "next_free_weekday"},
      {"event": "christmas", "day_off": true, "substitute": "next_free_weekday"},
      {"event": "st-stephens-day", "day_off": true, "substitute": "next_free_weekday"}]},
    {"key": "festivals", "events": [
      {"event": "festival-week", "day_off": [1, 7], "substitute": "nearest_weekday"},
      {"event": "quiet-day", "day_off": false, "substitute": "nearest_weekday"},
      {"event": "minor", "level": 2},
      {"event": "major", "level": 1},
      {"event": "two-day", "day_off": [1], "substitute": "sunday_to_monday"}]}
  ]
})";

EventState state_for(std::vector<std::string> groups) {
  EventState state = testing::load(std::string(kPackage));
  build_selection(state, {std::move(groups), {}});
  return state;
}

std::uint16_t group_index(const EventState& state, std::string_view key) {
  for (std::size_t i = 0; i < state.set.groups.size(); ++i) {
    if (state.set.groups[i].key == key) return static_cast<std::uint16_t>(i);
  }
  ADD_FAILURE() << key;
  return 0;
}

std::uint32_t event_index(const EventState& state, std::string_view key) {
  for (std::size_t i = 0; i < state.set.events.size(); ++i) {
    if (state.set.events[i].key == key) return static_cast<std::uint32_t>(i);
  }
  ADD_FAILURE() << key;
  return 0;
}

struct Expected {
  std::string_view group;
  std::string_view event;
  Jdn date;
  Jdn observed;
  std::uint8_t moved = 0;
};

std::vector<Occurrence> substitutes(const std::vector<Occurrence>& records) {
  std::vector<Occurrence> out;
  std::copy_if(records.begin(), records.end(), std::back_inserter(out),
               [](const Occurrence& r) { return r.substitute == 1; });
  return out;
}

TEST(OccurrencesInRange, WeekendSubstitutes) {
  const struct {
    std::vector<std::string> groups;
    Jdn from, to;
    std::vector<Expected> expected;
  } cases[] = {
      // Independence Day on a Saturday, a Sunday, a Monday and a Tuesday.
      {{"united-states"},
       g(2020, 6, 1),
       g(2020, 7, 31),
       {{"united-states", "us-independence-day", g(2020, 7, 3), g(2020, 7, 4)}}},
      {{"united-states"},
       g(2021, 6, 1),
       g(2021, 7, 31),
       {{"united-states", "us-independence-day", g(2021, 7, 5), g(2021, 7, 4)}}},
      {{"united-states"},
       g(2022, 6, 1),
       g(2023, 6, 30),
       {{"united-states", "christmas", g(2022, 12, 26), g(2022, 12, 25)},
        {"united-states", "new-years-day", g(2023, 1, 2), g(2023, 1, 1)}}},
      // 1 January 2022 on a Saturday: Friday 31 December 2021.
      {{"united-states"},
       g(2021, 12, 31),
       g(2021, 12, 31),
       {{"united-states", "new-years-day", g(2021, 12, 31), g(2022, 1, 1)}}},
      // Canada Day: Friday in 2022, Saturday in 2023 (no substitute),
      // Sunday in 2018.
      {{"canada"}, g(2022, 6, 1), g(2023, 7, 31), {}},
      {{"canada"},
       g(2018, 6, 1),
       g(2018, 7, 31),
       {{"canada", "canada-day", g(2018, 7, 2), g(2018, 7, 1)}}},
      // Christmas on Saturday 2021 takes Monday; Boxing Day on Sunday steps
      // over it to Tuesday.
      {{"united-kingdom"},
       g(2021, 12, 1),
       g(2022, 1, 5),
       {{"united-kingdom", "christmas", g(2021, 12, 27), g(2021, 12, 25)},
        {"united-kingdom", "st-stephens-day", g(2021, 12, 28), g(2021, 12, 26)},
        {"united-kingdom", "new-years-day", g(2022, 1, 3), g(2022, 1, 1)}}},
      // Christmas 2022 on a Sunday: Boxing Day holds Monday, so Tuesday.
      {{"united-kingdom"},
       g(2022, 12, 1),
       g(2022, 12, 31),
       {{"united-kingdom", "christmas", g(2022, 12, 27), g(2022, 12, 25)}}},
      // Both sources give Monday 2 January 2023: one record, from the source
      // that comes first in the package.
      {{"united-kingdom", "united-states"},
       g(2023, 1, 1),
       g(2023, 1, 10),
       {{"united-states", "new-years-day", g(2023, 1, 2), g(2023, 1, 1)}}},
      // A holiday on the Sunday before the range still gives its Monday.
      {{"united-states"},
       g(2021, 7, 5),
       g(2021, 7, 5),
       {{"united-states", "us-independence-day", g(2021, 7, 5), g(2021, 7, 4)}}},
      // And a holiday on the Saturday after the range its Friday.
      {{"united-states"},
       g(2020, 7, 3),
       g(2020, 7, 3),
       {{"united-states", "us-independence-day", g(2020, 7, 3), g(2020, 7, 4)}}},
      // Only the covered days of a span: day 1 (Sunday) and day 7
      // (Saturday), not day 8 (Sunday); a false day off gives none.
      {{"festivals"},
       g(2023, 1, 1),
       g(2023, 12, 31),
       {{"festivals", "two-day", g(2023, 3, 6), g(2023, 3, 5)},
        {"festivals", "festival-week", g(2023, 10, 2), g(2023, 10, 1)},
        {"festivals", "festival-week", g(2023, 10, 6), g(2023, 10, 7)}}},
      // An override that clears the holiday clears its substitute.
      {{"united-states"}, g(2026, 7, 1), g(2026, 7, 31), {}},
      // A moved holiday passes its moved flag and observed day on.
      {{"united-states"},
       g(2023, 12, 20),
       g(2023, 12, 31),
       {{"united-states", "christmas", g(2023, 12, 25), g(2023, 12, 24), 1}}},
  };
  for (const auto& c : cases) {
    const EventState state = state_for(c.groups);
    const auto records = occurrences_in_range(state, c.from, c.to);
    std::vector<Occurrence> expected;
    for (const Expected& e : c.expected) {
      Occurrence r;
      r.group = OptionalGroup::of(group_index(state, e.group));
      r.event = event_index(state, e.event);
      r.date = e.date;
      r.observed = e.observed;
      r.holiday = 1;
      r.moved = e.moved;
      r.substitute = 1;
      r.span_index = 0;
      r.level = 1;
      expected.push_back(r);
    }
    EXPECT_EQ(substitutes(records), expected) << c.groups[0] << " " << c.from;
    // Everything else is the evaluator's, within the range.
    std::vector<Occurrence> rest;
    std::copy_if(records.begin(), records.end(), std::back_inserter(rest),
                 [](const Occurrence& r) { return r.substitute == 0; });
    std::vector<Occurrence> evaluated = evaluate_rules(state, c.from, c.to);
    testing::sort_as_query(evaluated);
    EXPECT_EQ(rest, evaluated);
  }
}

// Many holidays on one Saturday, with a source giving each the next free
// weekday: they take the weekdays after it in turn, stepping over a weekday
// that is itself a holiday (Wednesday 8 January).
TEST(OccurrencesInRange, ManyHolidaysOnOneSaturdayTakeTheFollowingWeekdaysInTurn) {
  constexpr int kHolidays = 2000;
  std::string events =
      R"({"key": "wednesday", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 8}})";
  std::string members = R"({"event": "wednesday", "day_off": true})";
  for (int i = 0; i < kHolidays; ++i) {
    const std::string key = "s" + std::to_string(i);
    events += R"(, {"key": ")" + key +
              R"(", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 4}})";
    members +=
        R"(, {"event": ")" + key + R"(", "day_off": true, "substitute": "next_free_weekday"})";
  }
  const EventState state = testing::load(
      testing::package(events, "[]", R"([{"key": "iran", "events": [)" + members + "]}]"));
  const auto records = substitutes(occurrences_in_range(state, g(2025, 1, 1), g(2025, 12, 31)));
  // 2025 holds 258 weekdays after Saturday 4 January, one of them the
  // Wednesday.
  ASSERT_EQ(records.size(), 257u);
  Jdn expected = g(2025, 1, 6);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].event, i + 1);
    EXPECT_EQ(records[i].date, expected);
    EXPECT_EQ(records[i].observed, g(2025, 1, 4));
    do {
      ++expected;
    } while (expected == g(2025, 1, 8) || weekday_of(expected) == Weekday::Saturday ||
             weekday_of(expected) == Weekday::Sunday);
  }
}

TEST(OccurrencesInRange, FinalOrder) {
  const EventState state = state_for({"festivals"});
  const Jdn day = g(2023, 3, 6);
  const auto records = occurrences_in_range(state, day, day);
  const std::uint32_t major = event_index(state, "major");
  const std::uint32_t two_day = event_index(state, "two-day");
  const std::uint32_t minor = event_index(state, "minor");
  ASSERT_LT(minor, major);
  // Level 1 before level 2 whatever the index; then by index; a substitute
  // after the record it shares day, level and event with.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].event, major);
  EXPECT_EQ(records[1].event, two_day);
  EXPECT_EQ(records[1].substitute, 0);
  EXPECT_EQ(records[2].event, two_day);
  EXPECT_EQ(records[2].substitute, 1);
  EXPECT_EQ(records[3].event, minor);
  EXPECT_EQ(records[3].level, 2);
}

TEST(OccurrencesInRange, WithoutSubstitutesTheEvaluatorsRecordsSorted) {
  for (const std::string& text : {std::string(R"({"events": [
          {"key": "b", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 2}, "importance": 2},
          {"key": "a", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 2}, "holiday": true},
          {"key": "c", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 1}}]})"),
                                  std::string(kPackage)}) {
    const EventState state = testing::load(text);  // "iran": no weekend rules
    const Jdn from = g(2023, 1, 1), to = g(2024, 12, 31);
    auto expected = evaluate_rules(state, from, to);
    testing::sort_as_query(expected);
    const auto records = occurrences_in_range(state, from, to);
    EXPECT_EQ(records, expected);
    for (const Occurrence& r : records) {
      EXPECT_FALSE(r.group.has_value());
      EXPECT_EQ(r.substitute, 0);
    }
  }
}

}  // namespace
}  // namespace kelm
