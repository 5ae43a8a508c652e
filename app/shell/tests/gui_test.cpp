// The GTK shell with real web views, under Xvfb and a private session bus:
// the program's page, the page policy, the command bridge with its access
// tables, navigation, windows and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "gui_fixture.hpp"
#include "kelm/json/json_record.hpp"
#include "platform/gtk/bridge/access.hpp"
#include "platform/web/web_view.hpp"
#include "src/commands/dispatch.hpp"
#include "src/common/read_file.hpp"
#include "src/packages/packages.hpp"
#include "src/preferences/store.hpp"
#include "src/start/setup.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using platform::App;
using platform::AppHandle;
using testing::Gui;
using testing::kWait;
using testing::page_loaded;
using testing::page_uri;
using testing::pump_until;
using testing::run_script;
using testing::setup_without_package_checks;

// The program's own dispatcher, recording the name of every call it is given.
struct ProgramCommands {
  std::mutex mutex;
  std::vector<std::string> names;

  platform::CommandHandler handler() {
    return [this](const AppHandle& app, platform::Invocation& call) {
      {
        std::lock_guard lock(mutex);
        names.push_back(call.command);
      }
      return dispatch_command(app, call);
    };
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return names;
  }
};

TEST_F(Gui, ProgramPageShowsVersionTakesThePendingDayAndReceivesEvents) {
  ProgramCommands commands;
  auto app = build(make_context(), commands.handler(), setup_without_package_checks);
  ASSERT_TRUE(app);
  ASSERT_NE(app->find_window("main"), nullptr) << "setup opens the main window";
  wait_loaded(*app, "main");
  EXPECT_EQ(page_uri(*app, "main"), "salvek://localhost/index.html");
  ASSERT_TRUE(pump_until(
      [&] {
        const auto names = commands.taken();
        return std::ranges::find(names, "take_open_day") != names.end();
      },
      kWait));
  EXPECT_EQ(js(*app, "main",
               "return [document.getElementById('product').textContent,"
               " document.getElementById('version').textContent]"),
            R"(["Salvek","0.3.18"])");
  // The built-in package, served from the core's copy.
  EXPECT_EQ(
      js(*app, "main",
         "const r = await fetch('/data/events.json');"
         " return [r.status, r.headers.get('content-type'), (await r.json()).schema_version]"),
      R"([200,"application/json",1])");

  ASSERT_TRUE(app->emit_to("main", "open-day", "2460000"));
  ASSERT_TRUE(app->emit("package-installed", "null"));
  const auto day = [&] {
    return js(*app, "main", "return document.getElementById('day').textContent");
  };
  ASSERT_TRUE(pump_until([&] { return day().find("2460000") != std::string::npos; }, kWait));
  EXPECT_EQ(day(), R"x("Day 2460000 (2023-02-24)")x");
  EXPECT_EQ(js(*app, "main", "return document.getElementById('package').hidden"), "false");
}

TEST_F(Gui, ProgramPageSavesPreferencesThroughTheCommandsAndGetsRejectionTexts) {
  auto app = build(make_context(), dispatch_command, setup_without_package_checks);
  ASSERT_TRUE(app);
  wait_loaded(*app, "main");
  EXPECT_EQ(js(*app, "main",
               "return await salvek.invoke('set_shell_prefs',"
               " {channel: 'preview', startMinimized: true, weekend: [6], picks: ['a']})"),
            "null");
  EXPECT_EQ(js(*app, "main",
               "try { await salvek.invoke('set_shell_prefs', {channel: 'stable',"
               " startMinimized: false, weekStart: 300}); return 'resolved' }"
               " catch (e) { return e }"),
            R"("invalid args `weekStart` for command `set_shell_prefs`: invalid value: integer )"
            R"(`300`, expected u8")");
  EXPECT_EQ(read_file(home() / "org.salvek.Salvek" / "shell-state.json", kPreferencesFileCap),
            R"({"tray":null,"notifications":null,"personal":[],"channel":"preview",)"
            R"("start_minimized":true,"locale":null,"week_start":null,"weekend":[6],)"
            R"("groups":null,"picks":["a"],"widget_theme":null,"era":null})");
}

