// The real program's tray against a real peer: a StatusNotifierWatcher of the
// test's own on the private session bus, under Xvfb. The test reads the item
// as a tray host would, uses its menu through com.canonical.dbusmenu, clicks
// it with Activate, and closes the window as a window manager would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "instance_fixture.hpp"
#include "src/common/local_time.hpp"
#include "src/tray/popover.hpp"
#include "src/tray/tray.hpp"
#include "src/tray/tray_icon.hpp"
#include "src/tray/tray_text.hpp"
#include "test_watcher.hpp"
#include "x11_windows.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using testing::TestWatcher;
using testing::wait_until;

using VariantPtr = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;

// The bus name the test expects the program to take for its item: pid 4242 gives
// "org.kde.StatusNotifierItem-4242-1".
std::string item_name(pid_t pid) {
  return "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-1";
}

// A call on the session bus; null when it failed.
VariantPtr call(const std::string& service, const char* path, const char* interface,
                const char* method, GVariant* parameters, const char* reply_type) {
  // Each call takes and then drops a reference to the session connection. A D-Bus error is
  // reported as a test failure and yields a null pointer, and a null reply_type leaves the reply's
  // type unchecked.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, service.c_str(), path, interface, method, parameters,
                                  reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (error) {
    ADD_FAILURE() << method << ": " << error->message;
    g_error_free(error);
  }
  g_object_unref(bus);
  return VariantPtr(reply, g_variant_unref);
}

VariantPtr item_property(const std::string& service, const char* name) {
  auto reply = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                    g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
  // Properties.Get wraps the value in a variant; the unboxed value is returned, owned by the
  // pointer.
  if (!reply) return VariantPtr(nullptr, g_variant_unref);
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  return VariantPtr(value, g_variant_unref);
}

// The labels of the menu's top-level items with their ids.
std::vector<std::pair<std::string, int>> menu_items(const std::string& service, const char* path) {
  std::vector<std::pair<std::string, int>> items;
  // Parent 0 is the root, depth -1 asks for the whole tree, and the empty list asks for all
  // properties; the reply is (revision, (id, properties, children)).
  auto layout =
      call(service, path, "com.canonical.dbusmenu", "GetLayout",
           g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))");
  if (!layout) return items;
  VariantPtr root(g_variant_get_child_value(layout.get(), 1), g_variant_unref);
  VariantPtr children(g_variant_get_child_value(root.get(), 2), g_variant_unref);
  // Each child is a variant boxing its own (id, properties, children); only the top level is read,
  // and an item without a label gets an empty string.
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    VariantPtr boxed(g_variant_get_child_value(children.get(), i), g_variant_unref);
    VariantPtr child(g_variant_get_variant(boxed.get()), g_variant_unref);
    gint32 id = 0;
    g_variant_get_child(child.get(), 0, "i", &id);
    VariantPtr props(g_variant_get_child_value(child.get(), 1), g_variant_unref);
    const char* label = nullptr;
    g_variant_lookup(props.get(), "label", "&s", &label);
    items.emplace_back(label ? label : "", id);
  }
  return items;
}

void choose(const std::string& service, const char* path, int id) {
  // This is the dbusmenu Event a host sends when an item is clicked, with a zero int32 as data and
  // 0 as the timestamp.
  call(service, path, "com.canonical.dbusmenu", "Event",
       g_variant_new("(is@vu)", id, "clicked", g_variant_new_variant(g_variant_new_int32(0)), 0u),
       nullptr);
}

void activate(const std::string& service, int x, int y) {
  call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
       g_variant_new("(ii)", x, y), nullptr);
}

// Reorders each RGBA pixel to put alpha first, the order in which the IconPixmap bytes are
// compared: {10, 20, 30, 255} becomes {255, 10, 20, 30}.
std::vector<std::uint8_t> argb(const platform::RgbaImage& image) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    out.insert(out.end(),
               {image.pixels[i + 3], image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
  }
  return out;
}

// The first viewable window of exactly this size wins; the tests use 320 x 500 to pick out the
// popover.
bool has_box(pid_t pid, unsigned width, unsigned height, testing::WindowBox* found = nullptr) {
  for (const auto& box : testing::viewable_window_boxes(pid)) {
    if (box.width != width || box.height != height) continue;
    if (found) *found = box;
    return true;
  }
  return false;
}

