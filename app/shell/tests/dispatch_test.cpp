// The dispatcher over the fake shell, with the program's setup run: exact
// names, where each command runs, the argument rules with their rejection
// texts, and the answers of the commands built so far.
#include "src/commands/dispatch.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "kelm/json/json_writer.hpp"
#include "program_fixture.hpp"
#include "src/preferences/store.hpp"
#include "src/windows/pending_day.hpp"

namespace salvek {
namespace {

using platform::fake::Answer;

// Starts the program with --hidden, so no main window exists at first; several tests depend on
// that when they check window("main").
class Dispatch : public testing::Program {
 protected:
  void SetUp() override { app = launch({"salvek", "--hidden"}); }

  // Invokes from the "main" window with JSON text arguments and blocks on the future for the
  // answer.
  Answer call(std::string_view command, std::string args = "{}") {
    return app->invoke("main", command, std::move(args)).get();
  }

  // Calls with a raw byte payload, noting the thread that answered.
  Answer call_bytes(std::string command, std::thread::id* answered_on = nullptr) {
    std::promise<Answer> promise;
    platform::Invocation invocation{std::move(command), std::vector<std::uint8_t>{1, 2, 3}, "main",
                                    platform::Responder([&](bool ok, std::string payload) {
                                      if (answered_on) *answered_on = std::this_thread::get_id();
                                      promise.set_value({ok, std::move(payload)});
                                    })};
    EXPECT_TRUE(dispatch_command(app, invocation));
    auto answer = promise.get_future().get();
    // Waits for the thread pool to go idle after the answer, so work still running there has
    // finished before the test reads state.
    app->threads().wait_idle();
    return answer;
  }

  std::shared_ptr<platform::fake::FakeApp> app;
};

// A complete, valid personal event with all nine fields, used as the good element beside bad ones.
constexpr std::string_view kEvent =
    R"({"id":"e1","title":"Birthday","calendar":"jalali","month":1,"day":2,"year":1404,)"
    R"("repeat":"yearly","remind":true,"remindTime":"09:00"})";

TEST_F(Dispatch, NamesMatchExactlyOrTheShellAnswersNotFound) {
  // Wrong case, trailing space, an extra letter, names the dispatcher does not register, and the
  // empty name each get the shell's "not found" text.
  for (const char* name : {"Take_open_day", "take_open_day ", "take_open_dayx", "TAKE_OPEN_DAY",
                           "share_text_file", "", "app.name"}) {
    const auto answer = call(name);
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.payload, "Command " + std::string(name) + " not found");
  }
}

// show_main_window answers on another thread, before the window exists: the task posts the window
// work to the main thread, and drain_main runs it.
TEST_F(Dispatch, TaskCommandsAnswerFromAWorkerAndMainCommandsAtOnce) {
  std::thread::id answered_on;
  const auto shown = call_bytes("show_main_window", &answered_on);
  EXPECT_TRUE(shown.ok);
  EXPECT_EQ(shown.payload, "null");
  EXPECT_NE(answered_on, std::this_thread::get_id());
  // The task posted the window work to the main thread.
  EXPECT_EQ(app->window("main"), nullptr);
  app->drain_main();
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());

  // A command without arguments ignores the payload's form.
  const auto day = call_bytes("take_open_day", &answered_on);
  EXPECT_EQ(day.payload, "null");
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

TEST_F(Dispatch, TakeOpenDayGivesThePendingDayOnce) {
  *platform::state<PendingDay>(*app).day.lock() = 2460000;
  EXPECT_EQ(call("take_open_day").payload, "2460000");
  const auto again = call("take_open_day");
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.payload, "null");
}

