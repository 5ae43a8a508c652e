// The real program under Xvfb and the private session bus of the test run:
// hidden starts, second starts, and a damaged preferences file. Windows are
// found on the display by the process that owns them.
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "instance_fixture.hpp"
#include "x11_windows.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using testing::eventually_within;
using testing::Instance;

TEST_F(Instance, HiddenFirstStartOpensNothingAndASecondStartBringsUpItsWindow) {
  const pid_t first = start_first({"--hidden"});
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(testing::viewable_windows(first), 0) << "a hidden start with no saved preference";

  const pid_t second = start({});
  EXPECT_EQ(exit_code(second), 0);
  EXPECT_TRUE(eventually_within([&] { return testing::viewable_windows(first) == 1; }));
  EXPECT_TRUE(running(first));

  // Once more, hidden: nothing changes, and no start ever opened a window of
  // its own.
  const pid_t third = start({"--hidden"});
  EXPECT_EQ(exit_code(third), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(testing::viewable_windows(first), 1);
}

TEST_F(Instance, DamagedPreferencesStartWithTheDefaultsAndAreLeftUntouched) {
  // Read whole, this would open the window on a hidden start; the null picks
  // make the whole reading fail instead.
  const std::string damaged = R"({"start_minimized":false,"picks":null})";
  std::filesystem::create_directories(state_file().parent_path());
  std::ofstream(state_file(), std::ios::binary) << damaged;

  const pid_t first = start_first({"--hidden"});
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(testing::viewable_windows(first), 0);
  EXPECT_TRUE(running(first));
  std::ifstream in(state_file(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            damaged);
}

}  // namespace
}  // namespace salvek
