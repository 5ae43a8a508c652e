// The page side of the plug-ins through the real bridge: the access tables
// for every group from "main" and "tray", the URL opener's scope with a real
// default handler, the launch-at-login entry, the update operations, the save
// dialog and printing.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "kelm/json/json_reader.hpp"
#include "kelm/json/json_writer.hpp"
#include "src/commands/dispatch.hpp"
#include "src/common/read_file.hpp"
#include "src/start/setup.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using platform::App;
using platform::gtk::GtkSaveDialog;
using platform::gtk::testing::answer_save_dialogs;
using platform::gtk::testing::cancel_next_dialog;
using platform::gtk::testing::restart_requested;
using testing::kWait;
using testing::program_plugins;
using testing::pump_until;
using testing::setup_without_package_checks;

// Drives the program's plug-ins from real pages through the bridge and checks every answer as the
// JSON text of a two-element array, [true, value] or [false, rejection text]. The helpers ok,
// refused and not_allowed build those expected texts, and the Plugins fixture's call runs one
// salvek.invoke inside a window's page, stringifies the outcome there and reads the string back.
// Each test builds an app with every plug-in of the program, opens "main" and "tray" with a
// fixture page or the program's own page, then compares answers and inspects files under home().
// Saving adds a hook on the real save chooser that records each dialog shown and either answers it
// at once with `choose` or keeps it in `waiting` for the test to answer later.
std::string ok(std::string_view value_json) {
  return "[true," + std::string(value_json) + "]";
}

// The rejection text is appended through append_string so that quotes or other characters needing
// escapes come out as the page's JSON.stringify writes them; refused("x") gives [false,"x"].
std::string refused(std::string_view text) {
  std::string out = "[false,";
  kelm::json::append_string(out, text);
  return out + "]";
}

// The wording must match the bridge's refusal to the letter: not_allowed("app.exit", "main") gives
// [false,"command app.exit is not allowed in the window main"].
std::string not_allowed(std::string_view command, std::string_view window) {
  return refused("command " + std::string(command) + " is not allowed in the window " +
                 std::string(window));
}

// Binary mode reads back carriage returns and NUL bytes unchanged, and nullopt for a file that
// cannot be opened keeps a missing file apart from an empty one.
std::optional<std::string> file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Plugins : public testing::Gui {
 protected:
  // One call from the window's page: [true, its value] or [false, the
  // rejection text].
  std::string call(App& app, std::string_view label, std::string_view command,
                   std::string_view args = "{}") {
    // Made into text in the page: the object keys keep their order there.
    const auto text = js(app, label,
                         "let answer; try { answer = [true, await salvek.invoke('" +
                             std::string(command) + "', " + std::string(args) +
                             ")]; } catch (e) { answer = [false, e]; }"
                             " return JSON.stringify(answer)");
    // The script's result is the JSON text of a string, since JSON.stringify returns one; reading
    // it as a document holding a single string gives back the array text built in the page.
    const auto json = kelm::json::read_document_text<std::string>(
        text, [](kelm::json::Value& v, std::string& out) { return v.read(out); });
    // Anything but a string keeps the raw result behind a prefix, so a failed comparison shows
    // what the page actually returned.
    return json ? *json : "not a string: " + text;
  }

  // A fixture page in "main" and in "tray", every plug-in of the program.
  platform::AppHandle two_windows() {
    // No command dispatcher and no setup step: only the plug-ins' own operations answer. A failed
    // build is handed back as is, so the caller's ASSERT_TRUE reports it.
    auto app = build(fixture_context(), nullptr, {}, program_plugins());
    if (!app) return app;
    open(*app, "main", "index.html");
    open(*app, "tray", "index.html");
    return app;
  }
};

