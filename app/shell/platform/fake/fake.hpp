// An in-memory shell for tests of program logic: windows are records of
// their state, events are logged, the main thread is the thread that made the
// app (posted work waits until the test drains it; window operations elsewhere
// fail as on the GTK shell), and runtime tasks run on real threads.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/app_builder.hpp"
#include "platform/fake/notifications.hpp"
#include "platform/fake/save_dialog.hpp"

namespace salvek::platform::fake {

class FakeApp;

class FakeWindow final : public Window {
 public:
  FakeWindow(FakeApp& app, WindowConfig config);

  const std::string& label() const override { return config_.label; }
  Status unminimize() override;
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status destroy() override;
  std::expected<bool, std::string> is_visible() override;
  std::expected<double, std::string> scale_factor() override;
  Status set_position(PhysicalPosition position) override;
  Status print() override;
  Status on_window_event(std::function<void(WindowEvent)> callback) override;

  // For tests, on the main thread like the operations.
  const WindowConfig& config() const { return config_; }
  const std::vector<std::string>& operations() const { return operations_; }
  void set_minimized(bool minimized) { minimized_ = minimized; }
  bool minimized() const { return minimized_; }
  bool focused() const { return focused_; }
  void fire(WindowEvent event);

 private:
  // Records `operation` and runs `work`, or fails as the GTK window does: off
  // the main thread, or once the window is closed.
  template <class F>
  auto live(std::string operation, F work) -> std::expected<std::invoke_result_t<F&>, std::string>;

  FakeApp& app_;
  const WindowConfig config_;
  bool destroyed_ = false;
  bool visible_;
  bool minimized_ = false;
  bool focused_ = false;
  PhysicalPosition position_{0, 0};
  std::vector<std::string> operations_;
  std::vector<std::function<void(WindowEvent)>> callbacks_;
};

class ThreadRuntime final : public Runtime {
 public:
  ~ThreadRuntime() override { wait_idle(); }
  Status spawn(std::function<void()> task) override;
  // Joins every task started so far.
  void wait_idle();

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

struct Emitted {
  std::string target;  // empty: every window
  std::string event;
  std::string payload;
};

struct Answer {
  bool ok;
  std::string payload;  // the value's JSON, or the error text
};

class FakeApp final : public App, public std::enable_shared_from_this<FakeApp> {
 public:
  FakeApp(Context context, std::vector<std::string> args, CommandHandler handler);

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
  bool is_main_thread() const override { return std::this_thread::get_id() == main_; }
  void exit(int code) override;
  [[noreturn]] void run() override;

  // For tests.
  const Context& context() const { return context_; }
  std::shared_ptr<FakeWindow> window(std::string_view label);
  std::vector<Emitted> emitted() const;
  std::vector<std::string> built_labels() const;
  std::optional<int> exit_code() const;
  void set_monitors(std::vector<Monitor> monitors);
  // Runs the work posted to the main thread in order until none is left,
  // work posted meanwhile included; call on the main thread.
  void drain_main();
  // How many pieces of posted work wait for drain_main.
  std::size_t posted() const;
  // Makes every later build_window fail with `error`, or only those of the
  // label when one is given; none builds again.
  void refuse_window_builds(std::optional<std::string> error, std::string label = {});
  // Calls a command as a page in `window` would, through the handler.
  std::future<Answer> invoke(std::string_view window, std::string_view command,
                             std::string args_json = "{}");
  void forget(const std::string& label);
  ThreadRuntime& threads() { return runtime_; }
  // The single-instance plug-in's side: what the builder registered, and a
  // later start's hand-over delivered to it as on the main thread.
  void serve_second_starts(SecondInstanceCallback callback);
  bool serves_second_starts() const;
  void start_again(std::vector<std::string> args, std::string cwd = "/");

 private:
  Context context_;
  std::vector<std::string> args_;
  CommandHandler handler_;
  StateRegistry state_;
  ThreadRuntime runtime_;
  std::thread::id main_ = std::this_thread::get_id();

  mutable std::mutex mutex_;  // guards everything below
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> windows_;
  std::vector<std::string> built_;
  std::vector<Emitted> emitted_;
  std::vector<std::function<void()>> posted_;
  std::vector<Monitor> monitors_;
  std::optional<int> exit_code_;
  std::optional<std::string> refuse_builds_;
  std::string refused_label_;  // empty: every label
  SecondInstanceCallback on_second_instance_;
};

// What the program did with the builder, in order. The build itself follows
// AppBuilder's order; the fake start is always the first one.
struct BuildRecord {
  std::vector<std::string> calls;  // "plugin", "command_handler", "setup", "build"
  std::vector<Plugin> plugins;
  std::optional<Context> context;
  std::shared_ptr<FakeApp> app;
  // Offered to the program when it registers the notification plug-in.
  std::shared_ptr<FakeNotifications> notifications;
  // Offered to the program when it registers the dialogs plug-in.
  std::shared_ptr<FakeSaveDialog> save_dialog;
  std::optional<std::string> fail_with;
  bool tray = true;                            // a FakeTray registered as the platform's Tray
  std::optional<std::string> tray_icon_error;  // every icon build fails with it
};

class FakeShell final : public Shell {
 public:
  explicit FakeShell(std::vector<std::string> args = {"salvek"}) : args_(std::move(args)) {}
  std::unique_ptr<Builder> builder() override;
  const BuildRecord& record() const { return *record_; }
  // Makes every build fail with `error` after setup ran, as a failing setup
  // hook would.
  void fail_build(std::string error) { record_->fail_with = std::move(error); }
  // Builds apps without a tray, as in a session without a bus.
  void without_tray() { record_->tray = false; }
  // Makes every tray icon build fail with `error`.
  void refuse_tray_icons(std::string error) { record_->tray_icon_error = std::move(error); }

 private:
  std::vector<std::string> args_;
  std::shared_ptr<BuildRecord> record_ = std::make_shared<BuildRecord>();
};

}  // namespace salvek::platform::fake
