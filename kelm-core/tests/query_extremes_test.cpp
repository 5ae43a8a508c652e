// Absurd rule fields and ranges at the ends of the day numbers: every query
// stays defined (the sanitizer build checks), and keeps to its range.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "kelm/events/evaluate.hpp"
#include "kelm/events/query.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::g;

// The lowest and highest values a Jdn can hold. The ranges below put queries right at these ends,
// where stepping even a few days further would leave the type.
constexpr Jdn kMin = std::numeric_limits<Jdn>::min();
constexpr Jdn kMax = std::numeric_limits<Jdn>::max();

// Every entry sets fields far outside their sensible ranges (month 200, n of -128, offsets at the
// int limits, period 0, a feast that names nothing) or sits on a calendar edge. Loading still has
// to keep one event per entry, as the first test asserts.
const char* const kRules[] = {
    R"({"kind": "fixed", "calendar": "gregorian", "month": 200, "day": 0, "eve": true})",
    R"({"kind": "fixed", "calendar": "jalali", "month": 1, "day": 1, "eve": true})",
    R"({"kind": "nth_weekday", "calendar": "jalali", "month": 12, "weekday": "fri", "n": -128})",
    R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 0, "weekday": "fri", "n": 127})",
    R"({"kind": "weekday_before", "weekday": "sun", "n": 255, "days": 255, "eve": true,
        "before": {"calendar": "gregorian", "month": 1, "day": 1, "year_offset": 2147483647}})",
    R"({"kind": "weekday_before", "weekday": "sun", "n": 255, "days": 255, "eve": true,
        "before": {"calendar": "jalali", "month": 1, "day": 1, "year_offset": -2147483648}})",
    R"({"kind": "span", "calendar": "gregorian", "month": 12, "day": 31, "days": 255})",
    R"({"kind": "easter", "offset": 2147483647, "days": 255})",
    R"({"kind": "easter", "offset": -2147483648, "orthodox": true, "until": {"month": 200, "day": 255}})",
    R"({"kind": "easter", "offset": -400, "until": {"month": 0, "day": 0}})",
    R"({"kind": "relative", "offset": -2147483648, "days": 255, "eve": true,
        "anchor": {"calendar": "gregorian", "month": 2, "day": 29, "year_offset": 2147483647}})",
    R"({"kind": "relative", "offset": 2147483647, "days": 255,
        "anchor": {"calendar": "jalali", "month": 12, "day": 30}})",
    R"({"kind": "hebrew", "month": 200, "day": 255, "days": 255, "shift": "selichot"})",
    R"({"kind": "hebrew", "month": 12, "day": 30, "days": 255, "shift": "memorial", "adar_i": true})",
    R"({"kind": "rosh_chodesh", "month": 255})",
    R"({"kind": "rosh_chodesh"})",
    R"({"kind": "badi", "month": 0, "day": 0, "days": 0})",
    R"({"kind": "badi", "month": 20, "day": 255, "days": 255})",
    R"({"kind": "badi_twin", "day": 255})",
    R"({"kind": "badi_months", "day": 0})",
    R"({"kind": "cycle", "epoch": {"calendar": "gregorian", "year": 2147483647, "month": 1, "day": 1}, "period": 1})",
    R"({"kind": "cycle", "epoch": {"calendar": "jalali", "year": 1, "month": 1, "day": 1},
        "period": 0, "offset": -2147483648})",
    R"({"kind": "cycle", "epoch": {"calendar": "gregorian", "year": 2000, "month": 1, "day": 1},
        "period": 65535, "offset": -2147483648, "days": 255})",
    R"({"kind": "cycle", "epoch": {"calendar": "gregorian", "year": 2000, "month": 1, "day": 1},
        "period": 7, "offset": 2147483647, "days": 255})",
    R"({"kind": "chinese", "month": 12, "day": 255, "days": 255})",
    R"({"kind": "tibetan", "month": 12, "day": 30, "days": 255})",
    R"({"kind": "tibetan", "month": 1, "day": 1, "days": 255})",
    R"({"kind": "crescent", "day": 31, "from": {"month": 12, "day": 30}, "to": {"month": 1, "day": 1}})",
    R"({"kind": "crescent", "day": 1, "from": {"month": 1, "day": 1}, "to": {"month": 12, "day": 30},
        "offset": 2147483647, "days": 255, "eve": true})",
    R"({"kind": "japan_equinox", "season": "autumn", "offset": -2147483648, "days": 255})",
    R"({"kind": "catholic", "feast": "nothing"})",
    R"({"kind": "panchang", "festival": "vaikuntha_ekadashi"})",
};

// Builds one package from kRules. Entry N becomes event "eN", valid from the lowest Jalali year an
// int can name. All events go into the single group "iran" as days off, each with one of the three
// substitute rules.
std::string absurd_package() {
  std::string events, members;
  int i = 0;
  for (const char* rule : kRules) {
    // i is incremented here, so the choice below sees N + 1. Entry 0 gives 1 % 3 == 1 and so
    // next_free_weekday, entry 1 gives sunday_to_monday, entry 2 gives nearest_weekday, and the
    // pattern repeats.
    const std::string key = "e" + std::to_string(i++);
    if (!events.empty()) events += ",";
    events += R"({"key": ")" + key + R"(", "rule": )" + rule +
              R"(, "valid_from": {"calendar": "jalali", "year": -2147483648}})";
    if (!members.empty()) members += ",";
    members += R"({"event": ")" + key + R"(", "day_off": true, "substitute": ")" +
               (i % 3 == 0   ? "nearest_weekday"
                : i % 3 == 1 ? "next_free_weekday"
                             : "sunday_to_monday") +
               R"("})";
  }
  // Move overrides at the extremes: e1 moved into the Gregorian year at the int limit, e7 keyed to
  // a far negative Gregorian year, and e20 moved into a negative Jalali year.
  const std::string overrides = R"([
    {"event": "e1", "year": {"calendar": "jalali", "year": 3178}, "action": "move",
     "date": {"calendar": "gregorian", "year": 2147483647, "month": 1, "day": 1}},
    {"event": "e7", "year": {"calendar": "gregorian", "year": -5874898}, "action": "move",
     "date": {"calendar": "jalali", "year": 1403, "month": 1, "day": 1}},
    {"event": "e20", "year": {"calendar": "gregorian", "year": 2024}, "action": "move",
     "date": {"calendar": "jalali", "year": -61, "month": 1, "day": 1}}])";
  return testing::package(events, overrides, R"([{"key": "iran", "events": [)" + members + "]}]");
}