TEST_F(Plugins, EveryGroupAllowsItsRowsAndRefusesTheRestInMainAndTray) {
  auto app = two_windows();
  ASSERT_TRUE(app);
  const auto unsupported = [](std::string_view name) {
    return refused(std::string(name) + " is not supported by this shell");
  };
  struct Case {
    const char* window;
    const char* command;
    const char* args;
    std::string answer;
  };
  // Most groups have a row the access table allows and a row it refuses in each window; an "is not
  // supported by this shell" answer means the access check was passed and only the shell lacks the
  // operation.
  const Case cases[] = {
      {"main", "app.name", "{}", ok(R"("Fixture")")},
      {"tray", "app.shell_version", "{}", ok(R"("0.3.18")")},
      {"main", "app.exit", "{}", not_allowed("app.exit", "main")},
      {"tray", "app.set_theme", "{}", not_allowed("app.set_theme", "tray")},

      {"main", "event.emit", "{event: 'e'}", ok("null")},
      {"tray", "event.emit_to", "{target: 'main', event: 'e', payload: 1}", ok("null")},
      {"main", "event.clear", "{}", not_allowed("event.clear", "main")},
      {"tray", "event.clear", "{}", not_allowed("event.clear", "tray")},

      {"main", "image.size", "{}", unsupported("image.size")},
      {"tray", "image.from_bytes", "{}", unsupported("image.from_bytes")},
      {"main", "image.save", "{}", not_allowed("image.save", "main")},
      {"tray", "image.save", "{}", not_allowed("image.save", "tray")},

      // Every menu operation is allowed in both windows.
      {"main", "menu.new", "{}", unsupported("menu.new")},
      {"tray", "menu.popup", "{}", unsupported("menu.popup")},

      {"main", "path.join", "{}", unsupported("path.join")},
      {"tray", "path.resolve_directory", "{}", unsupported("path.resolve_directory")},
      {"main", "path.write", "{}", not_allowed("path.write", "main")},
      {"tray", "path.write", "{}", not_allowed("path.write", "tray")},

      {"main", "resources.close", "{}", unsupported("resources.close")},
      {"tray", "resources.close", "{}", unsupported("resources.close")},
      {"main", "resources.open", "{}", not_allowed("resources.open", "main")},
      {"tray", "resources.open", "{}", not_allowed("resources.open", "tray")},

      {"main", "tray.set_title", "{}", unsupported("tray.set_title")},
      {"tray", "tray.new", "{}", unsupported("tray.new")},
      {"main", "tray.set_position", "{}", not_allowed("tray.set_position", "main")},
      {"tray", "tray.destroy", "{}", not_allowed("tray.destroy", "tray")},

      {"main", "webview.list", "{}", unsupported("webview.list")},
      {"tray", "webview.size", "{}", unsupported("webview.size")},
      {"main", "webview.set_size", "{}", not_allowed("webview.set_size", "main")},
      {"tray", "webview.close", "{}", not_allowed("webview.close", "tray")},

      {"main", "window.title", "{}", ok(R"("main")")},
      {"tray", "window.is_maximized", "{}", ok("false")},
      {"main", "window.hide", "{}", not_allowed("window.hide", "main")},
      {"main", "window.set_size", "{}", not_allowed("window.set_size", "main")},
      {"tray", "window.show", "{}", not_allowed("window.show", "tray")},
      {"tray", "window.set_position", "{}", not_allowed("window.set_position", "tray")},
      {"tray", "window.close", "{}", not_allowed("window.close", "tray")},

      // Out of the web site's origin: refused before anything is sent.
      {"main", "http.fetch", "{url: 'https://example.org/'}",
       refused("the address https://example.org/ may not be fetched")},
      {"tray", "http.fetch", "{method: 'POST'}",
       refused("command http.fetch missing required key url")},
      {"tray", "http.fetch_cancel", "{}", unsupported("http.fetch_cancel")},
      {"main", "http.download", "{}", not_allowed("http.download", "main")},
      {"tray", "http.download", "{}", not_allowed("http.download", "tray")},

      {"main", "autostart.is_enabled", "{}", ok("false")},
      {"main", "autostart.toggle", "{}", not_allowed("autostart.toggle", "main")},
      {"tray", "autostart.enable", "{}", not_allowed("autostart.enable", "tray")},

      {"main", "notification.is_permission_granted", "{}", ok("true")},
      {"main", "notification.request_permission", "{}", ok(R"("granted")")},
      {"main", "notification.create_channel", "{}", unsupported("notification.create_channel")},
      // Shown through the desktop's service (the instance tests, which own
      // the bus name alone); its arguments are read first.
      {"main", "notification.show", "{body: 'b'}",
       refused("command notification.show missing required key title")},
      {"tray", "notification.request_permission", "{}",
       not_allowed("notification.request_permission", "tray")},

      {"main", "opener.reveal_item", "{path: '/tmp'}", unsupported("opener.reveal_item")},
      {"main", "opener.open_path", "{path: '/tmp'}", not_allowed("opener.open_path", "main")},
      {"tray", "opener.open_url", "{url: 'https://salvek.org/'}",
       not_allowed("opener.open_url", "tray")},

      {"main", "process.exit", "{}", not_allowed("process.exit", "main")},
      {"tray", "process.restart", "{}", not_allowed("process.restart", "tray")},

      {"main", "updater.download", "{}", unsupported("updater.download")},
      {"main", "updater.rollback", "{}", not_allowed("updater.rollback", "main")},
      {"tray", "updater.check", "{}", not_allowed("updater.check", "tray")},

      // No dialog is reachable from a page.
      {"main", "dialog.save", "{}", not_allowed("dialog.save", "main")},
      {"tray", "dialog.message", "{}", not_allowed("dialog.message", "tray")},
  };
  // Cases run in table order in one app, so a command with side effects earlier in the table is
  // seen by the rows after it.
  for (const auto& c : cases)
    EXPECT_EQ(call(*app, c.window, c.command, c.args), c.answer) << c.window << " " << c.command;

  // The autostart.enable call from "tray" was refused, so no autostart folder may exist under
  // home().
  EXPECT_FALSE(std::filesystem::exists(home() / "autostart")) << "the refused enable wrote nothing";
  // value_or(false) counts an error from is_visible as not visible, so a failed query fails the
  // test too.
  EXPECT_TRUE(app->find_window("main")->is_visible().value_or(false));
  EXPECT_TRUE(app->find_window("tray")->is_visible().value_or(false));

  // Restarting is allowed in main only, and waits for the main loop to let go.
  EXPECT_FALSE(restart_requested(*app));
  // The answer is null at once; only the request is recorded, so this test process keeps running
  // and restart_requested can be asked afterwards.
  EXPECT_EQ(call(*app, "main", "process.restart"), ok("null"));
  EXPECT_TRUE(restart_requested(*app));
}

