// Properties of the occurrence query over random packages: a range asked in
// two parts gives the same records as asked whole; nothing lies outside the
// range; the order is date, level, event, substitute.
//
// The query looks seven days beyond its range, and evaluates the loop years
// next to the range only. So the random packages keep every date within a
// year of the year that yields it, move overrides within their own year, and
// give "next_free_weekday" only to a source with at most two one-day yearly
// days off, whose substitutes then lie at most seven days after their
// holidays. Beyond these bounds a split query can legitimately differ: a
// substitute further from its holiday, or a date further from its year, is
// seen only by the ranges that reach its source.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kelm/events/query.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::g;

// Wraps a seeded mt19937, so a given seed always yields the same sequence of draws. between
// includes both of its ends.
class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  // between(1, 100) is at most percent in exactly percent of the hundred outcomes. For example,
  // chance(30) holds for draws 1 to 30.
  bool chance(int percent) { return between(1, 100) <= percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937 engine_;
};

// num, str and flag render values as JSON text. str only adds quotes and escapes nothing, so the
// text passed to it must hold no quote or backslash.
std::string num(int value) {
  return std::to_string(value);
}
std::string str(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}
std::string flag(bool value) {
  return value ? "true" : "false";
}

struct Generated {
  std::string json;
  // Read only for rules marked one_day_yearly. Move overrides on such a rule are keyed and dated
  // in this calendar.
  std::string calendar;  // the loop calendar, for moves
  // Only the fixed and nth_weekday cases set this. Each gives one day a year within its own
  // calendar year.
  bool one_day_yearly;   // one day a year: may take "next_free_weekday"
};

