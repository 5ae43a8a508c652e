/*
 * Exercises evaluate_rules end to end. Each test builds JSON text for events, overrides and
 * selection groups, loads it through the package and load helpers, evaluates it over an inclusive
 * range of day numbers, and checks the returned Occurrence records, often only their dates. The
 * builders event, evaluate and of_rule wrap a single rule as an event keyed "e". Tests cover each
 * rule kind, eve and span numbering, ranges that reach neighbouring years, valid-year limits, the
 * order and year matching of overrides, selection tables, and the order of the results.
 */
#include "kelm/events/evaluate.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kelm/calendars/crescent.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::days_from;
using testing::g;
using testing::load;
using testing::package;
using testing::persian;

// Builds one event object by plain concatenation, so rule and more must already be valid JSON
// fragments; a non-empty more adds members after the rule. For example, event("e", "{}", R"("eve":
// true)") gives {"key": "e", "rule": {}, "eve": true}.
std::string event(std::string_view key, std::string_view rule, std::string_view more = "") {
  std::string text = R"({"key": ")" + std::string(key) + R"(", "rule": )" + std::string(rule);
  if (!more.empty()) text += ", " + std::string(more);
  return text + "}";
}

// Loads the text and evaluates it over from..to, both ends included, as the one-day queries below
// show.
std::vector<Occurrence> evaluate(const std::string& text, Jdn from, Jdn to) {
  return evaluate_rules(load(text), from, to);
}

// The records of one event over a range.
std::vector<Occurrence> of_rule(std::string_view rule, Jdn from, Jdn to,
                                std::string_view more = "") {
  // Packages only this one event, keyed "e", so every record returned comes from the given rule.
  return evaluate(package(event("e", rule, more)), from, to);
}

// Range ends are whole Gregorian years, first and last day included.
Jdn year_start(std::int32_t y) {
  return g(y, 1, 1);
}
Jdn year_end(std::int32_t y) {
  return g(y, 12, 31);
}

