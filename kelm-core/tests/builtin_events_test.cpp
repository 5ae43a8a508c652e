#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "kelm/builtin_package.hpp"
#include "kelm/evaluate.hpp"
#include "kelm/event_state.hpp"
#include "occurrence_helpers.hpp"

namespace kelm {
namespace {

using testing::g;

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(BuiltinEvents, EmbedsThePackageFileByteForByte) {
  const std::string file = read_file(KELM_BUILTIN_PACKAGE);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(builtin_package_text() == file);
  const auto loaded = load_events(file);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(load_builtin_events() == *loaded);
}

// The dates in tests/data/events_known_dates.tsv, from published calendars,
// against the package's rules with every event evaluated.
TEST(BuiltinEvents, KnownDates) {
  EventState state = load_builtin_events();
  state.tables.reset();
  std::ifstream in(std::string(KELM_TEST_DATA_DIR) + "/events_known_dates.tsv");
  std::string line;
  std::getline(in, line);  // header
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key, date;
    std::getline(fields, key, '\t');
    std::getline(fields, date, '\t');
    const Jdn day =
        g(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)), std::stoi(date.substr(8, 2)));
    ++rows;
    bool found = false;
    for (const Occurrence& r : evaluate_rules(state, day - 1, day + 1)) {
      found |= state.set.events[r.event].key == key && r.observed == day && r.span_index <= 1;
    }
    EXPECT_TRUE(found) << line;
  }
  EXPECT_GT(rows, 400);
}

TEST(BuiltinEvents, DefaultSelectionIsTheIranSource) {
  const EventState state = load_builtin_events();
  ASSERT_TRUE(state.tables.has_value());
  const GroupDef* iran = nullptr;
  for (const GroupDef& group : state.set.groups) {
    if (group.key == "iran" && iran == nullptr) iran = &group;
  }
  ASSERT_NE(iran, nullptr);
  std::vector<std::uint8_t> include(state.set.events.size(), 0);
  std::vector<std::uint8_t> level(state.set.events.size(), kNoLevel);
  for (const Member& member : iran->events) {
    for (std::size_t i = 0; i < state.set.events.size(); ++i) {
      if (state.set.events[i].key != member.event) continue;
      include[i] = 1;
      level[i] = std::min(level[i], member.level.value_or(state.set.events[i].importance));
      break;
    }
  }
  EXPECT_EQ(state.tables->include, include);
  EXPECT_EQ(state.tables->level, level);
  EXPECT_TRUE(state.tables->substitutes.empty());
}

}  // namespace
}  // namespace kelm
