// Setup over the fake shell: the saved preferences, the managed state in its
// order, the data folder, and which starts open the main window.
#include "src/setup.hpp"

#include <gtest/gtest.h>

#include "program_fixture.hpp"
#include "src/pending_day.hpp"
#include "src/store.hpp"

namespace salvek {
namespace {

using SetupHook = testing::Program;

TEST_F(SetupHook, FirstStartRegistersTheStateInOrderWithDefaultsAndOpensTheWindow) {
  auto app = launch();
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
  // The shell's plug-in state first, then the program's.
  EXPECT_EQ(app->state().registered(),
            (std::vector<std::string_view>{"salvek::platform::SaveDialog", "salvek::Store",
                                           "salvek::PendingDay"}));
  auto store = try_store_state(*app);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->path, state_file());
  EXPECT_EQ(snapshot_shell_state(*app), ShellState{});
  EXPECT_EQ(take_open_day(*app), std::nullopt);
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());
  EXPECT_FALSE(saved()) << "setup writes nothing";
}

TEST_F(SetupHook, LoadsTheSavedPreferencesAndLeavesADamagedFileAlone) {
  save(R"({"channel":"preview","picks":["a"],"tray":[true,true,false]})");
  auto app = launch();
  ShellState expected;
  expected.channel = "preview";
  expected.picks = {"a"};
  expected.tray = TrayPrefs{true, true, false, false};
  EXPECT_EQ(snapshot_shell_state(*app), expected);

  const std::string damaged = R"({"channel":"preview","picks":null})";
  save(damaged);
  auto again = launch();
  EXPECT_EQ(snapshot_shell_state(*again), ShellState{});
  EXPECT_EQ(saved(), damaged);
}

TEST_F(SetupHook, HiddenStartOpensNoWindowUnlessStartMinimizedIsFalse) {
  struct Case {
    std::vector<std::string> args;
    const char* start_minimized;  // the saved value's JSON; null: no file
    bool opens;
  };
  const Case cases[] = {
      {{"salvek", "--hidden"}, nullptr, false},
      {{"salvek", "--hidden"}, "null", false},
      {{"salvek", "--hidden"}, "true", false},
      {{"salvek", "--hidden"}, "false", true},
      {{"salvek", "x", "--hidden"}, "true", false},
      {{"salvek"}, "true", true},
      {{"salvek"}, nullptr, true},
      {{"salvek", "--hidden=1"}, nullptr, true},
      {{"salvek", "--HIDDEN"}, "true", true},
  };
  for (const auto& c : cases) {
    std::error_code ignored;
    std::filesystem::remove(state_file(), ignored);
    if (c.start_minimized) save(std::string(R"({"start_minimized":)") + c.start_minimized + "}");
    auto app = launch(c.args);
    EXPECT_EQ(app->window("main") != nullptr, c.opens)
        << c.args.back() << " with " << (c.start_minimized ? c.start_minimized : "no file");
  }
}

TEST_F(SetupHook, ASecondStartShowsTheWindowUnlessItPassesHiddenWhateverThePreference) {
  save(R"({"start_minimized":false})");
  auto app = launch({"salvek", "--hidden"});
  ASSERT_NE(app->window("main"), nullptr) << "start_minimized false opens the window";
  ASSERT_TRUE(app->window("main")->destroy());

  ASSERT_TRUE(app->serves_second_starts());
  app->start_again({"salvek", "--hidden"});
  EXPECT_EQ(app->window("main"), nullptr);
  app->start_again({"salvek"});
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());
}

TEST_F(SetupHook, ASecondRegistrationOfAStateTypeKeepsTheFirst) {
  auto app = launch();
  auto first = try_store_state(*app);
  EXPECT_FALSE(platform::manage(*app, std::make_shared<Store>(std::nullopt, ShellState{})));
  EXPECT_EQ(try_store_state(*app), first);
}

}  // namespace
}  // namespace salvek
