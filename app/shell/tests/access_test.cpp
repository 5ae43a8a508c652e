#include "platform/gtk/bridge/access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/dev_server.hpp"
#include "platform/gtk/operations/shell_operations.hpp"
#include "src/start/config.hpp"

namespace salvek::platform::gtk {
namespace {

TEST(Access, TrayWindowLacksThePluginsOnlyMainMayCall) {
  const auto rules = access_rules();
  struct Case {
    const char* group;
    const char* operation;
    bool main;
    bool tray;
  };
  const Case cases[] = {
      {"window", "scale_factor", true, true},
      {"window", "toggle_maximize", true, true},
      {"event", "listen", true, true},
      {"event", "emit_to", true, true},
      {"app", "version", true, true},
      {"menu", "anything", true, true},
      {"notification", "show", true, false},
      {"notification", "is_permission_granted", true, false},
      {"opener", "open_url", true, false},
      {"process", "restart", true, false},
      {"autostart", "enable", true, false},
      {"updater", "check", true, false},
      {"http", "fetch", true, true},
      // Never allowed: window changes other than maximising, and dialogs.
      {"window", "hide", false, false},
      {"window", "set_position", false, false},
      {"window", "close", false, false},
      {"dialog", "save", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_access(rules, c.group, c.operation, "main") != nullptr, c.main)
        << c.group << '.' << c.operation;
    EXPECT_EQ(find_access(rules, c.group, c.operation, "tray") != nullptr, c.tray)
        << c.group << '.' << c.operation;
    EXPECT_EQ(find_access(rules, c.group, c.operation, "other"), nullptr);
  }
}

// The access table marks what the shell does not offer; the shell's operation
// tables must agree with it both ways.
TEST(Access, TheTableMarksExactlyWhatTheShellDoesNotOffer) {
  const auto rules = access_rules();
  const auto offered = offered_operations();
  const auto offers = [&](const std::string& name) {
    return std::ranges::find(offered, name) != offered.end();
  };
  for (const auto& rule : rules) {
    for (const auto& operation : rule.operations) {
      if (operation == "*") continue;
      const std::string name = rule.group + "." + operation;
      EXPECT_EQ(offers(name), rule.offered == Offered::yes) << name;
    }
  }
  for (const auto& name : offered) {
    const auto dot = name.find('.');
    const AccessRule* rule = find_access(rules, name.substr(0, dot), name.substr(dot + 1), "main");
    ASSERT_NE(rule, nullptr) << name << " is offered but no row grants it";
    EXPECT_EQ(rule->offered, Offered::yes) << name;
  }
}

TEST(Access, ScopesOfTheFetchAndOpenerPlugins) {
  const auto rules = access_rules();
  const auto& fetch = find_access(rules, "http", "fetch", "tray")->scope;
  EXPECT_TRUE(url_in_scope(fetch, "https://salvek.org/feedback/challenge"));
  EXPECT_TRUE(url_in_scope(fetch, "https://salvek.org/"));
  for (const char* refused : {"https://salvek.org", "http://salvek.org/x",
                              "https://salvek.org.evil.example/x", "https://salvek.org@evil/x",
                              "https://evil.example/https://salvek.org/", "HTTPS://salvek.org/x"}) {
    EXPECT_FALSE(url_in_scope(fetch, refused)) << refused;
  }
  const auto& opener = find_access(rules, "opener", "open_url", "main")->scope;
  for (const char* allowed : {"mailto:a@b.c", "tel:+98", "http://x", "https://x/y"}) {
    EXPECT_TRUE(url_in_scope(opener, allowed)) << allowed;
  }
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "salvek://localhost/"}) {
    EXPECT_FALSE(url_in_scope(opener, refused)) << refused;
  }
}

TEST(Access, GlobPatterns) {
  EXPECT_TRUE(pattern_matches("*", ""));
  EXPECT_TRUE(pattern_matches("a*c*e", "abcde"));
  EXPECT_TRUE(pattern_matches("a*c", "acbc"));
  EXPECT_FALSE(pattern_matches("a*c", "acb"));
  EXPECT_FALSE(pattern_matches("abc", "ab"));
  EXPECT_FALSE(pattern_matches("ab", "abc"));
}

TEST(Access, OwnPagesAreThoseOfTheShellOrigin) {
  EXPECT_TRUE(is_own_page("salvek://localhost/"));
  EXPECT_TRUE(is_own_page("salvek://localhost/tray"));
  for (const char* other : {"salvek://localhost", "salvek://localhost.evil/", "salvek://other/",
                            "https://localhost/", "about:blank", ""}) {
    EXPECT_FALSE(is_own_page(other)) << other;
  }
  EXPECT_EQ(page_address("index.html"), "salvek://localhost/index.html");
  EXPECT_EQ(page_address("tray"), "salvek://localhost/tray");
}

// Which pages a window shows and serves on the bridge, by the page it was made
// with. The development server's pages count only in a development build,
// only in a window made with one of them, and only of its exact origin.
TEST(Access, DevelopmentServerPagesCountOnlyInADevelopmentBuild) {
  const bool dev_build = !kDevServerOrigin.empty();
  constexpr std::string_view main = "http://localhost:5193/";
  constexpr std::string_view own = "salvek://localhost/index.html";
  constexpr std::string_view tray = "salvek://localhost/tray";
  struct Case {
    std::string_view window_page;
    std::string_view uri;
    bool normal_build;
    bool dev_build;
  };
  const Case cases[] = {
      {own, "salvek://localhost/tray", true, true},
      {main, "salvek://localhost/index.html", true, true},
      {main, "http://localhost:5193/", false, true},
      {main, "http://localhost:5193/settings/index.html?x=1#y", false, true},
      {own, "http://localhost:5193/", false, false},
      {tray, "http://localhost:5193/", false, false},
      {main, "http://localhost:5193", false, false},
      {main, "http://localhost:51930/", false, false},
      {main, "http://localhost:5193@example.org/", false, false},
      {main, "http://localhost:5193.example.org/", false, false},
      {main, "http://127.0.0.1:5193/", false, false},
      {main, "https://localhost:5193/", false, false},
      {main, "http://localhost/", false, false},
      {main, "https://example.org/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(admits_page(c.window_page, c.uri), dev_build ? c.dev_build : c.normal_build)
        << c.window_page << " -> " << c.uri;
  }
  // A development server address is a window's page as it is there, and
  // stays under the program's origin elsewhere.
  EXPECT_EQ(page_address(main),
            dev_build ? std::string(main) : "salvek://localhost/" + std::string(main));
  EXPECT_EQ(is_dev_server_page(main), dev_build);
  EXPECT_FALSE(is_dev_server_page("/"));
  EXPECT_FALSE(is_dev_server_page(""));
}

}  // namespace
}  // namespace salvek::platform::gtk
