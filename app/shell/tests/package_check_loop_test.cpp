// The daily check with its sleeps replaced: when it checks, which channel,
// and that only an install is announced to the windows.
#include "src/package_check_loop.hpp"

#include <gtest/gtest.h>

#include "package_site.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;

class PackageCheckLoop : public ::testing::Test {
 protected:
  // Runs the loop for `checks` checks and gives the sleeps it asked for.
  std::vector<std::chrono::seconds> run(const std::shared_ptr<platform::fake::FakeApp>& app,
                                        int checks) {
    std::vector<std::chrono::seconds> sleeps;
    package_check_loop(app, [&](std::chrono::seconds time) {
      sleeps.push_back(time);
      return static_cast<int>(sleeps.size()) <= checks;
    });
    return sleeps;
  }
  std::shared_ptr<platform::fake::FakeApp> app_with_channel(std::optional<std::string> channel) {
    ShellState saved;
    saved.channel = std::move(channel);
    return testing::package_app(site_.config(), site_.authority(), saved);
  }
  std::vector<std::string> announced(platform::fake::FakeApp& app) const {
    std::vector<std::string> events;
    for (const auto& e : app.emitted())
      events.push_back(e.target + "|" + e.event + "|" + e.payload);
    return events;
  }

  testing::TempDir data_;
  testing::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().c_str()};
  testing::PackageSite site_;
};

TEST_F(PackageCheckLoop, ChecksAfterFiveSecondsThenDailyAndAnnouncesOnlyAnInstall) {
  site_.publish(testing::Publication{});
  auto app = app_with_channel(std::nullopt);
  EXPECT_EQ(run(app, 2), (std::vector<std::chrono::seconds>{5s, 24h, 24h}));
  EXPECT_EQ(site_.server().requests(),
            (std::vector<std::string>{"/v1/stable/manifest.json", "/v1/packages/7/events.json",
                                      "/v1/stable/manifest.json"}));
  EXPECT_EQ(announced(*app), (std::vector<std::string>{"|package-installed|null"}))
      << "to every window, once: the second check found it current";
}

TEST_F(PackageCheckLoop, ChecksTheSavedChannelAndDropsFailures) {
  site_.publish(testing::Publication{});
  auto preview = app_with_channel("preview");
  EXPECT_EQ(run(preview, 1), (std::vector<std::chrono::seconds>{5s, 24h}));
  EXPECT_EQ(site_.server().requests(), (std::vector<std::string>{"/v1/preview/manifest.json"}));
  EXPECT_TRUE(announced(*preview).empty()) << "a 404 is dropped";

  auto unknown = app_with_channel("beta");
  EXPECT_EQ(run(unknown, 2), (std::vector<std::chrono::seconds>{5s, 24h, 24h}));
  EXPECT_EQ(site_.server().requests().size(), 1u) << "an unknown channel asks nothing";
  EXPECT_TRUE(announced(*unknown).empty());
}

TEST_F(PackageCheckLoop, StopsBeforeTheFirstCheckWhenTheSleeperSaysSo) {
  auto app = app_with_channel(std::nullopt);
  EXPECT_EQ(run(app, 0), (std::vector<std::chrono::seconds>{5s}));
  EXPECT_TRUE(site_.server().requests().empty());
}

}  // namespace
}  // namespace salvek