// A page's calls that reach the main thread only after their window was
// destroyed: sent as the page closed, or while the main thread was busy.
TEST_F(Gui, CallsQueuedBehindTheWindowsDestroyStillRunAndTheirAnswersAreDropped) {
  ProgramCommands commands;
  auto app = build(make_context(), commands.handler(), setup_without_package_checks);
  ASSERT_TRUE(app);
  wait_loaded(*app, "main");
  const auto window = app->find_window("main");
  ASSERT_NE(window, nullptr);
  // The window as its web view sees it: where the page's messages arrive.
  auto* owner = dynamic_cast<platform::web::ViewOwner*>(window.get());
  ASSERT_NE(owner, nullptr);

  // Counts the answers given and the replies let go.
  struct Reply final : platform::web::MessageReply {
    explicit Reply(std::atomic<int>& answered, std::atomic<int>& gone)
        : answered_(answered), gone_(gone) {}
    ~Reply() override { ++gone_; }
    void answer(const std::string&) override { ++answered_; }
    std::atomic<int>& answered_;
    std::atomic<int>& gone_;
  };
  std::atomic<int> answered = 0;
  std::atomic<int> gone = 0;
  const char* messages[] = {
      R"({"id":1,"cmd":"set_shell_prefs","args":{"channel":"preview","startMinimized":true}})",
      R"({"id":2,"cmd":"window.title"})",
      R"({"id":3,"cmd":"set_personal_events","args":{"events":[{"id":"b","title":"Birthday",)"
      R"("calendar":"jalali","month":2,"day":14,"year":1370,"repeat":"yearly","remind":true,)"
      R"("remindTime":"09:00"}]}})",
  };
  // The messages are read on a worker and handed to the main thread, which
  // runs nothing before the window is gone: the loop does not turn in between.
  for (const char* message : messages)
    owner->message(message, std::make_unique<Reply>(answered, gone));
  ASSERT_TRUE(window->destroy());
  EXPECT_EQ(app->find_window("main"), nullptr);

  ASSERT_TRUE(pump_until([&] { return gone == 3; }, kWait));
  EXPECT_EQ(commands.taken(), (std::vector<std::string>{"set_shell_prefs", "set_personal_events"}));
  EXPECT_EQ(answered, 0) << "no page is left to answer";
  const ShellState state = snapshot_shell_state(*app);
  EXPECT_EQ(state.channel, "preview");
  ASSERT_EQ(state.personal.size(), 1u);
  EXPECT_EQ(state.personal[0].title, "Birthday");
  EXPECT_EQ(read_file(home() / "org.salvek.Salvek" / "shell-state.json", kPreferencesFileCap),
            write_shell_state(state).value());
}

