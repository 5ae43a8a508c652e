// The one start order both back-ends share, over a back-end that logs each
// step: the single-instance rule first, then the application, the setup hook
// and the configured windows, with the first failure as the result.
#include "platform/app_builder.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/fake/fake.hpp"

namespace salvek::platform {
namespace {

using fake::FakeApp;

// Shared record that the backend and the setup hook both append to, so one vector shows the order
// of steps across them; `app` keeps the FakeApp that make_app made, so the hook and the assertions
// can reach it.
struct Log {
  std::vector<std::string> steps;
  std::shared_ptr<FakeApp> app;
};

// Each override records a step instead of reaching a desktop, and claim_single_instance returns
// the role given at construction, so a test chooses whether this start is the first, alone or a
// second one.
class LoggingBackend final : public Backend {
 public:
  LoggingBackend(std::shared_ptr<Log> log, InstanceRole role) : log_(std::move(log)), role_(role) {}

  InstanceRole claim_single_instance(const std::string& identifier) override {
    log_->steps.push_back("claim " + identifier);
    return role_;
  }
  // Writes to stderr rather than to the log because the death test below matches this text in the
  // exiting child's output, and the log dies with that process.
  void hand_over() override { std::fputs("handed over\n", stderr); }
  std::expected<AppHandle, std::string> make_app(Context context, std::vector<Plugin> plugins,
                                                 CommandHandler) override {
    // The plug-in count in the step lets the cases tell whether the single-instance plug-in
    // reached the back-end: with it and the dialog plug-in the text says 2, without it 1.
    log_->steps.push_back("make_app with " + std::to_string(plugins.size()) + " plug-ins");
    // Kept in the log so that build's setup hook can pass it to `during_setup` and the tests can
    // read built_labels after build returns.
    log_->app = std::make_shared<FakeApp>(std::move(context), std::vector<std::string>{}, nullptr);
    return log_->app;
  }
  void serve_second_starts(const AppHandle&, SecondInstanceCallback) override {
    log_->steps.push_back("serve");
  }
  std::shared_ptr<Notifications> notifications(const AppConfig& config) override {
    log_->steps.push_back("notifications of " + config.identifier);
    return std::make_shared<fake::FakeNotifications>();
  }
  std::shared_ptr<SaveDialog> save_dialog(const AppHandle&) override {
    log_->steps.push_back("save dialog");
    return std::make_shared<fake::FakeSaveDialog>();
  }