// Draws 0 to 17. Cases 0 and 1 both give fixed, and 17 falls to the default panchang, so fixed
// comes up twice as often as any other kind. Kinds tied to no loop calendar return "gregorian",
// but that value is never read since they are not one_day_yearly.
Generated random_rule(Random& rnd) {
  const std::string cal = rnd.chance(50) ? "jalali" : "gregorian";
  const std::string weekday = str(std::vector<std::string_view>{"sat", "sun", "mon", "tue", "wed",
                                                                "thu", "fri"}[rnd.between(0, 6)]);
  // common holds the calendar and month shared by fixed, nth_weekday, span and the anchors of
  // weekday_before and relative.
  const std::string common =
      R"("calendar": )" + str(cal) + R"(, "month": )" + num(rnd.between(1, 12));
  switch (rnd.between(0, 17)) {
    case 0:
    case 1:
      return {R"({"kind": "fixed", )" + common + R"(, "day": )" + num(rnd.between(1, 31)) +
                  R"(, "eve": )" + flag(rnd.chance(30)) + "}",
              cal, true};
    case 2:
      return {R"({"kind": "nth_weekday", )" + common + R"(, "weekday": )" + weekday + R"(, "n": )" +
                  num(rnd.pick(std::vector<int>{-2, -1, 1, 2, 3, 4, 5})) + "}",
              cal, true};
    // Several days and a year_offset of 0 or 1 can carry the dates into the next year, so the rule
    // is not one_day_yearly.
    case 3:
      return {R"({"kind": "weekday_before", "weekday": )" + weekday + R"(, "n": )" +
                  num(rnd.between(1, 4)) + R"(, "days": )" + num(rnd.between(1, 3)) +
                  R"(, "eve": )" + flag(rnd.chance(30)) + R"(, "before": {)" + common +
                  R"(, "day": )" + num(rnd.between(1, 29)) + R"(, "year_offset": )" +
                  num(rnd.between(0, 1)) + "}}",
              cal, false};
    case 4:
      // days runs from 0 to 10. A span of several days is not one day a year, so it takes neither
      // moves nor next_free_weekday.
      return {R"({"kind": "span", )" + common + R"(, "day": )" + num(rnd.between(1, 31)) +
                  R"(, "days": )" + num(rnd.between(0, 10)) + "}",
              cal, false};
    // In 40 percent of draws an until is added, with a month from 3 to 6.
    case 5: {
      std::string until;
      if (rnd.chance(40)) {
        until = R"(, "until": {"month": )" + num(rnd.between(3, 6)) + R"(, "day": )" +
                num(rnd.between(1, 30)) + "}";
      }
      return {R"({"kind": "easter", "offset": )" + num(rnd.between(-60, 60)) + R"(, "orthodox": )" +
                  flag(rnd.chance(30)) + R"(, "days": )" + num(rnd.between(1, 3)) + until + "}",
              "gregorian", false};
    }
    case 6:
      // An offset of -100 to 100 from an anchor within the year keeps each date within a year of
      // the year that yields it.
      return {R"({"kind": "relative", "offset": )" + num(rnd.between(-100, 100)) + R"(, "days": )" +
                  num(rnd.between(1, 3)) + R"(, "eve": )" + flag(rnd.chance(30)) +
                  R"(, "anchor": {)" + common + R"(, "day": )" + num(rnd.between(1, 30)) + "}}",
              cal, false};
    case 7: {
      // Half the time no shift is given. Otherwise one of seven names is used, "other" included.
      const std::string shift =
          rnd.chance(50)
              ? ""
              : R"(, "shift": )" + str(std::vector<std::string_view>{
                                       "shoah", "independence", "memorial", "sabbath_postponed",
                                       "thursday_before", "selichot", "other"}[rnd.between(0, 6)]);
      return {R"({"kind": "hebrew", "month": )" + num(rnd.between(1, 13)) + R"(, "day": )" +
                  num(rnd.between(1, 30)) + R"(, "days": )" + num(rnd.between(1, 8)) + shift +
                  R"(, "adar_i": )" + flag(rnd.chance(15)) + "}",
              "gregorian", false};
    }
    case 8:
      return {R"({"kind": "rosh_chodesh", "first_day_only": )" + flag(rnd.chance(50)) +
                  (rnd.chance(50) ? "" : R"(, "month": )" + num(rnd.between(1, 13))) + "}",
              "gregorian", false};
    case 9:
      // badi months are drawn from 0 to 19 and days from 1 to 19.
      return {R"({"kind": "badi", "month": )" + num(rnd.between(0, 19)) + R"(, "day": )" +
                  num(rnd.between(1, 19)) + R"(, "days": )" + num(rnd.between(1, 3)) + "}",
              "gregorian", false};
    case 10:
      return {rnd.chance(50) ? R"({"kind": "badi_twin", "day": )" + num(rnd.between(1, 2)) + "}"
                             : R"({"kind": "badi_months"})",
              "gregorian", false};
    case 11:
      // Epochs fall on 18 July of 2019 to 2022, with a period of a week, a month or a year,
      // shifted by up to 10 days either way.
      return {R"({"kind": "cycle", "epoch": {"calendar": "gregorian", "year": )" +
                  num(rnd.between(2019, 2022)) + R"(, "month": 7, "day": 18}, "period": )" +
                  num(rnd.pick(std::vector<int>{7, 30, 365})) + R"(, "offset": )" +
                  num(rnd.between(-10, 10)) + R"(, "days": )" + num(rnd.between(1, 3)) + "}",
              "gregorian", false};
    case 12:
      return {R"({"kind": "chinese", "month": )" + num(rnd.between(1, 12)) + R"(, "day": )" +
                  num(rnd.between(1, 30)) + R"(, "days": )" + num(rnd.between(1, 3)) + "}",
              "gregorian", false};
    case 13:
      return {R"({"kind": "tibetan", "month": )" + num(rnd.between(1, 12)) + R"(, "day": )" +
                  num(rnd.between(1, 30)) + R"(, "days": )" + num(rnd.between(1, 3)) + "}",
              "gregorian", false};
    case 14: {
      // The to month is drawn from from to 12, so the window never runs backwards.
      const int from = rnd.between(1, 11);
      return {R"({"kind": "crescent", "day": )" + num(rnd.between(1, 30)) +
                  R"(, "from": {"month": )" + num(from) + R"(, "day": 1}, "to": {"month": )" +
                  num(rnd.between(from, 12)) + R"(, "day": 29}, "offset": )" +
                  num(rnd.between(-5, 5)) + R"(, "days": )" + num(rnd.between(1, 2)) +
                  R"(, "eve": )" + flag(rnd.chance(30)) + "}",
              "gregorian", false};
    }
    case 15:
      return {R"({"kind": "japan_equinox", "season": )" +
                  str(rnd.chance(50) ? "spring" : "autumn") + R"(, "offset": )" +
                  num(rnd.between(-3, 3)) + R"(, "days": )" + num(rnd.between(1, 3)) + "}",
              "gregorian", false};
    case 16:
      return {R"({"kind": "catholic", "feast": )" +
                  str(std::vector<std::string_view>{"annunciation", "st_joseph",
                                                    "immaculate_conception",
                                                    "holy_family"}[rnd.between(0, 3)]) +
                  "}",
              "gregorian", false};
    default:
      return {R"({"kind": "panchang", "festival": )" +
                  str(std::vector<std::string_view>{"diwali", "holi", "vaikuntha_ekadashi",
                                                    "navaratri", "lohri"}[rnd.between(0, 4)]) +
                  "}",
              "gregorian", false};
  }
}

