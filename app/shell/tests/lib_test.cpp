// The start-up over the fake shell: plug-in order and settings, the context,
// setup, and the fatal texts.
#include "src/start/lib.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include "kelm/events/builtin_package.hpp"
#include "platform/dev_server.hpp"
#include "platform/fake/fake.hpp"
#include "src/start/config.hpp"
#include "src/start/stack_thread.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

using platform::fake::FakeShell;
using testing::ScopedEnv;
using testing::TempDir;

// Each test gets a fresh temporary folder as XDG_DATA_HOME, so the data folder that setup creates
// lands inside it.
class Start : public ::testing::Test {
 protected:
  TempDir data;
  ScopedEnv xdg{"XDG_DATA_HOME", data.path().c_str()};
};

TEST_F(Start, RegistersTheEightPluginsInOrderThenHandlerThenSetup) {
  FakeShell shell;
  auto app = start(shell);
  ASSERT_TRUE(app) << app.error();
  const auto& record = shell.record();
  // The fake shell records every call in order: all eight plugins come before the command handler,
  // and setup comes before build.
  EXPECT_EQ(record.calls,
            (std::vector<std::string>{"plugin", "plugin", "plugin", "plugin", "plugin", "plugin",
                                      "plugin", "plugin", "command_handler", "setup", "build"}));
  ASSERT_EQ(record.plugins.size(), 8u);
  // index() is the alternative's position in the plugin variant, so the plugins must arrive in the
  // order the variant lists their kinds.
  const std::size_t expected_kinds[] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(record.plugins[i].index(), expected_kinds[i]);
  // The single-instance plugin must carry a second-instance callback, and autostart passes
  // --hidden so that a login start opens no window.
  EXPECT_TRUE(std::get<platform::SingleInstancePlugin>(record.plugins[0]).on_second_instance);
  EXPECT_EQ(std::get<platform::AutostartPlugin>(record.plugins[6]).args,
            std::vector<std::string>{"--hidden"});
  const auto& updater = std::get<platform::UpdaterPlugin>(record.plugins[7]);
  EXPECT_EQ(updater.endpoints, std::vector<std::string>{"https://salvek.org/desktop/latest.json"});
  // Only the length of the carried key is checked.
  EXPECT_EQ(updater.pubkey.size(), 152u);
}

TEST_F(Start, ContextCarriesTheMainWindowPolicyAndAccessTables) {
  FakeShell shell;
  ASSERT_TRUE(start(shell));
  const platform::Context& context = *shell.record().context;
  EXPECT_EQ(context.config.product_name, "Salvek");
  EXPECT_EQ(context.config.version, "0.3.18");
  EXPECT_EQ(context.config.identifier, "org.salvek.Salvek");
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& main = context.config.windows[0];
  EXPECT_EQ(main.label, "main");
  // A development build loads the main window from the development server.
  EXPECT_EQ(main.url, platform::kDevServerOrigin.empty() ? "index.html" : "http://localhost:5193/");
  EXPECT_EQ(main.title, "Salvek");
  EXPECT_EQ(main.width, 1100);
  EXPECT_EQ(main.height, 720);
  EXPECT_EQ(main.min_width, 380);
  EXPECT_EQ(main.min_height, 520);
  // create is false, so the shell does not build the main window from the configuration on its
  // own; setup shows it or leaves it unbuilt.
  EXPECT_FALSE(main.create);

  std::vector<std::string> directives;
  for (const auto& d : context.csp)
    directives.push_back(d.name);
  // The test compares a sequence, so the order of the directives is fixed as well as their set.
  EXPECT_EQ(directives, (std::vector<std::string>{"default-src", "script-src", "style-src",
                                                  "img-src", "font-src", "connect-src"}));
  ASSERT_NE(context.assets, nullptr);
  EXPECT_FALSE(context.assets->script_hashes.empty());
  // The built-in package is served from the core's one copy.
  ASSERT_EQ(context.plain_assets.size(), 1u);
  EXPECT_EQ(context.plain_assets[0].path, "/data/events.json");
  EXPECT_EQ(context.plain_assets[0].bytes.data(), kelm::builtin_package_text().data());
  EXPECT_EQ(context.plain_assets[0].bytes.size(), kelm::builtin_package_text().size());
  EXPECT_EQ(context.page_routes, std::vector<std::string>{"/tray"});
  // Commands are accepted both from the main window and from the tray page.
  EXPECT_EQ(context.command_windows, (std::vector<std::string>{"main", "tray"}));
}

TEST_F(Start, SetupCreatesTheDataFolderAndOpensTheMainWindow) {
  FakeShell shell;
  auto app = start(shell);
  ASSERT_TRUE(app);
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "org.salvek.Salvek"));
  auto window = shell.record().app->window("main");
  ASSERT_NE(window, nullptr);
  // On a plain start, setup unminimizes, shows and focuses the window, in that order.
  EXPECT_EQ(window->operations(), (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST_F(Start, HiddenStartOpensNoWindow) {
  FakeShell shell({"salvek", "--hidden"});
  ASSERT_TRUE(start(shell));
  // No label was built at all, which is more than a window that stays hidden.
  EXPECT_TRUE(shell.record().app->built_labels().empty());
}

TEST_F(Start, RunEntersTheMainLoop) {
  FakeShell shell;
  // EXPECT_EXIT runs run() in a child process; the fake main loop must print its text and exit
  // with 0.
  EXPECT_EXIT(run(shell), ::testing::ExitedWithCode(0), "fake main loop");
}

TEST_F(Start, BuildErrorIsFatalWithTheShellText) {
  FakeShell shell;
  shell.fail_build("no data folder");
  const auto app = start(shell);
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error(), "error while building the Salvek shell: no data folder");
  // Setup has started the notifier thread: the child starts afresh rather
  // than fork this process's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(run(shell), "error while building the Salvek shell: no data folder");
}

TEST(StackThread, RunsTheWorkOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  const auto caller = pthread_self();
  bool other_thread = false;
  // The work reads its own thread's stack size through pthread_getattr_np, which reports the size
  // the thread was created with.
  const auto ran = run_with_stack(kContextStackSize, [&] {
    other_thread = !pthread_equal(pthread_self(), caller);
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(ran);
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(stack, 8'388'608u);
  EXPECT_EQ(kContextStackSize, 8'388'608u);

  // A work that throws still counts as started, so the error tells a failure inside the thread
  // apart from a failure to create it.
  const auto failed = run_with_stack(kContextStackSize, [] { throw std::runtime_error("x"); });
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().started);

  // A stack size the system refuses: the thread is never created.
  const auto refused = run_with_stack(1, [] {});
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().started);
  // The reason ends with the OS error number; 22 is EINVAL on Linux.
  EXPECT_TRUE(refused.error().reason.ends_with("(os error 22)")) << refused.error().reason;
}

}  // namespace
}  // namespace salvek
