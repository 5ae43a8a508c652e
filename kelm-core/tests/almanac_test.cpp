// The generated almanac table against the rows it must reproduce, the
// published dates in tests/data/almanac_published.tsv, and the built-in
// package's festival events.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/events/builtin_package.hpp"
#include "kelm/events/evaluate.hpp"
#include "kelm/events/event_state.hpp"
#include "kelm/events/table_dates.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::g;

// Indexes by the Festival value, which holds only because the rows follow FESTIVAL_KEYS, as the
// next test checks.
const AlmanacRow& row_of(Festival festival) {
  return ALMANAC_DATES[static_cast<std::size_t>(festival)];
}

TEST(Almanac, OneRowPerFestivalInOrder) {
  ASSERT_EQ(ALMANAC_DATES.size(), FESTIVAL_KEYS.size());
  for (std::size_t i = 0; i < ALMANAC_DATES.size(); ++i) {
    EXPECT_EQ(ALMANAC_DATES[i].key, FESTIVAL_KEYS[i]);
  }
}

// Base month and the days of table years 2000, 2024 and 2025.
TEST(Almanac, TellingRows) {
  // Each case gives the expected Gregorian day of table years 2000, 2024 and 2025, where a table
  // year can spill into the next January.
  const struct {
    Festival festival;
    std::uint8_t base_month;
    Jdn in_2000, in_2024, in_2025;
  } cases[] = {
      {Festival::Vaisakhi, 4, g(2000, 4, 13), g(2024, 4, 13), g(2025, 4, 13)},
      {Festival::Holi, 3, g(2000, 3, 20), g(2024, 3, 25), g(2025, 3, 14)},
      {Festival::MakarSankranti, 1, g(2000, 1, 15), g(2024, 1, 15), g(2025, 1, 14)},
      {Festival::Navaratri, 9, g(2000, 9, 28), g(2024, 10, 3), g(2025, 9, 22)},
      {Festival::Diwali, 10, g(2000, 10, 26), g(2024, 10, 31), g(2025, 10, 20)},
      {Festival::GuruNanak, 11, g(2000, 11, 11), g(2024, 11, 15), g(2025, 11, 5)},
      {Festival::VaikunthaEkadashi, 12, g(2001, 1, 6), g(2025, 1, 10), g(2025, 12, 30)},
  };
  for (const auto& c : cases) {
    const AlmanacRow& row = row_of(c.festival);
    EXPECT_EQ(row.base_month, c.base_month) << row.key;
    const Jdn expected[] = {c.in_2000, c.in_2024, c.in_2025};
    const std::int32_t years[] = {2000, 2024, 2025};
    for (int i = 0; i < 3; ++i) {
      // The offset is counted from the 1st of base_month in table year years[i]. For Vaikuntha
      // Ekadashi 2024, 1 December 2024 + 40 gives 10 January 2025. For Holi 2024, 1 March + 24
      // gives 25 March.
      const std::uint8_t offset = row.offsets[years[i] - kAlmanacFirstYear];
      EXPECT_EQ(g(years[i], row.base_month, 1) + offset, expected[i]) << row.key << " " << years[i];
    }
  }
}

// Only Vaikuntha Ekadashi misses years (those whose Margazhi holds no bright
// ekadashi), and the unidentified key has no dates at all.
TEST(Almanac, YearsWithoutADate) {
  for (const AlmanacRow& row : ALMANAC_DATES) {
    std::vector<std::int32_t> missing;
    for (std::size_t i = 0; i < row.offsets.size(); ++i) {
      // kAlmanacNoDate marks a table year that has no date, and row.offsets holds one entry per
      // year from kAlmanacFirstYear.
      if (row.offsets[i] == kAlmanacNoDate) missing.push_back(kAlmanacFirstYear + std::int32_t(i));
    }
    if (row.key == "vaikuntha_ekadashi") {
      // The exact list of table years, so a new gap or a filled gap both fail.
      EXPECT_EQ(missing, (std::vector<std::int32_t>{2086, 2105, 2124, 2170, 2265, 2284}));
    } else if (row.key == "qoltas") {
      // Every offset of this row must be the no-date value.
      EXPECT_EQ(missing.size(), row.offsets.size());
    } else {
      // gtest streams the message only on failure, when missing is non-empty, so front() is then
      // valid.
      EXPECT_TRUE(missing.empty()) << row.key << " has no date in " << missing.front();
    }
  }
}

