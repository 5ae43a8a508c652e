// The managed store: snapshots, changes saved under the lock, saves that
// fail or are skipped, and the fatal lookups and failed holders.
#include "src/preferences/store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "program_fixture.hpp"
#include "src/common/read_file.hpp"
#include "src/start/config.hpp"

namespace salvek {
namespace {

using ShellStore = testing::Program;

TEST_F(ShellStore, ChangesAreKeptInMemoryAndSavedWhole) {
  auto app = launch();
  ASSERT_TRUE(update_shell_state(*app, [](ShellState& s) { s.channel = "preview"; }));
  ASSERT_TRUE(update_shell_state(*app, [](ShellState& s) { s.picks = {"a"}; }));
  const ShellState now = snapshot_shell_state(*app);
  EXPECT_EQ(now.channel, "preview");
  EXPECT_EQ(now.picks, std::vector<std::string>{"a"});
  EXPECT_EQ(saved(), write_shell_state(now).value());
  EXPECT_FALSE(std::filesystem::exists(folder() / "shell-state.tmp"));
}

TEST_F(ShellStore, AFailedSaveKeepsTheOldFileAndTheNewValuesInMemory) {
  auto app = launch();
  ASSERT_TRUE(update_shell_state(*app, [](ShellState& s) { s.locale = "fa"; }));
  const auto before = saved();
  // A folder where the temporary file goes makes the write fail, even for
  // root.
  std::filesystem::create_directory(folder() / "shell-state.tmp");
  ASSERT_TRUE(update_shell_state(*app, [](ShellState& s) { s.locale = "en"; }));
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
  ASSERT_TRUE(update_shell_state(*app, [](ShellState& s) { s.era = "imperial"; }));
  EXPECT_EQ(snapshot_shell_state(*app).era, "imperial");
  // The cap guards what is written: with nothing written, memory takes it all.
  const std::vector<std::string> picks(2, std::string(kPreferencesFileCap, 'k'));
  ASSERT_TRUE(update_shell_state(*app, [&](ShellState& s) { s.picks = picks; }));
  EXPECT_EQ(snapshot_shell_state(*app).picks, picks);
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

// A file the start could not read still holds what the user had: a save
// keeps its bytes beside it before replacing it, once.
TEST_F(ShellStore, TheFirstSaveKeepsAnUnreadableFileBesideIt) {
  const auto unreadable = folder() / "shell-state.json.unreadable";
  const auto read = [](const std::filesystem::path& path) {
    return read_file(path, 3 * kPreferencesFileCap);
  };
  const std::string typo =
      R"({"channel":"stable","picks":[],"personal":[{"id":"a","title":"Birthday",)"
      R"("calendar":"jalali","month":"2","day":14,"year":1370,"repeat":"yearly",)"
      R"("remind":true,"remindTime":"09:00"}]})";
  const std::string past_cap = R"({"picks":[")" + std::string(kPreferencesFileCap, 'k') + R"("]})";
  for (const std::string& bytes : {typo, past_cap}) {
    std::filesystem::remove_all(folder());
    save(bytes);
    auto app = launch();
    EXPECT_EQ(snapshot_shell_state(*app), ShellState{});
    EXPECT_FALSE(std::filesystem::exists(unreadable)) << "reading leaves the file alone";

    const char* tray = R"({"persianDigits":true,"gregorian":false,"persian":true})";
    ASSERT_TRUE(app->invoke("main", "set_tray_prefs", tray).get().ok);
    EXPECT_EQ(read(unreadable), bytes);
    EXPECT_EQ(saved(), write_shell_state(snapshot_shell_state(*app)).value());
    // Later saves replace the new file only.
    ASSERT_TRUE(app->invoke("main", "set_tray_prefs", tray).get().ok);
    EXPECT_EQ(read(unreadable), bytes);
  }

  // A missing or readable file needs nothing kept; an old copy stays as it is.
  std::filesystem::remove_all(folder());
  auto fresh = launch();
  ASSERT_TRUE(update_shell_state(*fresh, [](ShellState& s) { s.locale = "fa"; }));
  EXPECT_FALSE(std::filesystem::exists(unreadable));
  std::ofstream(unreadable) << "kept from before";
  auto again = launch();
  ASSERT_TRUE(update_shell_state(*again, [](ShellState& s) { s.locale = "en"; }));
  EXPECT_EQ(read(unreadable), "kept from before");
}

// The reader takes at most kPreferencesFileCap bytes, so a save may not
// write more: a change past it is refused whole, by the command that asked.
TEST_F(ShellStore, NoChangeIsSavedThatTheNextStartCouldNotRead) {
  auto app = launch({"salvek", "--hidden"});
  const auto events = [](std::size_t title_bytes) {
    return R"({"events":[{"id":"p","title":")" + std::string(title_bytes, 'x') +
           R"(","calendar":"jalali","month":1,"day":1,"year":1405,"repeat":"yearly",)"
           R"("remind":false,"remindTime":"09:00"}]})";
  };
  ShellState probe = snapshot_shell_state(*app);
  probe.personal = {PersonalEvent{"p", "", "jalali", 1, 1, 1405, "yearly", false, "09:00"}};
  const std::size_t at_cap = kPreferencesFileCap - write_shell_state(probe).value().size();

  const auto fits = app->invoke("main", "set_personal_events", events(at_cap)).get();
  ASSERT_TRUE(fits.ok) << fits.payload;
  const ShellState kept = snapshot_shell_state(*app);
  ASSERT_EQ(saved()->size(), kPreferencesFileCap);
  EXPECT_EQ(read_shell_state(state_file()), kept) << "the file at the cap reads back";

  const auto refused = app->invoke("main", "set_personal_events", events(at_cap + 1)).get();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "the preferences would take " +
                                 std::to_string(kPreferencesFileCap + 1) +
                                 " bytes, more than the " + std::to_string(kPreferencesFileCap) +
                                 " they may have; nothing was changed");
  EXPECT_EQ(snapshot_shell_state(*app), kept);
  EXPECT_EQ(read_shell_state(state_file()), kept);

  // Every preference command is held to it, picks included.
  const auto picks = app->invoke("main", "set_shell_prefs",
                                 R"({"channel":"stable","startMinimized":true,"picks":[")" +
                                     std::string(at_cap, 'k') + R"("]})")
                         .get();
  EXPECT_FALSE(picks.ok);
  EXPECT_EQ(snapshot_shell_state(*app), kept);
}

TEST(StoreDeath, MissingStoreAndFailedHolderAreFatalWithTheirNames) {
  platform::Context context;
  auto app =
      std::make_shared<platform::fake::FakeApp>(context, std::vector<std::string>{}, nullptr);
  EXPECT_DEATH(snapshot_shell_state(*app),
               "state\\(\\) called before manage\\(\\) for salvek::Store");

  platform::manage(*app, std::make_shared<Store>(std::nullopt, ShellState{}));
  try {
    (void)update_shell_state(*app, [](ShellState&) { throw std::runtime_error("holder failed"); });
  } catch (const std::runtime_error&) {
  }
  EXPECT_DEATH(snapshot_shell_state(*app), "shell state lock");
}

}  // namespace
}  // namespace salvek
