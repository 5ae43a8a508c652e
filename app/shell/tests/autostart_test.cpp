// The launch-at-login entry without a display: where it goes, how its command
// is written, and when the desktop would start it.
#include "platform/gtk/operations/autostart_operations.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.hpp"

namespace salvek::platform::gtk {
namespace {

using salvek::testing::ScopedEnv;
using salvek::testing::TempDir;

// Only an absolute XDG_CONFIG_HOME is used, with "autostart" added; a relative, empty or unset
// value falls back to $HOME/.config/autostart.
TEST(Autostart, TheFolderFollowsAnAbsoluteXdgConfigHomeElseTheHomeFolder) {
  struct Case {
    const char* config;
    const char* home;
    std::optional<std::filesystem::path> folder;
  };
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/autostart"},
      {"relative/cfg", "/home/u", "/home/u/.config/autostart"},
      {"", "/home/u", "/home/u/.config/autostart"},
      {nullptr, "/home/u", "/home/u/.config/autostart"},
  };
  for (const auto& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(autostart_folder(), c.folder) << (c.config ? c.config : "(unset)");
  }
  // Without $HOME, the account's home folder.
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  ASSERT_TRUE(autostart_folder());
  EXPECT_EQ(autostart_folder()->filename(), "autostart");
}

TEST(Autostart, ExecArgumentsAreQuotedWhereTheFormatNeedsIt) {
  // Plain arguments stay bare. A space, or any of ; ( ) ', puts the argument in double quotes.
  // Inside the quotes $, backtick, double quote and backslash get a backslash. A % is doubled
  // whether or not the argument is quoted, and an empty argument becomes "".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/usr/bin/salvek", "--hidden"}, "/usr/bin/salvek --hidden"},
      {{"/opt/My Apps/salvek", "--hidden"}, R"("/opt/My Apps/salvek" --hidden)"},
      {{"/a/$HOME`x`\"q\"\\b"}, R"("/a/\$HOME\`x\`\"q\"\\b")"},
      {{"/a/100%", "--x=%u"}, "/a/100%% --x=%%u"},
      {{"/a/it's;(x)"}, R"x("/a/it's;(x)")x"},
      {{"/a", ""}, R"(/a "")"},
  };
  for (const auto& [command, line] : cases)
    EXPECT_EQ(exec_line(command), line);
}

TEST(Autostart, TheEntryIsWrittenWholeAndReadBackAsEnabledUnlessTheDesktopSwitchedItOff) {
  TempDir dir;
  // The "new" folder does not exist yet, so a missing file reads as not enabled.
  const auto file = autostart_file(dir.path() / "new" / "autostart", "org.example.App");
  EXPECT_EQ(file.filename(), "org.example.App.desktop");
  EXPECT_FALSE(autostart_enabled(file));

  AppConfig config;
  config.product_name = "Example";
  config.identifier = "org.example.App";
  // Exec takes exec_line's quoting, Icon is the identifier, and the entry marks itself enabled.
  const auto entry = autostart_entry(config, {"/opt/a b/app", "--hidden"});
  EXPECT_EQ(entry,
            "[Desktop Entry]\nType=Application\nName=Example\n"
            "Exec=\"/opt/a b/app\" --hidden\nIcon=org.example.App\nTerminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(write_autostart(file, entry)) << "makes the folders it needs";
  EXPECT_TRUE(autostart_enabled(file));

  // Either Hidden=true or X-GNOME-Autostart-enabled=false reads as switched off, and a file that
  // is not a desktop entry also reads as off.
  for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nExec=app\n" << off;
    EXPECT_FALSE(autostart_enabled(file)) << off;
  }
  std::ofstream(file) << "not a desktop entry";
  EXPECT_FALSE(autostart_enabled(file));

  ASSERT_TRUE(remove_autostart(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  // Removing a file that is not there still succeeds, so switching the entry off twice is not an
  // error.
  EXPECT_TRUE(remove_autostart(file)) << "nothing to remove is fine";
}

}  // namespace
}  // namespace salvek::platform::gtk