// Each case evaluates one rule over the Gregorian years first_year..last_year and compares the
// dates in returned order. An empty expectation means no records rather than an error, which
// covers an unknown kind, an impossible month or day, a zero-day span and n = 0.
TEST(EvaluateRules, DatesOfTheCalendarKinds) {
  const struct {
    std::string_view rule;
    std::int32_t first_year, last_year;
    std::vector<Jdn> expected;
  } cases[] = {
      // Days a year may lack come only in the years that have them.
      {R"({"kind": "fixed", "calendar": "jalali", "month": 12, "day": 30})",
       2020,
       2029,
       {g(2021, 3, 20), g(2025, 3, 20)}},
      {R"({"kind": "fixed", "calendar": "gregorian", "month": 2, "day": 29})",
       2020,
       2029,
       {g(2020, 2, 29), g(2024, 2, 29), g(2028, 2, 29)}},
      {R"({"kind": "fixed", "calendar": "gregorian", "month": 2, "day": 30})", 2020, 2029, {}},
      {R"({"kind": "fixed", "calendar": "jalali", "month": 13, "day": 1})", 2020, 2029, {}},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 1, "weekday": "mon", "n": 3})",
       2024,
       2024,
       {g(2024, 1, 15)}},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 5, "weekday": "mon", "n": -1})",
       2024,
       2024,
       {g(2024, 5, 27)}},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 2, "weekday": "mon", "n": 5})",
       2024,
       2024,
       {}},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 4, "weekday": "mon", "n": 5})",
       2024,
       2024,
       {g(2024, 4, 29)}},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 4, "weekday": "mon", "n": -5})",
       2024,
       2024,
       {g(2024, 4, 1)}},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 1, "weekday": "mon", "n": 0})",
       2024,
       2024,
       {}},
      // The last Friday of Esfand 1402 (29 days).
      {R"({"kind": "nth_weekday", "calendar": "jalali", "month": 12, "weekday": "fri", "n": -1})",
       2024,
       2024,
       {g(2024, 3, 15)}},
      // The last Wednesday before 1 Farvardin; when that is a Wednesday
      // (1403), a week earlier.
      {R"({"kind": "weekday_before", "weekday": "wed",
           "before": {"calendar": "jalali", "month": 1, "day": 1, "year_offset": 1}})",
       2023,
       2024,
       {g(2023, 3, 15), g(2024, 3, 13)}},
      {R"({"kind": "weekday_before", "weekday": "sun", "n": 4,
           "before": {"calendar": "gregorian", "month": 12, "day": 25}})",
       2024,
       2024,
       {g(2024, 12, 1)}},
      {R"({"kind": "span", "calendar": "jalali", "month": 1, "day": 1, "days": 0})",
       2024,
       2024,
       {}},
      {R"({"kind": "easter", "offset": 0, "until": {"month": 4, "day": 10}})", 2024, 2024,
       days_from(g(2024, 3, 31), 11)},
      {R"({"kind": "easter", "offset": 0, "until": {"month": 3, "day": 30}})", 2024, 2024, {}},
      {R"({"kind": "easter", "offset": 0, "orthodox": true})", 2024, 2024, {g(2024, 5, 5)}},
      {R"({"kind": "easter", "offset": -2, "days": 2})",
       2024,
       2024,
       {g(2024, 3, 29), g(2024, 3, 30)}},
      {R"({"kind": "relative", "offset": -2,
           "anchor": {"calendar": "gregorian", "month": 3, "day": 1}})",
       2024,
       2024,
       {g(2024, 2, 28)}},
      {R"({"kind": "japan_equinox", "season": "spring", "offset": -3, "days": 7})", 2024, 2024,
       days_from(g(2024, 3, 17), 7)},
      {R"({"kind": "catholic", "feast": "st_joseph"})", 2035, 2035, {g(2035, 3, 17)}},
      {R"({"kind": "panchang", "festival": "vaikuntha_ekadashi"})",
       2024,
       2025,
       {g(2025, 1, 10), g(2025, 12, 30)}},
      {R"({"kind": "badi_twin", "day": 1})", 2024, 2024, {g(2024, 11, 2)}},
      {R"({"kind": "unknown_kind"})", 2024, 2024, {}},
  };
  // days_from(start, n) lists n consecutive days, so Easter 2024 (31 March) until 10 April gives
  // 11 days, while an until of 30 March, before Easter, gives none.
  for (const auto& c : cases) {
    EXPECT_EQ(testing::dates_of(of_rule(c.rule, year_start(c.first_year), year_end(c.last_year))),
              c.expected)
        << c.rule;
  }
}

// With eve set, date is the day before observed, as in 1403/2/4 shown for 1403/2/5. A plain fixed
// rule has span index 0, while a span of one or more days numbers its days from 1.
TEST(EvaluateRules, EveAndSpanNumbering) {
  const struct {
    std::string_view rule;
    Jdn from;
    std::vector<Occurrence> expected;  // event, date, observed, span index
  } cases[] = {
      {R"({"kind": "fixed", "calendar": "jalali", "month": 2, "day": 5, "eve": true})",
       g(2024, 1, 1),
       {{{}, 0, persian(1403, 2, 4), persian(1403, 2, 5), 0, 0, 0, 0, 1}}},
      // A one-day span is day 1 of its span.
      {R"({"kind": "span", "calendar": "jalali", "month": 1, "day": 1, "days": 1})",
       g(2024, 1, 1),
       {{{}, 0, g(2024, 3, 20), g(2024, 3, 20), 0, 0, 0, 1, 1}}},
      {R"({"kind": "relative", "offset": -2, "days": 2, "eve": true,
           "anchor": {"calendar": "gregorian", "month": 3, "day": 21}})",
       g(2024, 1, 1),
       {{{}, 0, g(2024, 3, 18), g(2024, 3, 19), 0, 0, 0, 1, 1},
        {{}, 0, g(2024, 3, 19), g(2024, 3, 20), 0, 0, 0, 2, 1}}},
      // Our choice: `eve` shows every day of a weekday_before span a day early.
      {R"({"kind": "weekday_before", "weekday": "sun", "days": 2, "eve": true,
           "before": {"calendar": "gregorian", "month": 12, "day": 25}})",
       g(2024, 1, 1),
       {{{}, 0, g(2024, 12, 21), g(2024, 12, 22), 0, 0, 0, 1, 1},
        {{}, 0, g(2024, 12, 22), g(2024, 12, 23), 0, 0, 0, 2, 1}}},
  };
  // Each case runs from its own from day to the end of 2024.
  for (const auto& c : cases) {
    EXPECT_EQ(of_rule(c.rule, c.from, year_end(2024)), c.expected) << c.rule;
  }
  // The shown day decides the range: a query of the observed day alone misses
  // an eve occurrence.
  constexpr std::string_view eve =
      R"({"kind": "fixed", "calendar": "jalali", "month": 2, "day": 5, "eve": true})";
  // The range is matched against date, the shown day, not observed: querying 1403/2/5 alone finds
  // nothing, while 1403/2/4 finds the single record.
  EXPECT_TRUE(of_rule(eve, persian(1403, 2, 5), persian(1403, 2, 5)).empty());
  EXPECT_EQ(of_rule(eve, persian(1403, 2, 4), persian(1403, 2, 4)).size(), 1u);
}