std::string random_day_off(Random& rnd) {
  // day_off is true, false, or a list of covered day numbers, the empty list included.
  return rnd.pick(std::vector<std::string>{"true", "false", "[1]", "[1, 2]", "[]", "[2, 3]"});
}

// Appends e0 to e(n-1) to keys. The caller picks single events from that list.
std::string random_package(Random& rnd, std::vector<std::string>& keys) {
  const int n = rnd.between(4, 16);
  std::vector<Generated> rules;
  std::string events;
  for (int i = 0; i < n; ++i) {
    rules.push_back(random_rule(rnd));
    keys.push_back("e" + num(i));
    if (i > 0) events += ",";
    // importance is 1 or 2, and holiday is true 30 percent of the time. Optional validity bounds
    // follow.
    events += R"({"key": )" + str(keys.back()) + R"(, "rule": )" + rules.back().json +
              R"(, "importance": )" + num(rnd.between(1, 2)) + R"(, "holiday": )" +
              flag(rnd.chance(30));
    if (rnd.chance(15)) events += R"(, "valid_from": {"calendar": "gregorian", "year": 2022})";
    if (rnd.chance(15)) events += R"(, "valid_to": {"calendar": "jalali", "year": 1406})";
    events += "}";
  }

  std::string overrides;
  // Zero to four overrides. The same event can be drawn more than once.
  for (int k = rnd.between(0, 4); k > 0; --k) {
    const int i = rnd.between(0, n - 1);
    const Generated& rule = rules[static_cast<std::size_t>(i)];
    const bool movable = rule.one_day_yearly;  // its dates stay in its own year
    // A movable rule is overridden in its own calendar, so a move keeps within the year it
    // replaces.
    const std::string calendar =
        movable ? rule.calendar : (rnd.chance(50) ? "jalali" : "gregorian");
    // Years 2018 to 2030 in Gregorian terms. Subtracting 621 for Jalali keeps both calendars near
    // the same span; for example, 2024 becomes 1403.
    const int year = rnd.between(2018, 2030) - (calendar == "jalali" ? 621 : 0);
    std::string action =
        rnd.pick(std::vector<std::string>{"move", "cancel", "set_holiday", "unset_holiday"});
    // A move drawn for a rule that is not one day a year becomes a cancel, keeping the header's
    // bound on moves.
    if (action == "move" && !movable) action = "cancel";
    if (!overrides.empty()) overrides += ",";
    overrides += R"({"event": )" + str(keys[static_cast<std::size_t>(i)]) +
                 R"(, "year": {"calendar": )" + str(calendar) + R"(, "year": )" + num(year) +
                 R"(}, "action": )" + str(action);
    if (action == "move") {
      // The moved date lies in the same calendar and year as the override, on day 1 to 29, which
      // every month has.
      overrides += R"(, "date": {"calendar": )" + str(calendar) + R"(, "year": )" + num(year) +
                   R"(, "month": )" + num(rnd.between(1, 12)) + R"(, "day": )" +
                   num(rnd.between(1, 29)) + "}";
    }
    overrides += "}";
  }

  // "iran" always has no members. s0 to s2 each take an event with 40 percent chance, and only
  // nearest_weekday or sunday_to_monday appear in them.
  std::string groups = R"({"key": "iran", "events": []})";
  for (int s = 0; s < 3; ++s) {
    std::string members;
    for (int i = 0; i < n; ++i) {
      if (!rnd.chance(40)) continue;
      if (!members.empty()) members += ",";
      members += R"({"event": )" + str(keys[static_cast<std::size_t>(i)]) + R"(, "day_off": )" +
                 random_day_off(rnd);
      if (rnd.chance(50)) {
        members +=
            R"(, "substitute": )" + str(rnd.chance(50) ? "nearest_weekday" : "sunday_to_monday");
      }
      if (rnd.chance(30)) members += R"(, "level": )" + num(rnd.between(1, 2));
      members += "}";
    }
    groups += R"(, {"key": "s)" + num(s) + R"(", "events": [)" + members + "]}";
  }
  std::string chained;
  int chained_count = 0;
  // "nf" takes at most two one_day_yearly events, each with next_free_weekday, which is the limit
  // the header requires. It may end up empty.
  for (int i = 0; i < n && chained_count < 2; ++i) {
    if (!rules[static_cast<std::size_t>(i)].one_day_yearly || !rnd.chance(60)) continue;
    if (!chained.empty()) chained += ",";
    chained += R"({"event": )" + str(keys[static_cast<std::size_t>(i)]) +
               R"(, "day_off": true, "substitute": "next_free_weekday"})";
    ++chained_count;
  }
  groups += R"(, {"key": "nf", "events": [)" + chained + "]}";
  return testing::package(events, "[" + overrides + "]", "[" + groups + "]");
}