TEST_F(Plugins, UpdateOperationsRunOffTheMainThreadAndAnswerWhatStoppedThem) {
  // An update address where nothing listens: both operations end at the
  // manifest, before anything is downloaded or replaced.
  auto plugins = program_plugins();
  // Port 1 on the loopback address: the connection fails quickly without leaving the machine.
  const std::string address = "https://127.0.0.1:1/desktop/latest.json";
  // std::get picks the UpdaterPlugin out of the last entry of the plug-in list, and only that
  // entry's endpoints are replaced.
  std::get<platform::UpdaterPlugin>(plugins.back()).endpoints = {address};
  auto app = build(fixture_context(), nullptr, {}, std::move(plugins));
  ASSERT_TRUE(app);
  open(*app, "main", "index.html");
  // Only this prefix is fixed; the reason after the address comes from the system and varies, so
  // the check uses starts_with.
  const std::string failed = "[false,\"the update manifest could not be read: " + address + ": ";
  for (const char* operation : {"updater.check", "updater.download_and_install"}) {
    // The second call in the message runs only when the expectation fails, to show the answer
    // actually given.
    EXPECT_TRUE(call(*app, "main", operation).starts_with(failed))
        << operation << ": " << call(*app, "main", operation);
  }
  // Neither failed update may ask for a restart.
  EXPECT_FALSE(restart_requested(*app));
}

