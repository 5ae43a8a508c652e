// A development build (built only there) against a development server of the
// test's own on port 5193: the main window shows its pages and they reach the
// bridge, navigation stays on that server, and the popover keeps the embedded
// page.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "gui_fixture.hpp"
#include "src/commands/dispatch.hpp"

namespace salvek {
namespace {

using namespace std::chrono_literals;
using testing::Gui;
using testing::kWait;
using testing::page_loaded;
using testing::page_uri;
using testing::pump_until;
using testing::setup_without_package_checks;

// Plain HTTP on the IPv4 loopback only: the window asks for "localhost".
class DevServer {
 public:
  DevServer() {
    for (const char* path : {"/", "/other.html"}) {
      server_.Get(path, [path](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string("<!doctype html><title>dev</title><p>") + path,
                             "text/html");
      });
    }
    bound_ = server_.bind_to_port("127.0.0.1", 5193);
    if (bound_) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~DevServer() {
    if (!bound_) return;
    server_.stop();
    thread_.join();
  }
  bool bound() const { return bound_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  bool bound_ = false;
};

TEST_F(Gui, DevelopmentServerPagesShowInTheMainWindowAndReachTheBridge) {
  DevServer server;
  if (!server.bound()) GTEST_SKIP() << "port 5193 is taken (a development server running?)";
  auto app = build(make_context(), dispatch_command, setup_without_package_checks);
  ASSERT_TRUE(app);
  wait_loaded(*app, "main");
  EXPECT_EQ(page_uri(*app, "main"), "http://localhost:5193/");
  EXPECT_EQ(js(*app, "main", "return document.body.textContent"), R"("/")");
  // The bridge's scripts run there, and both kinds of call are answered.
  EXPECT_EQ(js(*app, "main", "return await salvek.invoke('app.version')"), R"("0.3.18")");
  EXPECT_EQ(js(*app, "main", "return await salvek.invoke('take_open_day')"), "null");

  // Anywhere on the server, but nowhere else, not even another loopback name.
  js(*app, "main", "location.href = '/other.html'; return null");
  ASSERT_TRUE(pump_until(
      [&] {
        return page_uri(*app, "main") == "http://localhost:5193/other.html" &&
               page_loaded(*app, "main");
      },
      kWait));
  EXPECT_EQ(js(*app, "main", "return await salvek.invoke('app.name')"), R"("Salvek")");
  js(*app, "main", "location.href = 'http://127.0.0.1:5193/'; return null");
  pump_until([] { return false; }, 500ms);
  EXPECT_EQ(page_uri(*app, "main"), "http://localhost:5193/other.html");

  // The popover shows the embedded page and may not go to the server.
  ASSERT_TRUE(app->build_window(popover_window_config()));
  wait_loaded(*app, "tray");
  EXPECT_EQ(page_uri(*app, "tray"), "salvek://localhost/tray");
  js(*app, "tray", "location.href = 'http://localhost:5193/'; return null");
  pump_until([] { return false; }, 500ms);
  EXPECT_EQ(page_uri(*app, "tray"), "salvek://localhost/tray");
}

}  // namespace
}  // namespace salvek