TEST_F(Gui, PackageCommandsAnswerThroughTheBridgeAndAHostileNameGetsNull) {
  // An installed package as an install leaves it.
  const auto packages = home() / "org.salvek.Salvek" / "packages";
  std::filesystem::create_directories(packages / "7-31");
  const auto write = [](const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  write(packages / "state.json", R"({"channel":"stable","seq":31,"package_version":7,"dir":"7-31",)"
                                 R"("created_at":"2027-01-01T00:00:00Z"})");
  write(packages / "7-31" / "manifest.json",
        R"({"schema_version":1,"package_version":7,"channel":"stable","seq":31,)"
        R"("created_at":"2027-01-01T00:00:00Z","min_app_version":"0","files":[)"
        R"({"name":"events.json","sha256":"00","bytes":14}],"key_id":"k","signature":"s"})");
  write(packages / "7-31" / "events.json", R"({"events":[]})");
  write(packages / "7-31" / "other.json", "{}");

  auto app = build(make_context(), dispatch_command, setup_without_package_checks);
  ASSERT_TRUE(app);
  wait_loaded(*app, "main");
  // Member by member: a script's result loses its key order on the way back.
  EXPECT_EQ(js(*app, "main",
               "const i = await salvek.invoke('package_info');"
               " return [Object.keys(i).length, i.channel, i.packageVersion, i.seq, i.createdAt]"),
            R"([4,"stable",7,31,"2027-01-01T00:00:00Z"])");
  EXPECT_EQ(js(*app, "main", "return await salvek.invoke('package_file', {name: 'events.json'})"),
            R"("{\"events\":[]}")");
  for (const char* name :
       {"../state.json", "manifest.json", "other.json", "/etc/passwd", "events.json/..", ""}) {
    EXPECT_EQ(js(*app, "main",
                 "return await salvek.invoke('package_file', {name: " +
                     kelm::json::to_json(std::string(name)) + "})"),
              "null")
        << name;
  }
  EXPECT_EQ(
      js(*app, "main",
         "try { await salvek.invoke('check_package', {channel: 'Stable'}); return 'resolved' }"
         " catch (e) { return e }"),
      R"("unknown channel")");
}

TEST_F(Gui, PolicyRunsOwnAndHashedScriptsAndBlocksTheRest) {
  auto app = build(fixture_context(), nullptr);
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  EXPECT_EQ(js(*app, "main", "return [window.fileRan, window.inlineRan]"), "[true,true]");

  // A script element the page adds at run time has no hash, and eval is not
  // allowed at all.
  EXPECT_EQ(js(*app, "main", R"(
      const s = document.createElement('script');
      s.textContent = 'window.addedRan = true';
      document.head.append(s);
      let evaluated = 'ran';
      try { eval('1'); } catch (e) { evaluated = 'blocked'; }
      await new Promise(r => setTimeout(r, 200));
      return [window.addedRan === true, evaluated, window.violations.length > 0])"),
            R"([false,"blocked",true])");

  // The policy header comes with every answer of the scheme; unknown paths 404.
  const std::string expected_policy = js(
      *app, "main", "return (await fetch('/index.html')).headers.get('content-security-policy')");
  EXPECT_NE(expected_policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-"),
            std::string::npos)
      << expected_policy;
  EXPECT_EQ(js(*app, "main", "return (await fetch('/nope')).status"), "404");

  // Another page's inline script is not among the hashes.
  open(*app, "second", "second.html");
  EXPECT_EQ(js(*app, "second", "return [window.fileRan, window.unhashedRan === true]"),
            "[true,false]");
}

TEST_F(Gui, CommandsRoundTripAndTheAccessTablesHoldPerWindow) {
  auto app = build(fixture_context(), [](const AppHandle&, platform::Invocation& call) {
    if (call.command == "echo") {
      call.responder.resolve(std::get<std::string>(call.args));
      return true;
    }
    if (call.command == "later") {
      // Answered from another thread, as runtime tasks do.
      auto responder = std::make_shared<platform::Responder>(std::move(call.responder));
      std::thread([responder, window = call.window] {
        responder->resolve("\"" + window + "\"");
      }).detach();
      return true;
    }
    if (call.command == "fail") {
      call.responder.reject("it \"broke\"");
      return true;
    }
    return false;
  });
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  open(*app, "tray", "index.html");

  EXPECT_EQ(js(*app, "main", "return await salvek.invoke('echo', {a: [1, 2], s: 'x'})"),
            R"({"a":[1,2],"s":"x"})");
  EXPECT_EQ(js(*app, "tray", "return await salvek.invoke('later')"), R"("tray")");
  const auto rejection = [&](std::string_view label, std::string_view cmd) {
    return js(*app, label,
              "try { await salvek.invoke('" + std::string(cmd) +
                  "'); return 'resolved'; } catch (e) { return e; }");
  };
  EXPECT_EQ(rejection("main", "fail"), R"("it \"broke\"")");
  EXPECT_EQ(rejection("main", "nope"), R"("Command nope not found")");

  // The shell's own operations, through the access tables.
  EXPECT_EQ(js(*app, "tray", "return await salvek.invoke('app.version')"), R"("1.2.3")");
  EXPECT_EQ(js(*app, "tray", "return await salvek.invoke('window.scale_factor')"), "1");
  EXPECT_EQ(rejection("tray", "notification.show"),
            R"("command notification.show is not allowed in the window tray")");
  EXPECT_EQ(rejection("tray", "process.restart"),
            R"("command process.restart is not allowed in the window tray")");
  EXPECT_EQ(rejection("main", "window.hide"),
            R"("command window.hide is not allowed in the window main")");
  // Main passes the table; without its plug-in the shell has no such operation.
  EXPECT_EQ(rejection("main", "notification.show"),
            R"("notification.show is not supported by this shell")");
}

TEST_F(Gui, EventsReachListeningPagesByLabelOrAll) {
  auto app = build(fixture_context(), nullptr);
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  open(*app, "tray", "index.html");
  for (const char* label : {"main", "tray"}) {
    js(*app, label, R"(
        window.got = [];
        await salvek.listen('ping', (e) => window.got.push(e.payload));
        return null)");
  }
  ASSERT_TRUE(app->emit_to("main", "ping", R"({"to":"main"})"));
  ASSERT_TRUE(app->emit("ping", "[1,\"</script>\\u2028\"]"));
  ASSERT_TRUE(app->emit("unheard", "1"));
  const auto got = [&](const char* label) { return js(*app, label, "return window.got"); };
  ASSERT_TRUE(pump_until([&] { return got("tray") != "[]"; }, kWait));
  ASSERT_TRUE(
      pump_until([&] { return got("main").find("</script>") != std::string::npos; }, kWait));
  // The payload arrives intact, characters that end a script or a line included.
  EXPECT_EQ(got("main"), "[{\"to\":\"main\"},[1,\"</script>\u2028\"]]");
  EXPECT_EQ(got("tray"), "[[1,\"</script>\u2028\"]]");

  // A page may emit to another window through the shell.
  js(*app, "tray", "await salvek.emitTo('main', 'ping', 'from tray'); return null");
  ASSERT_TRUE(
      pump_until([&] { return got("main").find("from tray") != std::string::npos; }, kWait));
}

// A command handler that records, in order, the arguments of every "record"
// call it is given.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> calls;

  platform::CommandHandler handler() {
    return [this](const AppHandle&, platform::Invocation& call) {
      if (call.command != "record") return false;
      std::lock_guard lock(mutex);
      calls.push_back(std::get<std::string>(call.args));
      call.responder.resolve("null");
      return true;
    };
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

TEST_F(Gui, OnlyTheTopFrameOfTheProgramsPageReachesTheBridge) {
  Recorder recorder;
  // The program's policy lets no frame of another origin run a script at all;
  // here one may, to show that the bridge does not rest on the policy alone.
  auto context = fixture_context();
  for (auto& directive : context.csp) {
    if (directive.name == "script-src") directive.sources.push_back("salvek:");
  }
  auto app = build(std::move(context), recorder.handler());
  ASSERT_TRUE(app);
  open(*app, "main", "framed.html");
  ASSERT_TRUE(
      pump_until([&] { return js(*app, "main", "return window.frameSaid") != "null"; }, kWait));
  // The frame sees no channel and no page API, and cannot reach the relay.
  EXPECT_EQ(js(*app, "main",
               "const s = JSON.parse(window.frameSaid); return [s.channel, s.api, s.relayed]"),
            R"([false,"undefined","SecurityError"])");
  // The page itself still can.
  EXPECT_EQ(js(*app, "main", "return await salvek.invoke('record', {from: 'page'})"), "null");
  EXPECT_EQ(recorder.taken(), std::vector<std::string>{R"({"from":"page"})"});
}

TEST_F(Gui, CallsRunInTheOrderThePageMadeThemWhateverTheirSize) {
  Recorder recorder;
  auto app = build(fixture_context(), recorder.handler());
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  // Every fifth call carries a megabyte, so the calls take unequal times to
  // read.
  EXPECT_EQ(js(*app, "main", R"(
      const big = 'x'.repeat(1 << 20);
      await Promise.all([...Array(40).keys()].map(
          (i) => salvek.invoke('record', i % 5 ? {i} : {i, big})));
      return null)"),
            "null");
  const auto calls = recorder.taken();
  ASSERT_EQ(calls.size(), 40u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_TRUE(calls[i].starts_with("{\"i\":" + std::to_string(i) + (i % 5 ? "}" : ",")))
        << i << ": " << calls[i].substr(0, 20);
  }
}

TEST_F(Gui, AnOversizeMessageIsRefusedUnreadAndTheWindowGoesOn) {
  Recorder recorder;
  auto app = build(fixture_context(), recorder.handler());
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  const auto refused = [](const std::string& answer) {
    return answer.starts_with(R"("invalid bridge message: 524)") &&
           answer.ends_with(R"( bytes, more than the 4194304 a message may have")");
  };
  // Through the page's API, and straight to the relay past the API's own check.
  EXPECT_PRED1(refused, js(*app, "main", R"(
      try {
        await salvek.invoke('record', {s: 'x'.repeat(5 << 20)});
        return 'resolved';
      } catch (e) { return e; })"));
  EXPECT_EQ(
      js(*app, "main", R"(
      const message = JSON.stringify({id: 7, cmd: 'record', args: {s: 'x'.repeat(5 << 20)}});
      const answer = new Promise((resolve) => window.addEventListener('salvek:answer', (e) => {
        if (e.detail.startsWith('7')) resolve(e.detail);
      }));
      window.dispatchEvent(new CustomEvent('salvek:call', {detail: '7:' + message}));
      return await answer)"),
      R"("7!invalid bridge message: at least 5242919 bytes, more than the 4194304 a message may have")");
  EXPECT_TRUE(recorder.taken().empty());
  EXPECT_EQ(js(*app, "main", "return await salvek.invoke('record', {after: true})"), "null");
  EXPECT_EQ(recorder.taken(), std::vector<std::string>{R"({"after":true})"});
}

// The largest message the shell takes, in bytes of UTF-8; the relay keeps
// the same cap.
constexpr std::size_t kCap = 4 * 1024 * 1024;

TEST_F(Gui, TheRelayPassesAMessageOfTheCapAndRefusesOneByteMore) {
  Recorder recorder;
  auto app = build(fixture_context(), recorder.handler());
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  // A message of exactly `bytes` bytes: its string filled with `fill`, then
  // ASCII for what is left.
  js(*app, "main", R"(
      window.sized = (bytes, fill) => {
        const bare = JSON.stringify({id: 9, cmd: 'record', args: {s: ''}});
        const room = bytes - bare.length;
        const each = new TextEncoder().encode(fill).length;
        const s = fill.repeat(Math.floor(room / each)) + 'x'.repeat(room % each);
        return JSON.stringify({id: 9, cmd: 'record', args: {s}});
      };
      return null)");
  const std::string over = std::to_string(kCap + 1) + " bytes, more than the " +
                           std::to_string(kCap) + " a message may have\"";
  struct Case {
    const char* fill;
    std::size_t bytes;
    std::string answer;  // "" passes
  };
  // A UTF-16 unit takes one to three bytes of UTF-8 and a surrogate pair
  // four: the relay's count must agree with the shell's.
  const Case cases[] = {
      {"x", kCap, ""},                                                  // one byte each
      {"x", kCap + 1, "\"9!invalid bridge message: at least " + over},  // refused uncounted
      {"\u00e9", kCap, ""},                                             // two bytes each
      {"\u20ac", kCap + 1, "\"9!invalid bridge message: " + over},      // three
      {"\U0001F600", kCap, ""},                                         // four for two
      {"\U0001F600", kCap + 1, "\"9!invalid bridge message: " + over},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fill) + " " + std::to_string(c.bytes));
    const auto before = recorder.taken().size();
    const std::string answer =
        js(*app, "main",
           "const m = sized(" + std::to_string(c.bytes) + ", " +
               kelm::json::to_json(std::string(c.fill)) +
               "); return [new TextEncoder().encode(m).length, await toRelay(9, m)].join(' ')");
    ASSERT_TRUE(answer.starts_with("\"" + std::to_string(c.bytes) + " ")) << answer.substr(0, 40);
    const std::string relayed = "\"" + answer.substr(answer.find(' ') + 1);
    const auto calls = recorder.taken();
    if (c.answer.empty()) {
      EXPECT_EQ(relayed, R"("9:{\"id\":9,\"ok\":true,\"value\":null}")");
      ASSERT_EQ(calls.size(), before + 1);
      EXPECT_EQ(calls.back().size(),
                c.bytes - std::string_view(R"({"id":9,"cmd":"record","args":})").size());
    } else {
      EXPECT_EQ(relayed, c.answer);
      EXPECT_EQ(calls.size(), before);
    }
  }
}

// The peak resident size of this process since the last reset_peak_rss(), in
// bytes. Pages run in WebKit's web process; a page's message counts here only
// once it is copied out to the window's side.
std::size_t peak_rss() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  ADD_FAILURE() << "no VmHWM in /proc/self/status";
  return 0;
}

void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

TEST_F(Gui, AHugeMessageStraightToTheRelayIsRefusedWithoutLeavingThePage) {
  Recorder recorder;
  auto app = build(fixture_context(), recorder.handler());
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  constexpr std::size_t kHuge = 100 << 20;
  js(*app, "main", "window.huge = 'x'.repeat(" + std::to_string(kHuge) + "); return null");
  reset_peak_rss();
  const std::size_t start = peak_rss();
  EXPECT_EQ(js(*app, "main", "return await toRelay(1, window.huge)"),
            "\"1!invalid bridge message: at least " + std::to_string(kHuge) +
                " bytes, more than the " + std::to_string(kCap) + " a message may have\"");
  // The peak may read a little below the start, as the kernel's counts lag.
  const std::size_t growth = std::max(peak_rss(), start) - start;
  EXPECT_LT(growth, kHuge / 2) << "the window process's peak grew by " << (growth >> 20) << " MiB";
  EXPECT_TRUE(recorder.taken().empty());
}

TEST_F(Gui, PagesCannotLeaveTheOriginOrOpenWindows) {
  auto app = build(fixture_context(), nullptr);
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  js(*app, "main", "location.href = 'https://example.org/'; return null");
  EXPECT_EQ(js(*app, "main", "return window.open('https://example.org/') === null"), "true");
  pump_until([] { return false; }, 500ms);
  EXPECT_EQ(page_uri(*app, "main"), "salvek://localhost/index.html");
  EXPECT_EQ(app->find_window("example"), nullptr);
}

TEST_F(Gui, WindowWorkRunsOnTheMainThreadAndFailsElsewhere) {
  auto app = build(fixture_context(), nullptr);
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  platform::WindowConfig again;
  again.label = "main";
  EXPECT_FALSE(app->build_window(again));

  // Another thread gets the rule's error at once, and posts the work instead.
  std::vector<std::string> refused;
  std::optional<bool> visible_after_hide;
  std::optional<double> scale;
  bool ran_on_main = false;
  std::thread worker([&] {
    auto window = app->find_window("main");
    for (const auto& error :
         {window->hide().error(), window->is_visible().error(), window->set_focus().error(),
          app->build_window(again).error(), app->monitor_from_point(0, 0).error()})
      refused.push_back(error);
    (void)app->run_on_main_thread([&, window] {
      (void)window->hide();
      visible_after_hide = window->is_visible().value_or(true);
      scale = window->scale_factor().value_or(0);
      (void)window->show();
      (void)window->set_position({40, 30});
      ran_on_main = app->is_main_thread();
    });
  });
  worker.join();
  EXPECT_EQ(refused, std::vector<std::string>(5, std::string(platform::kNotOnMainThread)));
  EXPECT_EQ(app->find_window("main")->is_visible(), true) << "nothing was done off the thread";
  ASSERT_TRUE(pump_until([&] { return ran_on_main; }, kWait));
  EXPECT_EQ(visible_after_hide, false);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(app->find_window("main")->is_visible(), true);

  bool at_once = false;
  ASSERT_TRUE(app->run_on_main_thread([&] { at_once = true; }));
  EXPECT_TRUE(at_once);

  const auto monitor = app->monitor_from_point(10, 10);
  ASSERT_TRUE(monitor && *monitor);
  EXPECT_EQ((*monitor)->x, 0);
  EXPECT_GT((*monitor)->width, 0u);
  const auto outside = app->monitor_from_point(-5000, -5000);
  ASSERT_TRUE(outside);
  EXPECT_FALSE(*outside);

  std::vector<platform::WindowEvent> events;
  auto window = app->find_window("main");
  ASSERT_TRUE(window->on_window_event([&](platform::WindowEvent e) { events.push_back(e); }));
  ASSERT_TRUE(window->destroy());
  EXPECT_EQ(app->find_window("main"), nullptr);
  EXPECT_EQ(events.back(), platform::WindowEvent::destroyed);
  EXPECT_EQ(window->show().error(), platform::kWindowClosed);
}

TEST_F(Gui, AWorkerWaitingForTheMainThreadGetsItsAnswerWhileTheLoopIsBusy) {
  auto app = build(fixture_context(), nullptr);
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  std::vector<std::string> ran;  // main thread only
  std::promise<void> worker_waits;
  auto waits = worker_waits.get_future();
  // Queued first: work that keeps the main thread busy from before the worker
  // starts waiting until after.
  std::thread([&] {
    (void)app->run_on_main_thread([&] {
      waits.wait();
      std::this_thread::sleep_for(50ms);
      ran.push_back("busy");
    });
  }).join();
  auto answer = std::async(std::launch::async, [&] {
    worker_waits.set_value();
    return platform::wait_on_main_thread(*app, [&] {
      ran.push_back("dialog");
      return app->find_window("main")->is_visible().value_or(false);
    });
  });
  ASSERT_TRUE(pump_until([&] { return answer.wait_for(0ms) == std::future_status::ready; }, kWait));
  const auto visible = answer.get();
  ASSERT_TRUE(visible) << visible.error();
  EXPECT_TRUE(*visible) << "the work ran where window operations work";
  EXPECT_EQ(ran, (std::vector<std::string>{"busy", "dialog"}));
}

}  // namespace
}  // namespace salvek