TEST(EvaluateRules, CrescentDaysFromTheirLunarDay) {
  // Over all of 2024 the Jalali window yields one crescent start, and with days 2 it gives two
  // records.
  const auto records = of_rule(
      R"({"kind": "crescent", "day": 1, "from": {"month": 1, "day": 1},
          "to": {"month": 12, "day": 29}, "days": 2, "eve": true})",
      year_start(2024), year_end(2024));
  ASSERT_EQ(records.size(), 2u);
  // The first observed day must be lunar day 1 in the crescent table, the second the next day, and
  // eve shows each a day earlier.
  EXPECT_EQ(lunar_day_of(records[0].observed), 1);
  EXPECT_EQ(records[1].observed, records[0].observed + 1);
  for (const Occurrence& r : records)
    EXPECT_EQ(r.date, r.observed - 1);
  EXPECT_EQ(records[0].span_index, 1);
}

// A one-day query still finds records anchored in another year. Easter 2024 is 31 March, and 275
// days to 31 December plus 25 more gives 25 January 2025 for offset 300. The Wednesday is found
// through Jalali year 1402 via year_offset 1.
TEST(EvaluateRules, QueryOfOneDayReachesTheNeighbouringYears) {
  // Easter 2024 + 300 days and the Wednesday before 1 Farvardin 1403, which
  // evaluation year 1402 yields.
  const Jdn day = g(2025, 1, 25);
  EXPECT_EQ(testing::dates_of(of_rule(R"({"kind": "easter", "offset": 300})", day, day)),
            std::vector<Jdn>{day});
  const Jdn wednesday = g(2024, 3, 13);
  EXPECT_EQ(testing::dates_of(of_rule(R"({"kind": "weekday_before", "weekday": "wed",
           "before": {"calendar": "jalali", "month": 1, "day": 1, "year_offset": 1}})",
                                      wednesday, wednesday)),
            std::vector<Jdn>{wednesday});
  // A reversed range, with to before from, yields nothing.
  EXPECT_TRUE(of_rule(R"({"kind": "easter", "offset": 0})", day, day - 1).empty());
}

// valid_from is given in Jalali years and valid_to in Gregorian years, and both are tested on the
// observed day. The eve shown on 20 March 2021 counts, because its observed day is 1 Farvardin
// 1400. The 2019 and 2020 records fall before 1400, and the one observed in 2023 lies past 2022.
TEST(EvaluateRules, ValidYearsTestTheObservedDay) {
  constexpr std::string_view nowruz_eve =
      R"({"kind": "fixed", "calendar": "jalali", "month": 1, "day": 1, "eve": true})";
  const auto records = of_rule(nowruz_eve, year_start(2019), year_end(2023),
                               R"("valid_from": {"calendar": "jalali", "year": 1400},
                                  "valid_to": {"calendar": "gregorian", "year": 2022})");
  // 1 Farvardin 1400 is shown on 20 March 2021, the last day of 1399.
  EXPECT_EQ(testing::dates_of(records), (std::vector<Jdn>{g(2021, 3, 20), g(2022, 3, 20)}));
}