bool query_ordered(const Occurrence& a, const Occurrence& b) {
  // A non-strict comparison, so neighbours that are equal in all four keys still count as ordered.
  return std::tie(a.date, a.level, a.event, a.substitute) <=
         std::tie(b.date, b.level, b.event, b.substitute);
}

TEST(QueryProperties, SplitRangesAgreeStayInRangeAndAreSorted) {
  // A fixed seed, so every run draws the same 60 packages and a failure repeats.
  Random rnd(20240321);
  const std::vector<std::string> sources = {"s0", "s1", "s2", "nf"};
  int substitutes_seen = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> keys;
    const std::string text = random_package(rnd, keys);
    EventState state = testing::load(text);
    Selection selection;
    for (const std::string& s : sources) {
      // Each of the four sources is selected with 60 percent chance, plus up to two single events
      // picked by key.
      if (rnd.chance(60)) selection.groups.push_back(s);
    }
    for (int k = rnd.between(0, 2); k > 0; --k)
      selection.picks.push_back(rnd.pick(keys));
    build_selection(state, selection);
    // In 15 percent of rounds the tables are dropped, so the query also runs without a built
    // selection.
    if (rnd.chance(15)) state.tables.reset();

    for (int q = 0; q < 8; ++q) {
      // a starts on 1 January 2016 and lies up to 15 × 365 days later. In 30 percent of queries c
      // lies 0 to 10 days after a, otherwise up to 800 days.
      const Jdn a = g(2016, 1, 1) + rnd.between(0, 15 * 365);
      const Jdn c = a + (rnd.chance(30) ? rnd.between(0, 10) : rnd.between(0, 800));
      const auto whole = occurrences_in_range(state, a, c);
      for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_GE(whole[i].date, a) << text;
        ASSERT_LE(whole[i].date, c) << text;
        if (i > 0) {
          ASSERT_TRUE(query_ordered(whole[i - 1], whole[i])) << text;
        }
        // substitute is 0 or 1, so this adds up the substitute records seen.
        substitutes_seen += whole[i].substitute;
      }
      // A one-day range cannot be split into two non-empty parts.
      if (c == a) continue;
      // b lies in [a, c - 1], so [a, b] and [b + 1, c] are both non-empty and together cover [a,
      // c] exactly once.
      const Jdn b = a + rnd.between(0, c - a - 1);
      auto parts = occurrences_in_range(state, a, b);
      const auto second = occurrences_in_range(state, b + 1, c);
      parts.insert(parts.end(), second.begin(), second.end());
      // The joined list is put into the query's order before the exact comparison with whole.
      testing::sort_as_query(parts);
      ASSERT_EQ(whole, parts) << text << "\nselection " << selection.groups.size() << " [" << a
                              << ", " << b << "] [" << b + 1 << ", " << c << "]";
    }
  }
  // The count is taken over all 60 rounds of 8 queries.
  EXPECT_GT(substitutes_seen, 50);  // the packages do exercise the weekend rules
}

}  // namespace
}  // namespace kelm