TEST_F(Plugins, WindowQueriesDescribeTheCallersOwnWindowInPhysicalPixels) {
  auto app = two_windows();
  ASSERT_TRUE(app);
  EXPECT_EQ(call(*app, "tray", "window.title"), ok(R"("tray")"));
  // A scale factor of 1 makes physical and logical pixels equal, which is why the inner size below
  // is the plain 800 by 600.
  EXPECT_EQ(call(*app, "main", "window.scale_factor"), ok("1"));
  EXPECT_EQ(call(*app, "main", "window.inner_size"), ok(R"({"width":800,"height":600})"));
  EXPECT_EQ(call(*app, "main", "window.is_resizable"), ok("true"));
  EXPECT_EQ(call(*app, "main", "window.is_decorated"), ok("true"));
  EXPECT_EQ(call(*app, "main", "window.is_fullscreen"), ok("false"));
  EXPECT_EQ(call(*app, "main", "window.theme"), ok(R"("light")"));
  const std::string screen = R"("position":{"x":0,"y":0},"size":{"width":1280,"height":800},)"
                             R"("scaleFactor":1})";
  const auto monitor = call(*app, "main", "window.monitor_from_point", "{x: 10, y: 10}");
  // The monitor's description is matched from its position onward, with "]" closing the answer
  // array; what comes before it depends on the display.
  EXPECT_TRUE(monitor.ends_with(screen + "]")) << monitor;
  // A point outside every monitor gives null rather than a refusal.
  EXPECT_EQ(call(*app, "main", "window.monitor_from_point", "{x: -5000, y: 0}"), ok("null"));
  // An argument of the wrong type is refused with a text naming the key, the command, the value
  // given and the type expected.
  EXPECT_EQ(call(*app, "main", "window.monitor_from_point", "{x: 'left', y: 0}"),
            refused("invalid args `x` for command `window.monitor_from_point`: invalid type: "
                    "string \"left\", expected i32"));
  const auto monitors = call(*app, "main", "window.available_monitors");
  // Two closing brackets: the end of the list of monitors, then of the answer array.
  EXPECT_TRUE(monitors.ends_with(screen + "]]")) << monitors;

  // Xvfb has no window manager to carry the maximisation out; the request is
  // all there is to see.
  EXPECT_EQ(call(*app, "main", "window.is_maximized"), ok("false"));
  // Toggling answers null even though is_maximized will not change under Xvfb.
  EXPECT_EQ(call(*app, "main", "window.toggle_maximize"), ok("null"));
}

TEST_F(Plugins, OpenerStartsTheDefaultHandlerOnlyForAddressesInItsScope) {
  // GLib caches its XDG folders on first use; if they were read before home() was set, the handler
  // and defaults written below would not be found and the test would prove nothing.
  if (home() != g_get_user_data_dir() || home() != g_get_user_config_dir()) {
    GTEST_SKIP() << "GLib took its XDG folders before this test; run it in a process of its own "
                    "(ctest does)";
  }
  // A default handler for every kind of address tried below, which notes
  // each address it is started with.
  const auto opened = home() / "opened";
  const auto handler = home() / "handler.sh";
  // The handler appends its first argument as one line to `opened`, so the file lists every
  // address started, in order.
  std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  // owner_all sets the execute bit, without which the desktop entry's Exec line could not start
  // the script.
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(home() / "applications");
  // A handler exists for the kind of every address tried, the refused ones included, so a refusal
  // cannot pass merely because nothing could have opened the address.
  const char* kinds[] = {"x-scheme-handler/mailto", "x-scheme-handler/https",
                         "x-scheme-handler/javascript", "text/plain"};
  std::ofstream desktop(home() / "applications" / "salvek-test-handler.desktop");
  // mimeapps.list makes the one desktop entry the default for every kind, and %u hands the address
  // to the script as its first argument.
  std::ofstream defaults(home() / "mimeapps.list");
  desktop << "[Desktop Entry]\nType=Application\nName=Handler\nExec=" << handler.string()
          << " %u\nMimeType=";
  defaults << "[Default Applications]\n";
  for (const char* kind : kinds) {
    desktop << kind << ';';
    defaults << kind << "=salvek-test-handler.desktop\n";
  }
  desktop << '\n';
  desktop.close();
  defaults.close();
  std::ofstream(home() / "note.txt") << "note";

  auto app = two_windows();
  ASSERT_TRUE(app);
  const auto open = [&](std::string_view url) {
    std::string args = "{url: ";
    kelm::json::append_string(args, url);
    return call(*app, "main", "opener.open_url", args + "}");
  };
  const std::string note = "file://" + (home() / "note.txt").string();
  // A local file, a javascript address, a leading space and an upper-case MAILTO are all refused,
  // while the lower-case mailto below is opened: the scope compares the text as given.
  for (const std::string& url : {note, std::string("javascript:alert(1)"),
                                 std::string(" https://salvek.org/"), std::string("MAILTO:a@b")}) {
    EXPECT_EQ(open(url), refused("opener.open_url may not open the address " + url));
  }
  EXPECT_EQ(open("mailto:someone@example.org"), ok("null"));
  EXPECT_EQ(open("https://salvek.org/?q=1&r=2"), ok("null"));
  const std::string expected = "mailto:someone@example.org\nhttps://salvek.org/?q=1&r=2\n";
  // Waits until the log is at least as long as both expected lines together, since the handler
  // runs in its own process.
  ASSERT_TRUE(
      pump_until([&] { return file_text(opened).value_or("").size() >= expected.size(); }, kWait));
  // Keeps the loop running a little longer so that a late start of a refused address would still
  // reach the log before the final comparison.
  pump_until([] { return false; }, 300ms);
  EXPECT_EQ(file_text(opened), expected) << "nothing refused was started";
}