TEST(EvaluateRules, OverridesInDocumentOrder) {
  const std::string fixed = R"({"kind": "fixed", "calendar": "gregorian", "month": 5, "day": 4})";
  // Builds a move override for event "e", keyed by a year in the named calendar, with the target
  // date as a date object.
  auto move = [](std::string_view calendar, int year, std::string_view date) {
    return R"({"event": "e", "year": {"calendar": ")" + std::string(calendar) + R"(", "year": )" +
           std::to_string(year) + R"(}, "action": "move", "date": )" + std::string(date) + "}";
  };
  const std::string to_may_8 =
      move("gregorian", 2020, R"({"calendar": "gregorian", "year": 2020, "month": 5, "day": 8})");
  const std::string to_june_1 =
      move("gregorian", 2020, R"({"calendar": "gregorian", "year": 2020, "month": 6, "day": 1})");
  const std::string to_2021 =
      move("gregorian", 2020, R"({"calendar": "gregorian", "year": 2021, "month": 1, "day": 10})");
  // February 30 is an invalid date, and no_date has no date at all; as the fourth case shows,
  // neither moves anything.
  const std::string refused =
      move("gregorian", 2020, R"({"calendar": "gregorian", "year": 2020, "month": 2, "day": 30})");
  const std::string no_date =
      R"({"event": "e", "year": {"calendar": "gregorian", "year": 2020}, "action": "move"})";
  // The override is keyed to Gregorian 2019 but moves to 1 January 2020, so the 2019 record lands
  // in 2020.
  const std::string other_year =
      move("gregorian", 2019, R"({"calendar": "gregorian", "year": 2020, "month": 1, "day": 1})");

  const struct {
    std::string overrides;
    std::vector<Jdn> expected;  // the occurrences of 2019..2021
    std::optional<Jdn> moved;   // the one an override moved
  } cases[] = {
      {"[" + to_may_8 + "]", {g(2019, 5, 4), g(2020, 5, 8), g(2021, 5, 4)}, g(2020, 5, 8)},
      // The second move finds the records the first left in 2020.
      {"[" + to_may_8 + "," + to_june_1 + "]",
       {g(2019, 5, 4), g(2020, 6, 1), g(2021, 5, 4)},
       g(2020, 6, 1)},
      // Taken into 2021 by the first move, they no longer match the second.
      {"[" + to_2021 + "," + to_june_1 + "]",
       {g(2019, 5, 4), g(2021, 1, 10), g(2021, 5, 4)},
       g(2021, 1, 10)},
      {"[" + refused + "," + no_date + "]",
       {g(2019, 5, 4), g(2020, 5, 4), g(2021, 5, 4)},
       std::nullopt},
      // The override's year picks the records, wherever the date lies.
      {"[" + other_year + "]", {g(2020, 1, 1), g(2020, 5, 4), g(2021, 5, 4)}, g(2020, 1, 1)},
  };
  for (const auto& c : cases) {
    const auto records =
        evaluate(package(event("e", fixed), c.overrides), year_start(2019), year_end(2021));
    EXPECT_EQ(testing::dates_of(records), c.expected) << c.overrides;
    for (const Occurrence& r : records) {
      // moved is 1 only on the record at c.moved. A nullopt never equals a date, so in that case
      // every record has moved 0.
      EXPECT_EQ(r.moved, r.date == c.moved ? 1 : 0) << c.overrides;
    }
  }
}