// A festival of table year T lands in T or early in T + 1, so no Gregorian
// year in the middle of the table has the same festival twice unless it
// straddles the new year.
TEST(Almanac, NeighbouringYearsDoNotOverlap) {
  for (std::size_t f = 0; f < ALMANAC_DATES.size(); ++f) {
    const auto festival = static_cast<Festival>(f);
    for (std::int32_t year = 2001; year <= 2320; ++year) {
      // panchang_dates collects the days falling in Gregorian year `year`, which can draw from
      // table years year-1 and year.
      const std::vector<Jdn> days = panchang_dates(festival, year);
      if (days.size() < 2) continue;
      // Two hits in one Gregorian year must be nearly a year apart, about 11 months at least, so
      // they are not one festival counted twice.
      EXPECT_GT(days[1] - days[0], 300) << ALMANAC_DATES[f].key << " " << year;
    }
  }
}

struct Published {
  std::string key;
  std::int32_t year, month, day;
  std::string source;
};

// Each row is key, date as YYYY-MM-DD and source, separated by tabs; blank lines and lines
// starting with '#' are skipped. A missing file gives no rows, which the size check in the test
// then rejects.
std::vector<Published> read_published() {
  std::ifstream in(std::string(KELM_TEST_DATA_DIR) + "/almanac_published.tsv");
  std::vector<Published> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    Published p;
    std::string date;
    std::getline(fields, p.key, '\t');
    std::getline(fields, date, '\t');
    std::getline(fields, p.source);
    // Fixed substrings read positions 0-3, 5-6 and 8-9, and std::stoi throws on a date not in that
    // form.
    p.year = std::stoi(date.substr(0, 4));
    p.month = std::stoi(date.substr(5, 2));
    p.day = std::stoi(date.substr(8, 2));
    rows.push_back(p);
  }
  return rows;
}

TEST(Almanac, PublishedDates) {
  const std::vector<Published> rows = read_published();
  ASSERT_GE(rows.size(), 80u);
  for (const Published& p : rows) {
    const auto* key = std::find(FESTIVAL_KEYS.begin(), FESTIVAL_KEYS.end(), p.key);
    ASSERT_NE(key, FESTIVAL_KEYS.end()) << p.key;
    EXPECT_FALSE(p.source.empty()) << p.key;
    EXPECT_GE(p.year, 2015);
    EXPECT_LE(p.year, 2030);
    // The key's position in FESTIVAL_KEYS is its Festival value, the same mapping row_of relies
    // on.
    const auto festival = static_cast<Festival>(key - FESTIVAL_KEYS.begin());
    const std::vector<Jdn> days = panchang_dates(festival, p.year);
    EXPECT_NE(std::find(days.begin(), days.end(), g(p.year, p.month, p.day)), days.end())
        << p.key << " " << p.year << "-" << p.month << "-" << p.day << " (" << p.source << ")";
  }
}

TEST(Almanac, EveryBuiltinFestivalHasADayIn2020To2030) {
  EventState state = load_builtin_events();
  // Dropping the tables removes the selection made at load, so the whole range is evaluated over
  // all events.
  state.tables.reset();
  std::vector<bool> seen(state.set.events.size(), false);
  for (const Occurrence& r : evaluate_rules(state, g(2020, 1, 1), g(2030, 12, 31))) {
    seen[r.event] = true;
  }
  int festivals = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const EventDef& event = state.set.events[i];
    // Only events whose rule is Rule::Panchang count as festivals here.
    if (!std::holds_alternative<Rule::Panchang>(event.rule.value)) continue;
    ++festivals;
    EXPECT_TRUE(seen[i]) << event.key;
  }
  // Guards against the loop passing because few or no Panchang events were loaded.
  EXPECT_GE(festivals, 99);
}

}  // namespace
}  // namespace kelm