TEST(QueryExtremes, AbsurdRulesAndRangesStayDefinedAndInRange) {
  // plain is the same state with its tables cleared, so every range is queried both with and
  // without them.
  EventState grouped = testing::load(absurd_package());
  ASSERT_EQ(grouped.set.events.size(), std::size(kRules));
  EventState plain = grouped;
  plain.tables.reset();
  // The bounds from jalali_lower_bound and jalali_upper_bound are crossed by 400 days on each side
  // in the ranges below.
  const Jdn lower = jalali_lower_bound(), upper = jalali_upper_bound();
  // The last range is inverted, with from after to. No date can be both at least kMax and at most
  // kMin, so the checks below let it return nothing at all.
  const struct {
    Jdn from, to;
  } ranges[] = {
      {kMin, kMin},
      {kMin, kMin + 400},
      {kMax - 400, kMax},
      {kMax, kMax},
      {lower - 400, lower + 400},
      {upper - 400, upper + 400},
      {g(2024, 1, 1), g(2024, 12, 31)},
      {kMax, kMin},
  };
  for (const EventState* state : {&grouped, &plain}) {
    for (const auto& r : ranges) {
      // Both the evaluator alone and the full query with substitutes are checked, and each record
      // they return must lie inside [from, to].
      for (const auto& records :
           {evaluate_rules(*state, r.from, r.to), occurrences_in_range(*state, r.from, r.to)}) {
        for (const Occurrence& o : records) {
          ASSERT_GE(o.date, r.from);
          ASSERT_LE(o.date, r.to);
        }
      }
    }
  }
  // The ordinary year still has its ordinary dates.
  EXPECT_FALSE(occurrences_in_range(grouped, g(2024, 1, 1), g(2024, 12, 31)).empty());
}

// Up to kMaxQueryDays days a range gets its records; a longer one, up to the
// whole span of day numbers, gets none and at once.
TEST(QueryExtremes, RangesLongerThanTheBoundGiveNothing) {
  // A single fixed day, 4 July, as a day off with nearest_weekday in group "iran".
  EventState grouped = testing::load(testing::package(
      R"({"key": "d", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 7, "day": 4}})",
      "[]",
      R"([{"key": "iran", "events": [{"event": "d", "day_off": true,
          "substitute": "nearest_weekday"}]}])"));
  EventState plain = grouped;
  plain.tables.reset();
  const Jdn from = g(1801, 1, 1);
  // 1 January 1801 plus kMaxQueryDays - 1 lands on 31 December 2200, so the bound covers exactly
  // 400 Gregorian years.
  const auto last = static_cast<Jdn>(from + kMaxQueryDays - 1);  // 31 December 2200
  ASSERT_EQ(last, g(2200, 12, 31));
  for (const EventState* state : {&grouped, &plain}) {
    // Each of the 400 years gives one 4 July record. grouped adds 114 nearest_weekday substitutes,
    // while plain, without tables, adds none.
    EXPECT_EQ(occurrences_in_range(*state, from, last).size(),
              400u + (state == &grouped ? 114u : 0u));
    // One day past the bound at either end, or the whole Jdn span, gives an empty result.
    EXPECT_TRUE(occurrences_in_range(*state, from, last + 1).empty());
    EXPECT_TRUE(occurrences_in_range(*state, from - 1, last).empty());
    EXPECT_TRUE(occurrences_in_range(*state, kMin, kMax).empty());
  }
}

// A package with more sources than a substitute record can name: those past
// index 65535 give no substitute days instead of another source's.
TEST(QueryExtremes, SourcesPastTheRecordsIndexGiveNoSubstitutes) {
  std::string groups = "[";
  // 65537 empty groups, g0 to g65536, come before "far", so "far" sits at index 65537.
  for (int i = 0; i <= 65536; ++i) {
    groups += R"({"key": "g)" + std::to_string(i) + R"("},)";
  }
  groups += R"({"key": "far", "events": [{"event": "d", "day_off": true,
                 "substitute": "sunday_to_monday"}]}])";
  EventState state = testing::load(testing::package(
      R"({"key": "d", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 7, "day": 4}})",
      "[]", groups));
  // Only "far" is selected. include[0] is the flag for the package's only event, d.
  build_selection(state, {{"far"}, {}});
  ASSERT_TRUE(state.tables.has_value());
  EXPECT_EQ(state.tables->include[0], 1);
  // No substitute entry is built for the far source, rather than one that would name some other
  // source's index.
  EXPECT_TRUE(state.tables->substitutes.empty());
  // 4 July 2021 is a Sunday, so sunday_to_monday would give Monday 5 July. Only the holiday record
  // itself comes back.
  const auto records = occurrences_in_range(state, g(2021, 7, 1), g(2021, 7, 31));
  ASSERT_EQ(records.size(), 1u);  // Sunday 4 July 2021 itself, no Monday
  EXPECT_EQ(records[0].holiday, 1);
}

}  // namespace
}  // namespace kelm