TEST_F(Plugins, LaunchAtLoginWritesAndRemovesOnlyItsOwnEntry) {
  const auto folder = home() / "autostart";
  std::filesystem::create_directories(folder);
  // Another program's entry in the same folder, which must come through unchanged.
  std::ofstream(folder / "other.desktop") << "[Desktop Entry]\nName=Other\n";
  // The entry's file name is the identifier followed by .desktop.
  const auto entry = folder / "org.salvek.Fixture.desktop";

  auto app = two_windows();
  ASSERT_TRUE(app);
  EXPECT_EQ(call(*app, "main", "autostart.is_enabled"), ok("false"));
  EXPECT_EQ(call(*app, "main", "autostart.enable"), ok("null"));
  EXPECT_EQ(call(*app, "main", "autostart.is_enabled"), ok("true"));
  const auto text = file_text(entry);
  ASSERT_TRUE(text);
  // The Exec line must name the running test binary itself, read through /proc/self/exe, followed
  // by --hidden.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_NE(text->find("\nExec=" + self + " --hidden\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("\nName=Fixture\n"), std::string::npos) << *text;

  EXPECT_EQ(call(*app, "main", "autostart.enable"), ok("null")) << "enabling twice is fine";
  EXPECT_EQ(call(*app, "main", "autostart.disable"), ok("null"));
  EXPECT_EQ(call(*app, "main", "autostart.is_enabled"), ok("false"));
  EXPECT_EQ(call(*app, "main", "autostart.disable"), ok("null")) << "disabling twice is fine";
  // Listing the folder proves that disabling removed the entry and that writing it left no other
  // file behind.
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    left.push_back(item.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"other.desktop"}) << "no temporary file is left";
  EXPECT_EQ(file_text(folder / "other.desktop"), "[Desktop Entry]\nName=Other\n");
}

// The program with its own page and commands, and save dialogs answered by
// the test through the real chooser.
class Saving : public Plugins {
 protected:
  void SetUp() override {
    // The program's own context, command dispatcher and plug-ins, with the package checks left out
    // of setup.
    app = build(make_context(), dispatch_command, setup_without_package_checks, program_plugins());
    ASSERT_TRUE(app);
    wait_loaded(*app, "main");
    answer_save_dialogs(*app,
                        [this](const GtkSaveDialog::Shown& shown, GtkSaveDialog::Answer answer) {
                          this->shown.push_back(shown);
                          if (hold) {
                            waiting[shown.current_name] = std::move(answer);
                            return;
                          }
                          answer(choose);
                        });
  }