// The processes started by `pid` (the web engine's web and network
// processes), directly or not.
int descendants(pid_t pid) {
  std::map<long, long> parent;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // Entries that are not processes have no stat file, so the failed read skips them.
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name sits in parentheses and may itself contain them, so the state and parent id
    // are read after the last ')'. Zombies are left out so that ended processes do not count.
    const auto close = line.rfind(')');
    char state;
    long ppid;
    if (close != std::string::npos &&
        std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && state != 'Z') {
      parent[std::atol(entry.path().filename().c_str())] = ppid;
    }
  }
  int found = 0;
  for (const auto& [child, ppid] : parent) {
    // Walks up the parent chain until it reaches pid, init, or a parent that is not listed; each
    // process below pid counts once, however deep.
    for (long p = ppid; p > 1; p = parent.contains(p) ? parent[p] : 0) {
      if (p == pid) {
        ++found;
        break;
      }
    }
  }
  return found;
}

class TrayPeer : public testing::Instance {};

TEST_F(TrayPeer, ShowsTodayTheTooltipAndAMenuThatOpensTheWindowTogglesThePopoverAndQuits) {
  TestWatcher watcher(true);
  ASSERT_TRUE(watcher.serving());
  const pid_t pid = start({"--hidden"});
  const std::string item = item_name(pid);
  // The watcher is served only while wait_until runs the main context. Exactly one entry is
  // expected, under the item's bus name rather than a sender/path form.
  ASSERT_TRUE(wait_until([&] { return !watcher.items().empty(); }));
  EXPECT_EQ(watcher.items(), std::vector<std::string>{item});

  // The icon: 64 x 64 pixels of today's Persian day in Persian digits.
  const kelm::Jdn today = today_jdn();
  auto pixmaps = item_property(item, "IconPixmap");
  ASSERT_TRUE(pixmaps);
  // The pixmap list holds one (width, height, bytes) entry, whose bytes must be today's default
  // icon reordered by argb.
  ASSERT_EQ(g_variant_n_children(pixmaps.get()), 1u);
  VariantPtr pixmap(g_variant_get_child_value(pixmaps.get(), 0), g_variant_unref);
  gint32 width = 0, height = 0;
  g_variant_get_child(pixmap.get(), 0, "i", &width);
  g_variant_get_child(pixmap.get(), 1, "i", &height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
  VariantPtr bytes(g_variant_get_child_value(pixmap.get(), 2), g_variant_unref);
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(
      g_variant_get_fixed_array(bytes.get(), &size, sizeof(std::uint8_t)));
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + size),
            argb(tray_day_icon(kDefaultTrayPrefs, today)));

  auto tooltip = item_property(item, "ToolTip");
  ASSERT_TRUE(tooltip);
  const char* title = nullptr;
  // The tooltip's third field is its title, which must be the date text with both language flags
  // off.
  g_variant_get_child(tooltip.get(), 2, "&s", &title);
  EXPECT_EQ(std::string(title), tray_date_text(today, false, false));
  auto is_menu = item_property(item, "ItemIsMenu");
  ASSERT_TRUE(is_menu);
  EXPECT_FALSE(g_variant_get_boolean(is_menu.get())) << "left clicks come to the program";

  // The menu, as a host reads it.
  auto menu_path = item_property(item, "Menu");
  ASSERT_TRUE(menu_path);
  // The Menu property gives the object path that the dbusmenu calls below are sent to.
  const std::string path = g_variant_get_string(menu_path.get(), nullptr);
  const auto items = menu_items(item, path.c_str());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].first, "Open Salvek");
  EXPECT_EQ(items[1].first, "Quit");

  // Started with --hidden, the process has no window until the first menu item opens one.
  EXPECT_EQ(testing::viewable_windows(pid), 0);
  choose(item, path.c_str(), items[0].second);
  EXPECT_TRUE(wait_until([&] { return testing::viewable_windows(pid) == 1; }));

  // A click near the bottom right corner: the popover opens above it.
  const auto screen = testing::screen_box();
  ASSERT_TRUE(screen);
  const int x = static_cast<int>(screen->width) - 40;
  const int y = static_cast<int>(screen->height) - 10;
  // The expected spot comes from the same popover_position the program uses, at scale 1.0 with the
  // whole screen as the monitor.
  const auto expected =
      popover_position(x, y, 1.0, platform::Monitor{0, 0, screen->width, screen->height});
  activate(item, x, y);
  testing::WindowBox box{};
  ASSERT_TRUE(wait_until([&] { return has_box(pid, 320, 500, &box); }));
  EXPECT_EQ(box.x, expected.x);
  EXPECT_EQ(box.y, expected.y);
  // A second Activate at the same point closes the popover without touching the main window.
  activate(item, x, y);
  EXPECT_TRUE(wait_until([&] { return !has_box(pid, 320, 500); }));
  EXPECT_EQ(testing::viewable_windows(pid), 1) << "the main window stays";

  choose(item, path.c_str(), items[1].second);
  EXPECT_EQ(exit_code(pid), 0);
}

