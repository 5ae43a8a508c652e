// Shared by the occurrence tests: Gregorian days, fixture packages and
// readable records.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kelm/calendars/jalali.hpp"
#include "kelm/events/event_state.hpp"
#include "kelm/events/occurrence.hpp"

namespace kelm {

// gtest finds this printer by argument-dependent lookup, so failing expectations show an
// Occurrence with its dates in Gregorian form. The small integer fields are widened with int{} so
// they print as numbers rather than characters, and the group index appears only when the group
// has a value.
inline void PrintTo(const Occurrence& r, std::ostream* os) {
  const Ymd d = jdn_to_gregorian(r.date);
  const Ymd o = jdn_to_gregorian(r.observed);
  *os << "{event " << r.event << ", " << d.year() << "-" << int{d.month()} << "-" << int{d.day()}
      << " (observed " << o.year() << "-" << int{o.month()} << "-" << int{o.day()} << "), holiday "
      << int{r.holiday} << ", moved " << int{r.moved} << ", substitute " << int{r.substitute}
      << ", span " << int{r.span_index} << ", level " << int{r.level};
  if (r.group.has_value()) *os << ", group " << r.group.index;
  *os << "}";
}

namespace testing {

inline Jdn g(std::int32_t year, int month, int day) {
  return gregorian_to_jdn(
      Ymd(year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)));
}

// Dereferences the result of date_to_jdn unchecked, so callers must pass a valid Jalali date.
inline Jdn persian(std::int32_t year, int month, int day) {
  return *date_to_jdn(Calendar::Jalali, year, static_cast<std::uint8_t>(month),
                      static_cast<std::uint8_t>(day));
}

inline std::vector<Jdn> dates_of(const std::vector<Occurrence>& records) {
  std::vector<Jdn> out;
  for (const Occurrence& r : records)
    out.push_back(r.date);
  return out;
}

// Gives start, start+1, … start+n−1; an n of zero or less gives an empty list.
inline std::vector<Jdn> days_from(Jdn start, int n) {
  std::vector<Jdn> out;
  for (int i = 0; i < n; ++i)
    out.push_back(start + i);
  return out;
}

// The query's order: date, level, event index, substitute flag; stable.
inline void sort_as_query(std::vector<Occurrence>& list) {
  // std::tie compares the four keys lexicographically.
  std::stable_sort(list.begin(), list.end(), [](const Occurrence& a, const Occurrence& b) {
    return std::tie(a.date, a.level, a.event, a.substitute) <
           std::tie(b.date, b.level, b.event, b.substitute);
  });
}

// A package text of the given events (and optional overrides and groups),
// each event written as a JSON object.
inline std::string package(std::string_view events, std::string_view overrides = "[]",
                           std::string_view groups = "[]") {
  // package(R"({"id":1})") gives {"events": [{"id":1}], "overrides": [], "groups": []}; the caller
  // joins several events with commas, while overrides and groups are passed as whole arrays.
  return std::string(R"({"events": [)") + std::string(events) + R"(], "overrides": )" +
         std::string(overrides) + R"(, "groups": )" + std::string(groups) + "}";
}

inline EventState load(const std::string& text) {
  auto state = load_events(text);
  // EXPECT rather than ASSERT keeps the test running, and a failed load returns an empty
  // EventState so later checks fail on their own; the error is read only when there is no value.
  EXPECT_TRUE(state.has_value()) << text << "\n" << (state ? "" : state.error());
  return state ? std::move(*state) : EventState{};
}

}  // namespace testing
}  // namespace kelm