// Thousands of events, each reached by its own overrides (and a second event
// bearing one of their keys by the same ones), written interleaved and the
// second round in reverse: each event gets exactly its own, in document order.
TEST(EvaluateRules, ManyEventsWithManyOverrides) {
  constexpr int kEvents = 3000;
  // The congruences i mod 12 and i mod 27 never give month 2 with day 27, so even the +2 move
  // reaches at most 28 February and stays valid.
  const auto day = [](int i) { return g(2025, i % 12 + 1, i % 27 + 1); };
  const auto date = [](int i, int shift) {
    return R"({"calendar": "gregorian", "year": 2025, "month": )" + std::to_string(i % 12 + 1) +
           R"(, "day": )" + std::to_string(i % 27 + 1 + shift) + "}";
  };
  const auto in_2025 = [](int i) {
    return R"({"event": "e)" + std::to_string(i) +
           R"(", "year": {"calendar": "gregorian", "year": 2025}, )";
  };
  std::string events, overrides;
  for (int i = 0; i < kEvents; ++i) {
    events +=
        event("e" + std::to_string(i), R"({"kind": "fixed", "calendar": "gregorian", "month": )" +
                                           std::to_string(i % 12 + 1) + R"(, "day": )" +
                                           std::to_string(i % 27 + 1) + "}") +
        ",";
    // In the first round, every event gets a move to its day plus one, written in ascending key
    // order.
    overrides += in_2025(i) + R"("action": "move", "date": )" + date(i, 1) + "},";
  }
  // A second event bearing the key "e7", with a different rule. Its date still comes out from e7's
  // overrides, day(7) plus one, not from its own 20 August.
  events += event("e7", R"({"kind": "fixed", "calendar": "gregorian", "month": 8, "day": 20})");
  // An override for a key that no event has; it must change nothing.
  overrides += R"({"event": "nobody", "year": {"calendar": "gregorian", "year": 2025},
                   "action": "cancel"})";
  // The second round runs in descending order. Even keys get a second move, to day plus two, and
  // keys divisible by 3 get set_holiday.
  for (int i = kEvents - 1; i >= 0; --i) {
    if (i % 2 == 0)
      overrides += "," + in_2025(i) + R"("action": "move", "date": )" + date(i, 2) + "}";
    if (i % 3 == 0) overrides += "," + in_2025(i) + R"("action": "set_holiday"})";
  }
  const auto records =
      evaluate(package(events, "[" + overrides + "]"), g(2025, 1, 1), g(2025, 12, 31));
  // There is one record per event, in event order, so the record index equals the event index.
  ASSERT_EQ(records.size(), kEvents + 1u);
  for (int i = 0; i <= kEvents; ++i) {
    const Occurrence& r = records[static_cast<std::size_t>(i)];
    const int key = i < kEvents ? i : 7;  // the last event bears the key "e7"
    ASSERT_EQ(r.event, static_cast<std::uint32_t>(i));
    // The first move gives the next day, an even key's second the day after.
    EXPECT_EQ(r.date, day(key) + (key % 2 == 0 ? 2 : 1)) << i;
    EXPECT_EQ(r.moved, 1) << i;
    EXPECT_EQ(r.holiday, key % 3 == 0 ? 1 : 0) << i;
  }
}

// A move takes the whole four-day span to the new start, keeping span indices 1..4 and setting
// moved on each day. For an eve rule the move targets the observed day, and the shown date stays
// one day before it.
TEST(EvaluateRules, MovesASpanWholeAndKeepsItsEve) {
  const std::string overrides = R"([{"event": "e", "year": {"calendar": "gregorian", "year": 2024},
      "action": "move", "date": {"calendar": "gregorian", "year": 2024, "month": 6, "day": 10}}])";
  const auto span = evaluate(
      package(
          event("e",
                R"({"kind": "span", "calendar": "gregorian", "month": 3, "day": 1, "days": 4})"),
          overrides),
      year_start(2024), year_end(2024));
  ASSERT_EQ(span.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(span[i].observed, g(2024, 6, 10) + static_cast<Jdn>(i));
    EXPECT_EQ(span[i].date, span[i].observed);
    EXPECT_EQ(span[i].span_index, i + 1);
    EXPECT_EQ(span[i].moved, 1);
  }
  const auto eve = evaluate(
      package(
          event("e",
                R"({"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 1, "eve": true})"),
          overrides),
      year_start(2024), year_end(2024));
  ASSERT_EQ(eve.size(), 1u);
  EXPECT_EQ(eve[0].observed, g(2024, 6, 10));
  EXPECT_EQ(eve[0].date, g(2024, 6, 9));
}