  // save_text_file from the main page.
  std::string save(std::string_view file_name, std::string_view contents) {
    std::string args = "{fileName: ";
    kelm::json::append_string(args, file_name);
    args += ", contents: ";
    kelm::json::append_string(args, contents);
    return call(*app, "main", "save_text_file", args + "}");
  }

  static std::string uri(const std::filesystem::path& path) { return "file://" + path.string(); }

  platform::AppHandle app;
  std::vector<GtkSaveDialog::Shown> shown;
  std::optional<std::string> choose;  // the location every dialog answers
  bool hold = false;                  // keep the dialogs open instead
  // The open dialogs by proposed name: the saves' tasks reach the main
  // thread in any order.
  std::map<std::string, GtkSaveDialog::Answer> waiting;
};

TEST_F(Saving, TheChooserProposesTheWholeNameAndOneFilterForTheLastExtension) {
  using Filters = std::vector<platform::FileFilter>;
  // The proposed name is kept whole; only the text after the last dot gives a filter, so
  // "salvek.1404.v2.ics" gets ics alone, ".ics" still counts, and no extension or a trailing dot
  // gives none.
  const std::pair<std::string, Filters> cases[] = {
      {"salvek-1404.ics", {{"ics", {"*.ics"}}}},
      {"notes", {}},
      {"notes.", {}},
      {"salvek.1404.v2.ics", {{"ics", {"*.ics"}}}},
      {".ics", {{"ics", {"*.ics"}}}},
  };
  for (const auto& [name, filters] : cases) {
    // choose is unset, so each dialog is cancelled and save_text_file answers false.
    EXPECT_EQ(save(name, "x"), ok("false")) << "cancelled: " << name;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().current_name, name);
    EXPECT_EQ(shown.back().filters, filters) << name;
    EXPECT_EQ(shown.back().title, std::nullopt) << name;
    EXPECT_FALSE(shown.back().has_parent) << name;
  }
}

TEST_F(Saving, WritesTheExactBytesReplacesAFileAndReportsTheSystemsErrors) {
  const auto file = home() / "year.ics";
  choose = uri(file);
  // Line breaks, non-Latin text and a NUL byte check that the bytes arrive unchanged; the NUL is
  // added separately because a string literal would end there.
  std::string text = "BEGIN:VCALENDAR\r\nSUMMARY:نوروز ☀\r\n";
  text += '\0';
  text += "end";
  EXPECT_EQ(save("year.ics", text), ok("true"));
  EXPECT_EQ(file_text(file), text);

  // The old file is longer than the new contents, so anything left past "short" would show the
  // file was not truncated.
  std::ofstream(file) << std::string(4096, 'x');
  EXPECT_EQ(save("year.ics", "short"), ok("true"));
  EXPECT_EQ(file_text(file), "short") << "replaced whole";

  // Empty contents give an existing, empty file, which file_text keeps apart from a missing one.
  EXPECT_EQ(save("year.ics", ""), ok("true"));
  EXPECT_EQ(file_text(file), "");

  choose = uri(home() / "missing" / "year.ics");
  // A location inside a missing folder is refused with the system's error text, and the folder is
  // not created.
  EXPECT_EQ(save("year.ics", "x"), refused("No such file or directory (os error 2)"));
  EXPECT_FALSE(std::filesystem::exists(home() / "missing"));

  // A remote location is refused with a text naming it; the rest of the wording is not fixed.
  choose = "sftp://example.org/year.ics";
  const auto remote = save("year.ics", "x");
  EXPECT_TRUE(remote.starts_with("[false,")) << remote;
  EXPECT_NE(remote.find("sftp://example.org/year.ics"), std::string::npos) << remote;
}

