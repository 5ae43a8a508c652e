// Setup over the fake shell: the saved preferences, the managed state in its
// order, the data folder, and which starts open the main window.
#include "src/start/setup.hpp"

#include <gtest/gtest.h>

#include "kelm/events/builtin_package.hpp"
#include "program_fixture.hpp"
#include "src/notifier/notifier.hpp"
#include "src/preferences/store.hpp"
#include "src/windows/pending_day.hpp"

namespace salvek {
namespace {

using SetupHook = testing::Program;

// Checks the first start with no saved file: setup creates the data folder, registers its objects,
// points the Store at the state file, starts from defaults and opens the main window focused.
TEST_F(SetupHook, FirstStartRegistersTheStateInOrderWithDefaultsAndOpensTheWindow) {
  auto app = launch();
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
  // The shell's HTTPS client, tray, notification service and save dialog
  // first, then the program's objects in setup's order.
  EXPECT_EQ(app->state().registered(),
            (std::vector<std::string_view>{
                "salvek::platform::Http", "salvek::platform::Tray",
                "salvek::platform::Notifications", "salvek::platform::SaveDialog", "salvek::Store",
                "salvek::TrayState", "salvek::PendingDay", "salvek::PopoverTimes",
                "salvek::TrayMenuItems", "salvek::Notifier", "salvek::PackageService"}));
  // try_store_state gives null instead of dying as snapshot_shell_state would, so the assertion
  // guards the dereference on the next line.
  auto store = try_store_state(*app);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->path, state_file());
  EXPECT_EQ(snapshot_shell_state(*app), ShellState{});
  // A plain start leaves no day waiting in the pending-day state.
  EXPECT_EQ(take_open_day(*app), std::nullopt);
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());
  // The folder exists but the state file does not: setup only reads preferences, and the file
  // appears with the first change.
  EXPECT_FALSE(saved()) << "setup writes nothing";
}

// A valid file is loaded; then a file the parser refuses gives the default state and is left byte
// for byte as it was.
TEST_F(SetupHook, LoadsTheSavedPreferencesAndLeavesADamagedFileAlone) {
  save(R"({"channel":"preview","picks":["a"],"tray":[true,true,false]})");
  auto app = launch();
  ShellState expected;
  expected.channel = "preview";
  expected.picks = {"a"};
  // The tray array has three values, so the absent fourth one comes back false; a two-value array
  // is refused by the parser.
  expected.tray = TrayPrefs{true, true, false, false};
  EXPECT_EQ(snapshot_shell_state(*app), expected);

  // picks must be an array, so null fails the whole file, although the channel in it is valid.
  const std::string damaged = R"({"channel":"preview","picks":null})";
  save(damaged);
  auto again = launch();
  EXPECT_EQ(snapshot_shell_state(*again), ShellState{});
  EXPECT_EQ(saved(), damaged);
}

// Only the exact argument --hidden hides, wherever it stands after the program name; a saved
// start_minimized of true, null or no file at all keeps the window closed, and only false opens it
// anyway.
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
    // Each case starts without a file; the error_code form keeps a missing file from throwing.
    std::filesystem::remove(state_file(), ignored);
    if (c.start_minimized) save(std::string(R"({"start_minimized":)") + c.start_minimized + "}");
    auto app = launch(c.args);
    EXPECT_EQ(app->window("main") != nullptr, c.opens)
        << c.args.back() << " with " << (c.start_minimized ? c.start_minimized : "no file");
  }
}

// On a second start the saved preference counts for nothing: --hidden opens no window, and a plain
// start opens and focuses it.
TEST_F(SetupHook, ASecondStartShowsTheWindowUnlessItPassesHiddenWhateverThePreference) {
  save(R"({"start_minimized":false})");
  auto app = launch({"salvek", "--hidden"});
  ASSERT_NE(app->window("main"), nullptr) << "start_minimized false opens the window";
  ASSERT_TRUE(app->window("main")->destroy());

  // The first launch must be serving second starts before start_again can hand its arguments over.
  ASSERT_TRUE(app->serves_second_starts());
  app->start_again({"salvek", "--hidden"});
  EXPECT_EQ(app->window("main"), nullptr);
  app->start_again({"salvek"});
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());
}