TEST_F(TrayPeer, AWatcherThatAppearsAfterTheStartStillGetsTheItem) {
  const pid_t pid = start({"--hidden"});
  const std::string item = item_name(pid);
  // Waiting until the item's name is owned makes sure the watcher really appears after the item,
  // which must then notice the watcher and register.
  ASSERT_TRUE(testing::eventually_within([&] { return testing::name_owned(item.c_str()); }));
  TestWatcher watcher(true);
  ASSERT_TRUE(watcher.serving());
  EXPECT_TRUE(wait_until([&] { return watcher.items() == std::vector<std::string>{item}; }));
}

TEST_F(TrayPeer, ClosingTheLastWindowEndsTheProcessOnlyWithoutATrayHost) {
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host ? "with a tray host" : "with a watcher but no host");
    TestWatcher watcher(host);
    ASSERT_TRUE(watcher.serving());
    const pid_t pid = start({});
    ASSERT_TRUE(wait_until([&] { return !watcher.items().empty(); }));
    ASSERT_TRUE(wait_until([&] { return testing::viewable_windows(pid) == 1; }));
    // The item asks the watcher for a host once registered.
    wait_until([] { return false; }, 1s);
    EXPECT_EQ(testing::close_windows(pid), 1);
    if (host) {
      EXPECT_TRUE(wait_until([&] { return testing::viewable_windows(pid) == 0; }));
      wait_until([] { return false; }, 1s);
      EXPECT_TRUE(running(pid)) << "it stays in the tray";
      // With a host, the process outlives its window and has to be ended through the Quit item at
      // /MenuBar; without one, closing the window alone must end it.
      const auto items = menu_items(item_name(pid), "/MenuBar");
      ASSERT_EQ(items.size(), 2u);
      choose(item_name(pid), "/MenuBar", items[1].second);
    }
    EXPECT_EQ(exit_code(pid), 0);
  }
}

TEST_F(TrayPeer, AClosedWindowLetsTheWebProcessesEndAndTheMenuBringsItBack) {
  TestWatcher watcher(true);
  ASSERT_TRUE(watcher.serving());
  const pid_t pid = start({});
  ASSERT_TRUE(wait_until([&] { return !watcher.items().empty(); }));
  ASSERT_TRUE(wait_until([&] { return testing::viewable_windows(pid) == 1; }));
  // Web processes exist while the window does, and must be gone once it is closed even though the
  // program keeps running.
  EXPECT_TRUE(wait_until([&] { return descendants(pid) > 0; }));
  wait_until([] { return false; }, 1s);  // the item asks the watcher for a host

  EXPECT_EQ(testing::close_windows(pid), 1);
  EXPECT_TRUE(wait_until([&] { return descendants(pid) == 0; })) << "the web processes end";
  EXPECT_TRUE(running(pid));

  // A new web engine for the window the menu opens.
  const auto items = menu_items(item_name(pid), "/MenuBar");
  ASSERT_EQ(items.size(), 2u);
  // Opening from the menu must start new web processes for the new window.
  choose(item_name(pid), "/MenuBar", items[0].second);
  EXPECT_TRUE(wait_until([&] { return testing::viewable_windows(pid) == 1; }));
  EXPECT_TRUE(wait_until([&] { return descendants(pid) > 0; }));
}

TEST_F(TrayPeer, WithoutASessionBusThereIsNoTrayAndClosingTheWindowEndsTheProcess) {
  // The bus address points at a socket that does not exist, so the program starts with no session
  // bus.
  const pid_t pid = start({}, {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/salvek-bus"});
  ASSERT_TRUE(testing::eventually_within([&] { return testing::viewable_windows(pid) == 1; }));
  EXPECT_EQ(testing::close_windows(pid), 1);
  EXPECT_EQ(exit_code(pid), 0);
}

}  // namespace
}  // namespace salvek
