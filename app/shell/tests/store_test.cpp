// The managed store: snapshots, changes saved under the lock, saves that
// fail or are skipped, and the fatal lookups and failed holders.
#include "src/store.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "program_fixture.hpp"
#include "src/config.hpp"

namespace salvek {
namespace {

using ShellStore = testing::Program;

TEST_F(ShellStore, ChangesAreKeptInMemoryAndSavedWhole) {
  auto app = launch();
  update_shell_state(*app, [](ShellState& s) { s.channel = "preview"; });
  update_shell_state(*app, [](ShellState& s) { s.picks = {"a"}; });
  const ShellState now = snapshot_shell_state(*app);
  EXPECT_EQ(now.channel, "preview");
  EXPECT_EQ(now.picks, std::vector<std::string>{"a"});
  EXPECT_EQ(saved(), write_shell_state(now).value());
  EXPECT_FALSE(std::filesystem::exists(folder() / "shell-state.tmp"));
}

TEST_F(ShellStore, AFailedSaveKeepsTheOldFileAndTheNewValuesInMemory) {
  auto app = launch();
  update_shell_state(*app, [](ShellState& s) { s.locale = "fa"; });
  const auto before = saved();
  // A folder where the temporary file goes makes the write fail, even for
  // root.
  std::filesystem::create_directory(folder() / "shell-state.tmp");
  update_shell_state(*app, [](ShellState& s) { s.locale = "en"; });
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(snapshot_shell_state(*app).locale, "en");
}

TEST_F(ShellStore, WithoutAPathNothingIsWritten) {
  platform::Context context;
  context.config = app_config();
  auto app =
      std::make_shared<platform::fake::FakeApp>(context, std::vector<std::string>{}, nullptr);
  EXPECT_EQ(try_store_state(*app), nullptr);
  platform::manage(*app, std::make_shared<Store>(std::nullopt, ShellState{}));
  update_shell_state(*app, [](ShellState& s) { s.era = "imperial"; });
  EXPECT_EQ(snapshot_shell_state(*app).era, "imperial");
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST(StoreDeath, MissingStoreAndFailedHolderAreFatalWithTheirNames) {
  platform::Context context;
  auto app =
      std::make_shared<platform::fake::FakeApp>(context, std::vector<std::string>{}, nullptr);
  EXPECT_DEATH(snapshot_shell_state(*app),
               "state\\(\\) called before manage\\(\\) for salvek::Store");

  platform::manage(*app, std::make_shared<Store>(std::nullopt, ShellState{}));
  try {
    update_shell_state(*app, [](ShellState&) { throw std::runtime_error("holder failed"); });
  } catch (const std::runtime_error&) {
  }
  EXPECT_DEATH(snapshot_shell_state(*app), "shell state lock");
}

}  // namespace
}  // namespace salvek