 private:
  std::shared_ptr<Log> log_;
  InstanceRole role_;
};

// One window left at the default and one with create set to false; the tests expect only "opened"
// to be built, so a window marked not to create is skipped at start.
Context two_windows() {
  Context context;
  context.config.identifier = "org.example.App";
  WindowConfig opened;
  opened.label = "opened";
  WindowConfig later;
  later.label = "later";
  later.create = false;
  context.config.windows = {opened, later};
  return context;
}

// The log is made before the backend so that the backend, the setup hook and the caller all hold
// the same one.
struct Build {
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::expected<AppHandle, std::string> result;
};

// Builds with the single-instance plug-in (when `single`) and the dialogs, and
// a setup hook that logs, runs `during_setup` and gives its status.
Build build(
    InstanceRole role, bool single,
    std::function<Status(FakeApp&)> during_setup = [](FakeApp&) { return Status{}; }) {
  Build out;
  AppBuilder builder(std::make_unique<LoggingBackend>(out.log, role));
  std::vector<Plugin> plugins;
  // The callback ignores second starts; only the plug-in's presence matters, since it is what
  // makes the builder claim the rule.
  if (single) plugins.emplace_back(SingleInstancePlugin{[](const AppHandle&, auto, auto) {}});
  plugins.emplace_back(DialogPlugin{});
  for (auto& plugin : plugins)
    builder.plugin(std::move(plugin));
  // Logs "setup" before running `during_setup`, so the step shows even when the hook then fails.
  builder.setup([log = out.log, during_setup](const AppHandle&) {
    log->steps.push_back("setup");
    return during_setup(*log->app);
  });
  out.result = builder.build(two_windows());
  return out;
}

TEST(AppBuilder, ClaimsTheRuleMakesTheAppServesOffersTheDialogRunsSetupAndOpensWindows) {
  struct Case {
    InstanceRole role;
    bool single;
    std::vector<std::string> steps;
  };
  // Expected orders: a first start adds "serve" after making the app; the `alone` role claims but
  // does not serve; without the plug-in nothing is claimed. In each case "save dialog" comes
  // before "setup".
  const Case cases[] = {
      {InstanceRole::first,
       true,
       {"claim org.example.App", "make_app with 2 plug-ins", "serve", "save dialog", "setup"}},
      // No session bus: the program runs without the rule.
      {InstanceRole::alone,
       true,
       {"claim org.example.App", "make_app with 2 plug-ins", "save dialog", "setup"}},
      // Without the plug-in there is no rule to claim.
      {InstanceRole::first, false, {"make_app with 1 plug-ins", "save dialog", "setup"}},
  };
  for (const auto& c : cases) {
    const auto built = build(c.role, c.single);
    ASSERT_TRUE(built.result) << built.result.error();
    EXPECT_EQ(built.log->steps, c.steps);
    // Only "opened" in every case, because "later" has create set to false.
    EXPECT_EQ(built.log->app->built_labels(), std::vector<std::string>{"opened"});
    // A non-null SaveDialog state shows that the dialog plug-in's service was registered on the
    // app.
    EXPECT_NE(try_state<SaveDialog>(*built.log->app), nullptr) << "managed for the program";
  }
}

TEST(AppBuilder, AWindowSetupOpenedIsNotBuiltAgain) {
  // The hook builds "opened" itself; one label rather than two afterwards shows the builder skips
  // a configured window whose label is already built.
  const auto built = build(InstanceRole::first, true, [](FakeApp& app) {
    WindowConfig early;
    early.label = "opened";
    return Status(app.build_window(early) ? Status{} : std::unexpected(std::string("no")));
  });
  ASSERT_TRUE(built.result);
  EXPECT_EQ(built.log->app->built_labels(), std::vector<std::string>{"opened"});
}

TEST(AppBuilder, TheFirstFailureIsTheResult) {
  // A failing setup becomes the result, and the window step never runs, so built_labels stays
  // empty.
  const auto setup_failed =
      build(InstanceRole::first, true, [](FakeApp&) { return Status(std::unexpected("no data")); });
  ASSERT_FALSE(setup_failed.result);
  EXPECT_EQ(setup_failed.result.error(), "no data");
  EXPECT_TRUE(setup_failed.log->app->built_labels().empty()) << "no window after a failed setup";

  // refuse_window_builds makes the window step fail, and its message becomes build's error.
  const auto window_failed = build(InstanceRole::first, true, [](FakeApp& app) {
    app.refuse_window_builds("cannot open the window");
    return Status{};
  });
  ASSERT_FALSE(window_failed.result);
  EXPECT_EQ(window_failed.result.error(), "cannot open the window");
}

TEST(AppBuilder, TheNotificationPlugInOffersTheServiceBeforeSetup) {
  // Run with and without the plug-in: the "notifications of" step appears only when it is
  // registered, and before setup, whose own step shows whether it could already see the service.
  for (const bool registered : {true, false}) {
    auto log = std::make_shared<Log>();
    AppBuilder builder(std::make_unique<LoggingBackend>(log, InstanceRole::first));
    if (registered) builder.plugin(NotificationPlugin{});
    builder.setup([log](const AppHandle& app) {
      log->steps.push_back(try_state<Notifications>(*app) ? "setup with notifications" : "setup");
      return Status{};
    });
    ASSERT_TRUE(builder.build(two_windows()));
    const std::vector<std::string> offered = {
        "make_app with 1 plug-ins", "notifications of org.example.App", "setup with notifications"};
    const std::vector<std::string> none = {"make_app with 0 plug-ins", "setup"};
    EXPECT_EQ(log->steps, registered ? offered : none);
  }
}

// EXPECT_EXIT runs build in a child process. The `second` role makes the builder call hand_over
// and exit with 0, and "handed over" is the text hand_over writes to stderr.
TEST(AppBuilderDeathTest, ASecondStartHandsOverAndExitsWithZeroBeforeMakingTheApp) {
  // Were the app made or setup run, build would return instead of exiting.
  EXPECT_EXIT((void)build(InstanceRole::second, true), ::testing::ExitedWithCode(0), "handed over");
}

}  // namespace
}  // namespace salvek::platform