// Preferences hold notification settings and one personal event in the array form; the ledger file
// lies in the data folder beside them.
TEST_F(SetupHook, NotifierStartsFromTheBuiltInPackageTheSavedPreferencesAndTheLedger) {
  save(R"({"notifications":{"holidays":true,"holidayTime":"19:30","festivals":false,)"
       R"("locale":"fa"},"personal":[["p1","Call","jalali",1,1,1404,"once",true,"09:00"]]})");
  // Written before launch so setup reads it into the notifier's ledger.
  std::ofstream(folder() / "notified.json") << R"(["h:a@1","f:b@2"])";
  auto app = launch();
  Notifier& notifier = notifier_state(*app);
  EXPECT_EQ(notifier.ledger_path, folder() / "notified.json");
  EXPECT_EQ(*notifier.ledger.lock(), (Ledger{"h:a@1", "f:b@2"}));
  EXPECT_EQ(*notifier.prefs.lock(), snapshot_shell_state(*app).notifications);
  EXPECT_EQ(*notifier.personal.lock(), snapshot_shell_state(*app).personal);
  // No packages folder exists, so the source is the built-in package text.
  EXPECT_EQ(notifier.source.lock()->text, kelm::builtin_package_text());
  // No saved sources: the package's default selection.
  EXPECT_FALSE(notifier.source.lock()->choice);
  EXPECT_EQ(*current_events(notifier), kelm::load_builtin_events());
}

// A packages/state.json naming the folder 7-31, with a manifest and events.json in it, makes the
// notifier use that events.json instead of the built-in text.
TEST_F(SetupHook, NotifierStartsFromTheInstalledPackageWhenOneCounts) {
  const auto packages = folder() / "packages";
  std::filesystem::create_directories(packages / "7-31");
  std::ofstream(packages / "state.json")
      << R"({"channel":"stable","seq":31,"package_version":7,"dir":"7-31",)"
         R"("created_at":"2026-11-12T23:52:26Z"})";
  std::ofstream(packages / "7-31" / "manifest.json")
      << R"({"schema_version":1,"package_version":7,"channel":"stable","seq":31,)"
         R"("created_at":"2026-11-12T23:52:26Z","min_app_version":"0",)"
         R"("files":[{"name":"events.json","sha256":"00","bytes":2}],"key_id":"k",)"
         R"("signature":"s"})";
  const std::string events =
      R"({"events":[{"key":"a","rule":{"kind":"fixed","calendar":"gregorian","month":1,"day":1}}]})";
  std::ofstream(packages / "7-31" / "events.json") << events;
  auto app = launch();
  EXPECT_EQ(notifier_state(*app).source.lock()->text, events);
  // The installed file has one event, so the current set has exactly one.
  EXPECT_EQ(current_events(notifier_state(*app))->set.events.size(), 1u);
}

// An empty groups array is present, not null: no group is chosen and only the picked key stays.
TEST_F(SetupHook, SavedEmptySourcesChooseNoneButThePicks) {
  save(R"({"groups":[],"picks":["nowruz"]})");
  auto app = launch();
  auto expected = kelm::load_builtin_events();
  // The expected set is the built-in events with the same selection applied.
  kelm::build_selection(expected, kelm::Selection{{}, {"nowruz"}});
  EXPECT_EQ(*current_events(notifier_state(*app)), expected);
  EXPECT_EQ(notifier_state(*app).source.lock()->choice, (kelm::Selection{{}, {"nowruz"}}));
}

// manage refuses a second Store and returns false; lookups still give the first pointer.
TEST_F(SetupHook, ASecondRegistrationOfAStateTypeKeepsTheFirst) {
  auto app = launch();
  auto first = try_store_state(*app);
  EXPECT_FALSE(platform::manage(*app, std::make_shared<Store>(std::nullopt, ShellState{})));
  EXPECT_EQ(try_store_state(*app), first);
}

}  // namespace
}  // namespace salvek
