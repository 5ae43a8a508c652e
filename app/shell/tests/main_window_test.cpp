/*
 * Checks show_main_window, on_second_instance and start_opens_main_window against a fake
 * application. The window is built from the "main" entry of the configuration only when it is
 * absent, and is then unminimized, shown and focused. Calls from other threads are queued and run
 * only when the main thread drains the queue. A second start shows the window unless one of its
 * arguments is exactly --hidden. A first start stays closed only when --hidden comes with a
 * start_minimized preference that is not false.
 */
#include "src/windows/main_window.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/dev_server.hpp"
#include "platform/fake/fake.hpp"
#include "src/start/config.hpp"

namespace salvek {
namespace {

using platform::fake::FakeApp;

// The default argument is the program's own configuration, so the "main" window entry exists
// unless a test passes another one.
std::shared_ptr<FakeApp> make_app(platform::AppConfig config = app_config()) {
  platform::Context context;
  context.config = std::move(config);
  return std::make_shared<FakeApp>(context, std::vector<std::string>{"salvek"}, nullptr);
}

TEST(ShowMainWindow, CreatesTheConfiguredWindowThenUnminimizesShowsAndFocuses) {
  auto app = make_app();
  show_main_window(app);
  auto window = app->window("main");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->config().url,
            platform::kDevServerOrigin.empty() ? "index.html" : "http://localhost:5193/");
  EXPECT_EQ(window->config().width, 1100);
  EXPECT_EQ(window->operations(), (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  EXPECT_TRUE(window->focused());
}

TEST(ShowMainWindow, BringsUpAMinimizedWindowWithoutRebuildingIt) {
  auto app = make_app();
  show_main_window(app);
  app->window("main")->set_minimized(true);
  // The second call finds the existing window and only restores it, so built_labels still holds a
  // single entry.
  show_main_window(app);
  EXPECT_FALSE(app->window("main")->minimized());
  EXPECT_EQ(app->built_labels(), std::vector<std::string>{"main"});
}

TEST(ShowMainWindow, RecreatesAClosedWindowAndDoesNothingWithoutAConfiguration) {
  auto app = make_app();
  show_main_window(app);
  // destroy() removes the window, so the next show builds it anew. An empty AppConfig has no main
  // entry, so nothing is built.
  ASSERT_TRUE(app->window("main")->destroy());
  show_main_window(app);
  EXPECT_EQ(app->built_labels(), (std::vector<std::string>{"main", "main"}));

  auto bare = make_app(platform::AppConfig{});
  show_main_window(bare);
  EXPECT_TRUE(bare->built_labels().empty());
}

TEST(ShowMainWindow, CallsFromOtherThreadsPostTheWorkAndLeaveOneWindow) {
  auto app = make_app();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { show_main_window(app); });
  for (auto& t : threads)
    t.join();
  // drain_main runs the eight posted calls; the first builds the window and the other seven find
  // it, which leaves one.
  EXPECT_TRUE(app->built_labels().empty()) << "nothing runs before the main thread gets to it";
  app->drain_main();
  EXPECT_EQ(app->built_labels(), std::vector<std::string>{"main"});
  EXPECT_TRUE(app->window("main")->focused());
}

TEST(SecondInstance, HiddenAnywhereLeavesTheProgramAlone) {
  struct Case {
    std::vector<std::string> args;
    bool shows;
  };
  // Only an argument exactly equal to --hidden counts, in any position; other casing or a suffix
  // does not.
  const Case cases[] = {
      {{"salvek"}, true},
      {{"salvek", "--hidden"}, false},
      {{"salvek", "x", "--hidden", "y"}, false},
      {{"salvek", "--hidden=1"}, true},
      {{"salvek", "--Hidden"}, true},
      {{"salvek", "--hiddenx"}, true},
  };
  for (const auto& c : cases) {
    auto app = make_app();
    on_second_instance(app, c.args, "/tmp");
    EXPECT_EQ(app->window("main") != nullptr, c.shows) << c.args.back();
  }
}

TEST(StartOpensMainWindow, HiddenMattersOnlyWithStartMinimizedNotFalse) {
  const std::vector<std::string> hidden = {"salvek", "--hidden"};
  const std::vector<std::string> plain = {"salvek"};
  // nullopt means no saved preference, and --hidden then keeps the window closed just as true
  // does; only an explicit false overrides --hidden.
  EXPECT_FALSE(start_opens_main_window(hidden, std::nullopt));
  EXPECT_FALSE(start_opens_main_window(hidden, true));
  EXPECT_TRUE(start_opens_main_window(hidden, false));
  EXPECT_TRUE(start_opens_main_window(plain, true));
  EXPECT_TRUE(start_opens_main_window(plain, std::nullopt));
}

}  // namespace
}  // namespace salvek