TEST_F(Dispatch, BadArgumentsAreRejectedInTableOrderAndChangeNothing) {
  struct Case {
    const char* command;
    std::string args;  // empty: a byte payload
    std::string error;
  };
  const std::string event(kEvent);
  // Texts follow fixed formats. A missing key is reported by the first absent key in the command's
  // table order, and a byte payload is refused wherever a value must be read.
  const Case cases[] = {
      // A byte payload where a value is read.
      {"open_day", "",
       "command open_day expected a value for key jdn but the IPC call used a "
       "bytes payload"},
      {"set_shell_prefs", "",
       "command set_shell_prefs expected a value for key channel but the "
       "IPC call used a bytes payload"},
      {"set_notification_prefs", "",
       "command set_notification_prefs expected a value for key "
       "prefs but the IPC call used a bytes payload"},
      // Missing required keys, the first in table order.
      {"open_day", "{}", "command open_day missing required key jdn"},
      {"check_package", R"({"Channel":"stable"})",
       "command check_package missing required key channel"},
      {"package_file", "{}", "command package_file missing required key name"},
      {"save_text_file", R"({"contents":"x"})",
       "command save_text_file missing required key fileName"},
      {"save_text_file", R"({"fileName":"a.ics"})",
       "command save_text_file missing required key contents"},
      {"set_tray_prefs", R"({"gregorian":true,"persian":true})",
       "command set_tray_prefs missing required key persianDigits"},
      {"set_shell_prefs", R"({"startMinimized":true,"picks":[]})",
       "command set_shell_prefs missing required key channel"},
      {"set_shell_prefs", R"({"channel":"stable"})",
       "command set_shell_prefs missing required key startMinimized"},
      {"set_personal_events", R"({"event":[]})",
       "command set_personal_events missing required key events"},
      {"set_notification_prefs", "{}", "command set_notification_prefs missing required key prefs"},
      // Wrong types and ranges.
      {"open_day", R"({"jdn":2147483648})",
       "invalid args `jdn` for command `open_day`: invalid value: integer `2147483648`, expected "
       "i32"},
      {"open_day", R"({"jdn":"2460000"})",
       "invalid args `jdn` for command `open_day`: invalid type: string \"2460000\", expected i32"},
      {"open_day", R"({"jdn":null})",
       "invalid args `jdn` for command `open_day`: invalid type: null, expected i32"},
      {"set_shell_prefs", R"({"channel":"stable","startMinimized":false,"weekStart":300})",
       "invalid args `weekStart` for command `set_shell_prefs`: invalid value: integer `300`, "
       "expected u8"},
      {"set_shell_prefs", R"({"channel":"stable","startMinimized":false,"weekStart":-1})",
       "invalid args `weekStart` for command `set_shell_prefs`: invalid value: integer `-1`, "
       "expected u8"},
      {"set_shell_prefs", R"({"channel":"stable","startMinimized":false,"weekStart":1.5})",
       "invalid args `weekStart` for command `set_shell_prefs`: invalid type: floating point "
       "`1.5`, expected u8"},
      {"set_shell_prefs", R"({"channel":"stable","startMinimized":false,"weekend":[6,7,256]})",
       "invalid args `weekend` for command `set_shell_prefs`: invalid value: integer `256`, "
       "expected u8"},
      {"set_shell_prefs", R"({"channel":"stable","startMinimized":false,"groups":["iran",1]})",
       "invalid args `groups` for command `set_shell_prefs`: invalid type: integer `1`, expected "
       "a string"},
      {"set_shell_prefs", R"({"channel":null,"startMinimized":false})",
       "invalid args `channel` for command `set_shell_prefs`: invalid type: null, expected a "
       "string"},
      {"set_tray_prefs", R"({"persianDigits":true,"gregorian":1,"persian":true})",
       "invalid args `gregorian` for command `set_tray_prefs`: invalid type: integer `1`, "
       "expected a boolean"},
      {"set_tray_prefs", R"({"persianDigits":true,"gregorian":true,"persian":true,"imperial":0})",
       "invalid args `imperial` for command `set_tray_prefs`: invalid type: integer `0`, "
       "expected a boolean"},
      // Two wrong arguments: the first in table order, not in the text.
      {"set_shell_prefs", R"({"startMinimized":"yes","channel":5})",
       "invalid args `channel` for command `set_shell_prefs`: invalid type: integer `5`, "
       "expected a string"},
      // Records.
      {"set_notification_prefs",
       R"({"prefs":{"holidays":true,"festivals":true,"personal":true,"locale":"fa"}})",
       "invalid args `prefs` for command `set_notification_prefs`: missing field `holidayTime`"},
      {"set_notification_prefs",
       R"({"prefs":{"holidays":true,"holidays":false,"holidayTime":"18:00","festivals":true,)"
       R"("locale":"fa"}})",
       "invalid args `prefs` for command `set_notification_prefs`: duplicate field `holidays`"},
      {"set_notification_prefs", R"({"prefs":[true,"18:00",true,false]})",
       "invalid args `prefs` for command `set_notification_prefs`: invalid length 4, expected "
       "struct NotificationPrefs with 5 elements"},
      {"set_notification_prefs", R"({"prefs":null})",
       "invalid args `prefs` for command `set_notification_prefs`: invalid type: null, expected "
       "struct NotificationPrefs"},
      {"set_personal_events",
       R"({"events":[)" + event +
           R"(,{"id":"e2","title":"t","calendar":"jalali","month":1,)"
           R"("day":2,"year":1,"repeat":"once","remind":true}]})",
       "invalid args `events` for command `set_personal_events`: missing field `remindTime`"},
      {"set_personal_events",
       R"({"events":[{"id":"e2","title":"t","calendar":"jalali","month":1,"day":2,)"
       R"("year":1,"repeat":"once","remind":true,"remindTime":"x","month":2}]})",
       "invalid args `events` for command `set_personal_events`: duplicate field `month`"},
      {"set_personal_events", R"({"events":{"id":"e1"}})",
       "invalid args `events` for command `set_personal_events`: invalid type: map, expected a "
       "sequence"},
      {"set_personal_events",
       R"({"events":[{"id":"e2","title":"t","calendar":"jalali","month":13,"day":2,)"
       R"("year":2147483648,"repeat":"once","remind":true,"remindTime":"x"}]})",
       "invalid args `events` for command `set_personal_events`: invalid value: integer "
       "`2147483648`, expected i32"},
      // The arguments themselves: one object, each key once.
      {"open_day", R"({"jdn":1,"jdn":2})",
       "invalid args `jdn` for command `open_day`: duplicate field `jdn`"},
      {"open_day", "[2460000]",
       "invalid args `jdn` for command `open_day`: invalid type: sequence, expected a map"},
  };
  // One snapshot before all the cases, so no rejected call in the whole table may change the
  // state.
  const ShellState before = snapshot_shell_state(*app);
  for (const auto& c : cases) {
    // Empty args select the byte payload.
    const Answer answer = c.args.empty() ? call_bytes(c.command) : call(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command << " " << c.args;
    EXPECT_EQ(answer.payload, c.error) << c.command << " " << c.args;
  }
  // Lets task commands finish before comparing, so a late write would show.
  app->threads().wait_idle();
  EXPECT_EQ(snapshot_shell_state(*app), before);
  EXPECT_FALSE(saved()) << "no rejected call saves";
  EXPECT_EQ(app->window("main"), nullptr) << "no rejected call opens a window";
}

TEST_F(Dispatch, TrayPrefsAreStoredAndSavedWithImperialOffWhenAbsentOrNull) {
  // Imperial left out and imperial null both store false.
  for (const char* imperial : {"", R"(,"imperial":null)"}) {
    const auto answer = call(
        "set_tray_prefs",
        std::string(R"({"persianDigits":true,"gregorian":false,"persian":true)") + imperial + "}");
    EXPECT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(answer.payload, "null");
    // Fields in the order persianDigits, gregorian, persian, imperial, matching the JSON above.
    EXPECT_EQ(snapshot_shell_state(*app).tray, (TrayPrefs{true, false, true, false}));
    // The saved text uses snake_case keys and opens with the tray object.
    EXPECT_TRUE(saved()->starts_with(
        R"({"tray":{"persian_digits":true,"gregorian":false,"persian":true,"imperial":false},)"));
  }
  // An unknown key such as "x" is ignored rather than refused.
  EXPECT_TRUE(
      call("set_tray_prefs",
           R"({"persianDigits":false,"gregorian":true,"persian":false,"imperial":true,"x":1})")
          .ok);
  EXPECT_EQ(snapshot_shell_state(*app).tray, (TrayPrefs{false, true, false, true}));
}

// All nine fields are set. The second call shows that each call replaces the whole record: omitted
// or null fields go back to defaults instead of keeping earlier values.
TEST_F(Dispatch, ShellPrefsReplaceAllNineFieldsEachTime) {
  ASSERT_TRUE(call("set_shell_prefs",
                   R"({"channel":"preview","startMinimized":true,"locale":"fa","weekStart":0,)"
                   R"("weekend":[6],"widgetTheme":"dark","groups":["iran"],"picks":["a","b"],)"
                   R"("era":"imperial"})")
                  .ok);
  ShellState expected;
  expected.channel = "preview";
  expected.start_minimized = true;
  expected.locale = "fa";
  expected.week_start = 0;
  expected.weekend = std::vector<std::uint8_t>{6};
  expected.widget_theme = "dark";
  expected.groups = std::vector<std::string>{"iran"};
  expected.picks = {"a", "b"};
  expected.era = "imperial";
  EXPECT_EQ(snapshot_shell_state(*app), expected);
  // The saved text equals write_shell_state of the whole expected state.
  EXPECT_EQ(saved(), write_shell_state(expected).value());

  // Left out or null: cleared; picks absent: an empty list.
  ASSERT_TRUE(
      call("set_shell_prefs", R"({"channel":"stable","startMinimized":false,"locale":null})").ok);
  ShellState cleared;
  cleared.channel = "stable";
  cleared.start_minimized = false;
  EXPECT_EQ(snapshot_shell_state(*app), cleared);
  EXPECT_EQ(saved(), write_shell_state(cleared).value());
}

TEST_F(Dispatch, NotificationPrefsAndPersonalEventsTakeObjectsOrArrays) {
  // In the object form the unknown "sound" is ignored and the absent "personal" becomes false,
  // while an absent holidayTime is refused.
  ASSERT_TRUE(call("set_notification_prefs",
                   R"({"prefs":{"holidays":true,"holidayTime":"18:00","festivals":false,)"
                   R"("locale":"fa","sound":"bell"}})")
                  .ok);
  EXPECT_EQ(snapshot_shell_state(*app).notifications,
            (NotificationPrefs{true, "18:00", false, false, "fa"}));
  // The array form is positional: holidays, holidayTime, festivals, personal, locale.
  ASSERT_TRUE(call("set_notification_prefs", R"({"prefs":[false,"7",true,true,"en"]})").ok);
  EXPECT_EQ(snapshot_shell_state(*app).notifications,
            (NotificationPrefs{false, "7", true, true, "en"}));

  // Mixes the object form with the positional array form: id, title, calendar, month, day, year,
  // repeat, remind, remindTime.
  const std::string events = R"({"events":[)" + std::string(kEvent) +
                             R"(,["e2","t","gregorian",2,29,2024,"once",false,"10:00"]]})";
  ASSERT_TRUE(call("set_personal_events", events).ok);
  const auto personal = snapshot_shell_state(*app).personal;
  ASSERT_EQ(personal.size(), 2u);
  EXPECT_EQ(personal[0],
            (PersonalEvent{"e1", "Birthday", "jalali", 1, 2, 1404, "yearly", true, "09:00"}));
  EXPECT_EQ(personal[1].calendar, "gregorian");
  EXPECT_TRUE(saved()->find(R"("remindTime":"10:00")") != std::string::npos);

  ASSERT_TRUE(call("set_personal_events", R"({"events":[]})").ok);
  EXPECT_TRUE(snapshot_shell_state(*app).personal.empty());
  // An empty list clears the events, and the saved text parses back with none.
  EXPECT_EQ(parse_shell_state(*saved()).value().personal.size(), 0u);
}

// With nothing installed, package_info and package_file answer null. check_package matches channel
// names by case, so "Stable" is unknown, while "stable" fails as unreachable because the fake
// shell has no server.
TEST_F(Dispatch, PackageCommandsAnswerNullOrTheCheck) {
  // Nothing installed, and the fake shell reaches no server.
  EXPECT_EQ(call("package_info", "{}").payload, "null");
  EXPECT_TRUE(call("package_info", "{}").ok);
  EXPECT_EQ(call("package_file", R"({"name":"events.json"})").payload, "null");
  const auto unknown = call("check_package", R"({"channel":"Stable"})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.payload, "unknown channel");
  const auto offline = call("check_package", R"({"channel":"stable"})");
  EXPECT_FALSE(offline.ok);
  EXPECT_EQ(offline.payload, "offline or unreachable");
  app->threads().wait_idle();
}

// The dialog is offered the whole name, plus one filter when text follows the last dot: "notes."
// gets none, ".ics" and "a.b.c.ics" get ics, and a non-ASCII extension works. The fake dialog's
// default answer is a cancel, which the command answers as "false".
TEST_F(Dispatch, SaveProposesTheWholeNameWithOneFilterForTheExtensionAfterTheLastDot) {
  auto dialog = std::static_pointer_cast<platform::fake::FakeSaveDialog>(
      platform::try_state<platform::SaveDialog>(*app));
  ASSERT_NE(dialog, nullptr);
  using Filters = std::vector<platform::FileFilter>;
  const std::pair<std::string, Filters> cases[] = {
      {"salvek-1404.ics", {{"ics", {"ics"}}}},
      {"notes", {}},
      {"notes.", {}},
      {"a.b.c.ics", {{"ics", {"ics"}}}},
      {".ics", {{"ics", {"ics"}}}},
      {"ایران.متن", {{"متن", {"متن"}}}},
      {"", {}},
  };
  for (const auto& [name, filters] : cases) {
    // append_string writes the name as an escaped JSON string, so non-ASCII and empty names arrive
    // unchanged.
    std::string args = R"({"fileName":)";
    kelm::json::append_string(args, name);
    args += R"(,"contents":"x"})";
    const auto answer = call("save_text_file", args);
    EXPECT_EQ(answer.payload, "false") << "cancelled: " << name;
    ASSERT_FALSE(dialog->shown().empty());
    EXPECT_EQ(dialog->shown().back(), (platform::SaveDialogOptions{name, filters})) << name;
  }

  // A dialog error becomes a failed answer carrying the dialog's text.
  dialog->answer(std::unexpected(std::string("no dialog today")));
  const auto failed = call("save_text_file", R"({"fileName":"a.ics","contents":"x"})");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.payload, "no dialog today");
  app->threads().wait_idle();
}

TEST_F(Dispatch, PrintMainWindowPrintsOnlyTheMainWindowAndNeverCreatesIt) {
  // Only the tray window exists. Invoking from it is refused with "no main window", main is not
  // created, and the tray records no operation.
  platform::WindowConfig popover;
  popover.label = "tray";
  ASSERT_TRUE(app->build_window(popover));
  const auto refused = app->invoke("tray", "print_main_window").get();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "no main window");
  EXPECT_EQ(app->find_window("main"), nullptr);
  EXPECT_TRUE(app->window("tray")->operations().empty());

  // Runs posted main-thread work, then builds main from the configuration's first window.
  app->drain_main();
  ASSERT_TRUE(app->build_window(app->config().windows.front()));
  const auto printed = app->invoke("tray", "print_main_window").get();
  EXPECT_TRUE(printed.ok);
  EXPECT_EQ(printed.payload, "null");
  // The print goes to the main window, not to the calling tray window.
  EXPECT_EQ(app->window("main")->operations(), std::vector<std::string>{"print"});
}

}  // namespace
}  // namespace salvek
