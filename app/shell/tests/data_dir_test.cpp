/*
 * Checks where the program's data folder lies. An absolute XDG_DATA_HOME is used with the
 * program's identifier added; otherwise the folder is $HOME/.local/share with the identifier
 * added. When HOME is empty or unset, the account entry's home folder stands in for it.
 */
#include "src/start/data_dir.hpp"

#include <gtest/gtest.h>

#include "platform/fake/fake.hpp"
#include "src/start/config.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

using testing::ScopedEnv;

TEST(AppDataDir, XdgDataHomeOnlyWhenAbsolute) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // A root of "/" gives "/org.salvek.Salvek", with no doubled slash.
  const Case cases[] = {
      {"/xdg/data", "/home/u", "/xdg/data/org.salvek.Salvek"},
      {"relative/data", "/home/u", "/home/u/.local/share/org.salvek.Salvek"},
      {"", "/home/u", "/home/u/.local/share/org.salvek.Salvek"},
      {nullptr, "/home/u", "/home/u/.local/share/org.salvek.Salvek"},
      {"/", "/home/u", "/org.salvek.Salvek"},
  };
  platform::Context context;
  context.config = app_config();
  // The FakeApp carries app_config(), so app_data_dir takes the identifier from the app's
  // configuration.
  auto app =
      std::make_shared<platform::fake::FakeApp>(context, std::vector<std::string>{}, nullptr);
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    const auto dir = app_data_dir(*app);
    ASSERT_TRUE(dir) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(*dir, std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(AppDataDir, EmptyOrUnsetHomeFallsBackToTheAccountEntry) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  for (const char* home_value : {"", static_cast<const char*>(nullptr)}) {
    ScopedEnv home("HOME", home_value);
    // data_base_dir is the folder before the identifier is added; only absoluteness and the suffix
    // are checked, because the account's home varies.
    const auto base = data_base_dir();
    // Every account in the build environments has a home folder entry.
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->is_absolute());
    EXPECT_TRUE(base->string().ends_with("/.local/share")) << *base;
  }
}

}  // namespace
}  // namespace salvek