TEST(EvaluateRules, OverridesByYearOfTheirOwnCalendar) {
  const std::string rule = R"({"kind": "fixed", "calendar": "gregorian", "month": 6, "day": 1})";
  // Builds two events both keyed "e", the second with importance 2, and one override keyed by
  // Jalali year 1402. That year runs from March 2023 to March 2024, so of the 1 June dates only
  // 2023's falls in it. Results list the first event's years, then the second's.
  auto with = [&](std::string_view action, std::string_view more = "") {
    return package(event("e", rule, more) + "," + event("e", rule, R"("importance": 2)"),
                   R"([{"event": "e", "year": {"calendar": "jalali", "year": 1402}, "action": ")" +
                       std::string(action) + R"("}])");
  };
  // Cancel: only 1 June 2023 lies in Persian 1402; both events named "e"
  // lose it.
  EXPECT_EQ(testing::dates_of(evaluate(with("cancel"), year_start(2022), year_end(2024))),
            (std::vector<Jdn>{g(2022, 6, 1), g(2024, 6, 1), g(2022, 6, 1), g(2024, 6, 1)}));
  // set_holiday gives level 1 whatever the importance.
  for (const Occurrence& r : evaluate(with("set_holiday"), year_start(2023), year_end(2023))) {
    EXPECT_EQ(r.holiday, 1);
    EXPECT_EQ(r.level, 1);
  }
  // unset_holiday gives the base level back.
  const auto unset =
      evaluate(with("unset_holiday", R"("holiday": true)"), year_start(2022), year_end(2023));
  // Records are in order: first event 2022, first 2023, second 2022, second 2023. With holiday
  // true on both events, 2022 keeps it, while 2023 loses it. Its level then follows importance: 1
  // for the first event, 2 for the second.
  ASSERT_EQ(unset.size(), 4u);
  EXPECT_EQ(unset[0].holiday, 1);  // 2022, the event's own flag
  EXPECT_EQ(unset[1].holiday, 0);
  EXPECT_EQ(unset[1].level, 1);
  EXPECT_EQ(unset[3].level, 2);
}

TEST(EvaluateRules, SelectionTablesDecideInclusionLevelAndDaysOff) {
  // The selection group "iran" lists only "span", with day_off [1]. "left-out" is therefore absent
  // despite its set_holiday override, and the three records are span days 1..3 of event 0. day_off
  // lists span day numbers: day 1 gets holiday and level 1, while days 2 and 3 keep level 2 from
  // importance and no holiday, whatever the event's holiday flag says.
  const std::string events =
      event("span", R"({"kind": "span", "calendar": "gregorian", "month": 3, "day": 1, "days": 3})",
            R"("importance": 2, "holiday": true)") +
      "," +
      event("left-out", R"({"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 2})");
  const std::string overrides =
      R"([{"event": "left-out", "year": {"calendar": "gregorian", "year": 2024}, "action": "set_holiday"}])";
  const std::string groups = R"([{"key": "iran", "events": [{"event": "span", "day_off": [1]}]}])";
  const auto records =
      evaluate(package(events, overrides, groups), year_start(2024), year_end(2024));
  ASSERT_EQ(records.size(), 3u);
  // Only day 1 is off (level 1); the event's own holiday flag is not used.
  EXPECT_EQ(records[0].holiday, 1);
  EXPECT_EQ(records[0].level, 1);
  for (int i : {1, 2}) {
    EXPECT_EQ(records[i].holiday, 0);
    EXPECT_EQ(records[i].level, 2);
  }
  EXPECT_EQ(records[0].event, 0u);  // "left-out" gives nothing, override or not
}

// Results are grouped by event in document order, then by date, not sorted by date overall. The
// range reaches exactly the edge days of 2023 and 2025, and a reversed range gives nothing.
TEST(EvaluateRules, OrderIsEventThenYear) {
  const std::string events =
      event("b", R"({"kind": "fixed", "calendar": "gregorian", "month": 12, "day": 31})") + "," +
      event("a", R"({"kind": "fixed", "calendar": "gregorian", "month": 1, "day": 1})");
  const auto records = evaluate(package(events), g(2023, 12, 31), g(2025, 1, 1));
  EXPECT_EQ(testing::dates_of(records),
            (std::vector<Jdn>{g(2023, 12, 31), g(2024, 12, 31), g(2024, 1, 1), g(2025, 1, 1)}));
  EXPECT_TRUE(evaluate(package(events), g(2024, 1, 2), g(2024, 1, 1)).empty());
}

}  // namespace
}  // namespace kelm
