// The application over GTK 3: windows by label, the web engine (loaded when
// the first window is built), events to pages.
//
// Threads: widgets, the window map's changes and page messages are handled on
// the main thread; `windows_mutex_` guards the map for lookups from any
// thread and is never held while a window operation runs.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/builder.hpp"
#include "platform/gtk/asset_server.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/pool_runtime.hpp"
#include "platform/gtk/single_instance.hpp"
#include "platform/gtk/tray/status_notifier.hpp"
#include "platform/gtk/web_window.hpp"
#include "platform/web/web_view.hpp"

namespace salvek::platform::gtk {

// The two scripts of the page side of the bridge (bridge.js, bridge-relay.js).
struct BridgeScripts {
  std::string page;   // the page's API, in the page's own script world
  std::string relay;  // the only script that sees the shell's channel
};

// What the web module may ask of the program: the assets, the page policy
// and the bridge's scripts.
class PageSources final : public web::WebHost {
 public:
  PageSources(const Context& context, BridgeScripts scripts);

  web::Served serve(std::string_view path) const override { return server_.serve(path); }
  const std::string& policy() const override { return policy_; }
  const std::string& page_script() const override { return scripts_.page; }
  const std::string& relay_script() const override { return scripts_.relay; }

 private:
  AssetServer server_;
  std::string policy_;
  BridgeScripts scripts_;
};

class GtkApp final : public App, public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(Context context, std::vector<std::string> args, std::vector<Plugin> plugins,
         CommandHandler handler, BridgeScripts bridge_scripts);
  ~GtkApp() override;

  const AppConfig& config() const override { return context_.config; }
  const std::vector<std::string>& args() const override { return args_; }
  StateRegistry& state() override { return state_; }
  Runtime& runtime() override { return runtime_; }

  std::shared_ptr<Window> find_window(std::string_view label) override;
  std::expected<std::shared_ptr<Window>, std::string> build_window(
      const WindowConfig& config) override;
  std::expected<std::optional<Monitor>, std::string> monitor_from_point(double x,
                                                                        double y) override;
  Status emit(std::string_view event, std::string_view payload_json) override;
  Status emit_to(std::string_view label, std::string_view event,
                 std::string_view payload_json) override;
  Status run_on_main_thread(std::function<void()> task) override;
  bool is_main_thread() const override { return main_.is_current(); }
  void exit(int code) override;
  [[noreturn]] void run() override;
  // Any thread. Ends the main loop like `exit`, after which `run` starts the
  // program file again with the same arguments in this process, instead of
  // ending it. Fails when the program file is not known.
  Status restart();
  bool restart_requested() const { return restart_requested_; }

  // Main thread: the window's widgets are gone. The last one ends the process
  // while the configuration says so and no tray host shows the tray icon;
  // otherwise the web engine is dropped until a window is built again.
  void forget_window(const std::string& label);
  // Main thread, before setup: offers the session bus's tray to the program as
  // managed state; without a session bus there is none.
  void start_tray();
  // Main thread, before setup: later starts' hand-overs run `callback`.
  void serve_second_starts(std::unique_ptr<SingleInstance> service,
                           SecondInstanceCallback callback);

  const Context& context() const { return context_; }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  // The program file this process runs, as found at start ("" when unknown).
  const std::string& executable() const { return executable_; }
  const MainThread& main_thread() const { return main_; }
  const CommandHandler& handler() const { return handler_; }
  std::shared_ptr<WebWindow> find_web_window(std::string_view label);

 private:
  void deliver(std::string_view label, std::string_view event, std::string_view payload_json);

  MainThread main_;
  Context context_;
  std::vector<std::string> args_;
  std::string executable_;
  std::vector<Plugin> plugins_;
  CommandHandler handler_;
  PageSources pages_;
  StateRegistry state_;
  PoolRuntime runtime_;
  // While a window exists (null before the first window and after the last
  // one); main thread only.
  std::unique_ptr<web::WebEngine> engine_;
  std::unique_ptr<SingleInstance> single_instance_;
  std::shared_ptr<StatusNotifierTray> tray_;

  std::mutex windows_mutex_;  // guards windows_
  std::map<std::string, std::shared_ptr<WebWindow>, std::less<>> windows_;

  std::atomic<int> exit_code_{0};
  std::atomic<bool> exit_requested_{false};
  std::atomic<bool> restart_requested_{false};
};

}  // namespace salvek::platform::gtk
