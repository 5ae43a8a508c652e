/*
 * Checks the notifier's event state. It covers how start reads saved groups, picks, prefs and
 * personal events; how set_selection and set_source rebuild the tables; and that readers see whole
 * states while both change at once. Expected tables come from running load_events and
 * build_selection directly on the same text.
 */
#include "src/notifier/notifier.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "kelm/events/builtin_package.hpp"
#include "notifier_fixture.hpp"

namespace salvek {
namespace {

using Keys = std::vector<std::string>;

// The tables `load_events` plus `build_selection` give for the fixture.
std::optional<kelm::SelectionTables> tables_for(std::string_view text,
                                                std::optional<kelm::Selection> choice) {
  auto state = kelm::load_events(text);
  EXPECT_TRUE(state);
  if (choice) kelm::build_selection(*state, *choice);
  // With no choice, the tables are whatever load_events alone produced.
  return state->tables;
}

std::vector<std::uint8_t> included(Notifier& notifier) {
  // value() throws when the state has no tables, so this is used only where tables are expected.
  return current_events(notifier)->tables.value().include;
}

class NotifierState : public testing::NotifierTest {};

TEST_F(NotifierState, StartTakesTheSavedSourcesOnlyWhenGroupsArePresent) {
  ShellState saved;
  saved.picks = {"fest-other"};
  start(saved);
  // The picks are ignored here, and the result matches a load with no selection, because
  // saved.groups is unset.
  EXPECT_EQ(current_events(notifier())->tables, tables_for(testing::kFixturePackage, std::nullopt));

  saved.groups = Keys{};
  start(saved);
  // An empty group list leaves only the picked event; index 5 is fest-other.
  EXPECT_EQ(included(notifier()), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1}));

  saved.groups = Keys{"spring"};
  saved.notifications = testing::english_prefs();
  saved.personal = {PersonalEvent{"p", "Call", "jalali", 1, 1, 1404, "once", true, "09:00"}};
  start(saved);
  // Picks still apply alongside a group: spring-span from spring plus fest-other.
  EXPECT_EQ(included(notifier()), (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(*notifier().prefs.lock(), saved.notifications);
  EXPECT_EQ(*notifier().personal.lock(), saved.personal);
}

TEST_F(NotifierState, SelectionWithoutGroupsMeansIranAndAnEmptyListNoSource) {
  start(ShellState{});
  set_selection(notifier(), Keys{"spring", "iran"}, {});
  EXPECT_EQ(included(notifier()), (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1}));
  // Groups left unset mean iran, so this equals selecting iran with the spring-span pick.
  set_selection(notifier(), std::nullopt, {"spring-span"});
  EXPECT_EQ(current_events(notifier())->tables,
            tables_for(testing::kFixturePackage, kelm::Selection{{"iran"}, {"spring-span"}}));
  set_selection(notifier(), Keys{}, {"spring-span"});
  EXPECT_EQ(included(notifier()), (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0}));
}

TEST_F(NotifierState, PackageWithoutGroupsHasNoTablesForAnyChoice) {
  constexpr std::string_view kNoGroups =
      R"({"events": [{"key": "a", "rule": {"kind": "fixed", "calendar": "gregorian",
          "month": 1, "day": 1}, "holiday": true}]})";
  ShellState saved;
  saved.groups = Keys{"iran"};
  start(saved, std::string(kNoGroups));
  EXPECT_EQ(current_events(notifier())->set.events.size(), 1u);
  // Without groups in the package, neither start nor a later pick yields tables.
  EXPECT_FALSE(current_events(notifier())->tables);
  set_selection(notifier(), std::nullopt, {"a"});
  EXPECT_FALSE(current_events(notifier())->tables);
}

TEST_F(NotifierState, TextThatIsNoPackageGivesTheBuiltInOneWithTheChoice) {
  ShellState saved;
  saved.groups = Keys{};
  saved.picks = {"nowruz"};
  start(saved);
  const auto before = current_events(notifier());
  set_source(notifier(), R"({"events": 1})");
  const auto after = current_events(notifier());
  auto expected = kelm::load_builtin_events();
  kelm::build_selection(expected, kelm::Selection{{}, {"nowruz"}});
  // The bad text falls back to the built-in package, built with the saved empty groups and the
  // nowruz pick.
  EXPECT_EQ(*after, expected);
  // A pass that copied the previous state keeps it whole.
  EXPECT_EQ(before->set.events.size(), 6u);
  // The source keeps the text as given, even though the built-in events are what got built.
  EXPECT_EQ(notifier().source.lock()->text, R"({"events": 1})");
}

TEST_F(NotifierState, ConcurrentChangesEndWithTheLastSourceBuilt) {
  start(ShellState{});
  const std::string builtin(kelm::builtin_package_text());
  std::thread installs([&] {
    for (int i = 0; i < 3; ++i)
      set_source(notifier(), i % 2 ? testing::kFixturePackage : builtin);
  });
  std::thread choices([&] {
    for (int i = 0; i < 6; ++i)
      set_selection(notifier(), Keys{i % 2 ? "iran" : "spring"}, {});
  });
  std::thread reader([&] {
    for (int i = 0; i < 50; ++i)
      EXPECT_TRUE(current_events(notifier())->tables);
  });
  installs.join();
  choices.join();
  reader.join();
  // The last set_source gave the built-in text, the last choice "iran".
  auto expected = kelm::load_builtin_events();
  kelm::build_selection(expected, kelm::Selection{{"iran"}, {}});
  EXPECT_EQ(*current_events(notifier()), expected);
}

}  // namespace
}  // namespace salvek
