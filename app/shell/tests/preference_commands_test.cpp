#include "src/preference_commands.hpp"

#include <gtest/gtest.h>

namespace salvek {
namespace {

TEST(SelectionChanged, OrderCountsAndAbsentGroupsDifferFromEmpty) {
  using Groups = std::optional<std::vector<std::string>>;
  using Picks = std::vector<std::string>;
  struct Case {
    Groups stored_groups;
    Picks stored_picks;
    Groups groups;
    Picks picks;
    bool changed;
  };
  const Case cases[] = {
      {std::nullopt, {}, std::nullopt, {}, false},
      {std::nullopt, {}, Groups{Picks{}}, {}, true},
      {Groups{Picks{}}, {}, std::nullopt, {}, true},
      {Groups{{"iran", "fa"}}, {"a"}, Groups{{"iran", "fa"}}, {"a"}, false},
      {Groups{{"iran", "fa"}}, {}, Groups{{"fa", "iran"}}, {}, true},
      {Groups{{"iran"}}, {}, Groups{{"iran", "iran"}}, {}, true},
      {std::nullopt, {"a", "b"}, std::nullopt, {"b", "a"}, true},
      {std::nullopt, {"a"}, std::nullopt, {"a", ""}, true},
      {std::nullopt, {"a"}, std::nullopt, {"A"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selection_changed(c.stored_groups, c.stored_picks, c.groups, c.picks), c.changed);
  }
}

}  // namespace
}  // namespace salvek
