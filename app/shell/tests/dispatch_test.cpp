// The stand-in dispatcher: the twelve names are recognised, two answered,
// the rest rejected with the missing capability; anything else is not found.
#include "src/dispatch.hpp"

#include <gtest/gtest.h>

#include "platform/fake/fake.hpp"
#include "src/config.hpp"

namespace salvek {
namespace {

std::shared_ptr<platform::fake::FakeApp> make_app() {
  platform::Context context;
  context.config = app_config();
  return std::make_shared<platform::fake::FakeApp>(context, std::vector<std::string>{"salvek"},
                                                   dispatch_command);
}

TEST(Dispatch, TakeOpenDayAnswersNullAndShowMainWindowOpensItFromATask) {
  auto app = make_app();
  auto day = app->invoke("main", "take_open_day").get();
  EXPECT_TRUE(day.ok);
  EXPECT_EQ(day.payload, "null");

  auto shown = app->invoke("tray", "show_main_window").get();
  EXPECT_TRUE(shown.ok);
  EXPECT_EQ(shown.payload, "null");
  app->threads().wait_idle();
  ASSERT_NE(app->window("main"), nullptr);
  EXPECT_TRUE(app->window("main")->focused());
}

TEST(Dispatch, TheOtherTenAreRejectedNamingWhatIsMissing) {
  auto app = make_app();
  for (const char* name : {"open_day", "check_package", "package_info", "package_file",
                           "save_text_file", "set_tray_prefs", "set_shell_prefs",
                           "set_personal_events", "set_notification_prefs", "print_main_window"}) {
    const auto answer = app->invoke("main", name).get();
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_TRUE(answer.payload.starts_with(std::string(name) + " is not available in this build"))
        << answer.payload;
  }
}

TEST(Dispatch, NamesOutsideTheTableAreNotFound) {
  auto app = make_app();
  for (const char* name : {"Take_open_day", "take_open_day ", "share_text_file", ""}) {
    const auto answer = app->invoke("main", name).get();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, "Command " + std::string(name) + " not found");
  }
}

}  // namespace
}  // namespace salvek