TEST_F(Saving, AReadOnlyFolderGivesTheSystemsErrorAndNoFile) {
  // Root ignores the folder's permission bits, so the write would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder is writable for root";
  const auto folder = home() / "locked";
  std::filesystem::create_directories(folder);
  // Read and search but no write permission: files cannot be created in the folder.
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  choose = uri(folder / "year.ics");
  EXPECT_EQ(save("year.ics", "x"), refused("Permission denied (os error 13)"));
  EXPECT_FALSE(std::filesystem::exists(folder / "year.ics"));
  // Gives write permission back to the owner so the folder can be deleted again.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST_F(Saving, SeveralDialogsWaitAtOnceWithoutHoldingUpOtherTasksOrTheLoop) {
  // With hold set each dialog stays open until the test calls its stored answer.
  hold = true;
  // Starts three saves without waiting for them; each result lands at its own index of
  // window.saved, which starts as "open" for each.
  js(*app, "main", R"(
      window.saved = ['open', 'open', 'open'];
      ['a.ics', 'b.ics', 'c.ics'].forEach((name, i) => {
        salvek.invoke('save_text_file', {fileName: name, contents: name})
            .then((v) => { window.saved[i] = v; }, (e) => { window.saved[i] = e; });
      });
      return null)");
  // All three dialogs are open at the same moment, proving one waiting save does not keep the next
  // from reaching the chooser.
  ASSERT_TRUE(pump_until([&] { return waiting.size() == 3; }, kWait)) << waiting.size();
  // A task and a main-thread command are answered while all three wait.
  EXPECT_EQ(call(*app, "main", "show_main_window"), ok("null"));
  EXPECT_EQ(call(*app, "main", "take_open_day"), ok("null"));

  const auto saved = [&] { return js(*app, "main", "return window.saved"); };
  // Each answers when it closes, whatever the others do: the first opened
  // closes first, then the last.
  waiting["a.ics"](std::nullopt);
  ASSERT_TRUE(pump_until([&] { return saved() == R"([false,"open","open"])"; }, kWait)) << saved();
  // c.ics is answered before b.ics, and only its entry changes, showing each wait ends on its own.
  waiting["c.ics"](uri(home() / "c.ics"));
  ASSERT_TRUE(pump_until([&] { return saved() == R"([false,"open",true])"; }, kWait)) << saved();
  waiting["b.ics"](uri(home() / "b.ics"));
  ASSERT_TRUE(pump_until([&] { return saved() == "[false,true,true]"; }, kWait)) << saved();
  EXPECT_EQ(file_text(home() / "b.ics"), "b.ics");
  EXPECT_EQ(file_text(home() / "c.ics"), "c.ics");
  // The cancelled save wrote nothing.
  EXPECT_FALSE(std::filesystem::exists(home() / "a.ics"));
}

TEST_F(Plugins, TheDesktopsOwnSaveDialogAnswersFromItsResponse) {
  auto app =
      build(make_context(), dispatch_command, setup_without_package_checks, program_plugins());
  ASSERT_TRUE(app);
  wait_loaded(*app, "main");
  // Cancels the real file chooser rather than answering through the hook, so the answer comes from
  // the dialog's own response.
  cancel_next_dialog("GtkFileChooserDialog");
  EXPECT_EQ(call(*app, "main", "save_text_file", "{fileName: 'a.ics', contents: 'x'}"),
            ok("false"));
}

TEST_F(Plugins, PrintMainWindowWithOnlyThePopoverOpenAnswersNoMainWindow) {
  auto app = build(make_context(), dispatch_command, {}, program_plugins());
  ASSERT_TRUE(app);
  // Only the "tray" window is opened, with the program's tray page.
  open(*app, "tray", "tray");
  EXPECT_EQ(call(*app, "tray", "print_main_window"), refused("no main window"));
  // Asking to print must not build the main window.
  EXPECT_EQ(app->find_window("main"), nullptr) << "never created";
}

TEST_F(Plugins, PrintMainWindowAnswersOnceThePrintDialogCloses) {
  auto app =
      build(make_context(), dispatch_command, setup_without_package_checks, program_plugins());
  ASSERT_TRUE(app);
  wait_loaded(*app, "main");
  // A cancelled print dialog still answers null: the command answers once the dialog closes,
  // however it closed.
  cancel_next_dialog("GtkPrintUnixDialog");
  EXPECT_EQ(call(*app, "main", "print_main_window"), ok("null"));
}

}  // namespace
}  // namespace salvek
