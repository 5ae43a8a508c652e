// The daily check with its sleeps replaced: when it checks, which channel,
// and that only an install is announced to the windows.
#include "src/packages/package_check_loop.hpp"

#include <gtest/gtest.h>

#include "package_site.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;

// Each run builds a fresh app over the same site, so the server's request log keeps growing across
// runs in one test.
class PackageCheckLoop : public ::testing::Test {
 protected:
  // Runs the loop for `checks` checks and gives the sleeps it asked for.
  std::vector<std::chrono::seconds> run(std::optional<std::string> channel, int checks) {
    ShellState saved;
    saved.channel = std::move(channel);
    auto config = site_.config();
    auto sleeps = std::make_shared<std::vector<std::chrono::seconds>>();
    // The sleeper returns true while the number of sleeps is at most checks. With checks 2, the
    // third sleep returns false and the loop ends, giving three recorded sleeps.
    config.sleep = [sleeps, checks](std::chrono::seconds time) {
      sleeps->push_back(time);
      return static_cast<int>(sleeps->size()) <= checks;
    };
    app_ = testing::package_app(config, site_.authority(), saved);
    package_check_loop(app_);
    return *sleeps;
  }
  std::vector<std::string> announced(platform::fake::FakeApp& app) const {
    std::vector<std::string> events;
    // An empty target, as in "|package-installed|null", means the event went to every window.
    for (const auto& e : app.emitted())
      events.push_back(e.target + "|" + e.event + "|" + e.payload);
    return events;
  }

  testing::TempDir data_;
  // The installs write under a temporary data folder instead of the real one.
  testing::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().c_str()};
  testing::PackageSite site_;
  std::shared_ptr<platform::fake::FakeApp> app_;
};

TEST_F(PackageCheckLoop, ChecksAfterFiveSecondsThenDailyAndAnnouncesOnlyAnInstall) {
  site_.publish(testing::Publication{});
  EXPECT_EQ(run(std::nullopt, 2), (std::vector<std::chrono::seconds>{5s, 24h, 24h}));
  EXPECT_EQ(site_.server().requests(),
            (std::vector<std::string>{"/v1/stable/manifest.json", "/v1/packages/7/events.json",
                                      "/v1/stable/manifest.json"}));
  EXPECT_EQ(announced(*app_), (std::vector<std::string>{"|package-installed|null"}))
      << "to every window, once: the second check found it current";
}

TEST_F(PackageCheckLoop, ChecksTheSavedChannelAndDropsFailures) {
  site_.publish(testing::Publication{});
  EXPECT_EQ(run("preview", 1), (std::vector<std::chrono::seconds>{5s, 24h}));
  EXPECT_EQ(site_.server().requests(), (std::vector<std::string>{"/v1/preview/manifest.json"}));
  EXPECT_TRUE(announced(*app_).empty()) << "a 404 is dropped";

  EXPECT_EQ(run("beta", 2), (std::vector<std::chrono::seconds>{5s, 24h, 24h}));
  // The one request is the earlier run's preview manifest; "beta" added none.
  EXPECT_EQ(site_.server().requests().size(), 1u) << "an unknown channel asks nothing";
  EXPECT_TRUE(announced(*app_).empty());
}

TEST_F(PackageCheckLoop, StopsBeforeTheFirstCheckWhenTheSleeperSaysSo) {
  // The first sleep already returns false, so the loop ends before any request.
  EXPECT_EQ(run(std::nullopt, 0), (std::vector<std::chrono::seconds>{5s}));
  EXPECT_TRUE(site_.server().requests().empty());
}

}  // namespace
}  // namespace salvek
