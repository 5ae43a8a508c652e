/*
 * Implements the in-memory shell that tests use. FakeApp keeps its windows, emitted events, posted
 * main-thread work and exit code behind one mutex, and each FakeWindow operation goes through
 * live, which records it and runs it only through window_operation's checks of thread and state.
 * FakeShell::builder hands out a FakeBuilder, which logs each call in the shared BuildRecord and
 * forwards it to a real AppBuilder driving FakeBackend; that backend makes the FakeApp, an offline
 * HTTP client and, when asked, a FakeTray. Tests set the record's failure and tray options before
 * calling builder, which keeps those options and clears the rest.
 */
#include "platform/fake/fake.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/fake/tray.hpp"
#include "platform/http.hpp"

namespace salvek::platform::fake {

// --- FakeWindow -------------------------------------------------------------

FakeWindow::FakeWindow(FakeApp& app, WindowConfig config)
    : app_(app), config_(std::move(config)), visible_(config_.visible) {}

template <class F>
auto FakeWindow::live(std::string operation, F work)
    -> std::expected<std::invoke_result_t<F&>, std::string> {
  // The name is pushed inside the work handed to window_operation, together with it; an empty
  // name, as the queries use, records nothing.
  return window_operation(app_.is_main_thread(), !destroyed_, [&] {
    if (!operation.empty()) operations_.push_back(std::move(operation));
    return work();
  });
}

Status FakeWindow::unminimize() {
  return live("unminimize", [&] { minimized_ = false; });
}

Status FakeWindow::show() {
  return live("show", [&] { visible_ = true; });
}

Status FakeWindow::hide() {
  return live("hide", [&] { visible_ = false; });
}

Status FakeWindow::set_focus() {
  return live("set_focus", [&] { focused_ = true; });
}

Status FakeWindow::destroy() {
  // Events fire and the label is dropped only when live succeeded.
  auto status = live("destroy", [&] { destroyed_ = true; });
  if (!status) return status;
  fire(WindowEvent::destroyed);
  // After this, find_window returns null for the label and a new window may be built under it.
  app_.forget(config_.label);
  return {};
}

std::expected<bool, std::string> FakeWindow::is_visible() {
  return live({}, [&] { return visible_; });
}

std::expected<double, std::string> FakeWindow::scale_factor() {
  return live({}, [] { return 1.0; });
}

Status FakeWindow::set_position(PhysicalPosition position) {
  return live("set_position " + std::to_string(position.x) + " " + std::to_string(position.y),
              [&] { position_ = position; });
}

Status FakeWindow::print() {
  return live("print", [] {});
}

Status FakeWindow::on_window_event(std::function<void(WindowEvent)> callback) {
  return live({}, [&] { callbacks_.push_back(std::move(callback)); });
}

void FakeWindow::fire(WindowEvent event) {
  // The loop runs over a copy because a callback that registers another would grow callbacks_
  // while it is iterated; callbacks added during the loop miss this event.
  const auto callbacks = callbacks_;  // a callback may register another
  for (const auto& callback : callbacks)
    callback(event);
}

// --- ThreadRuntime ------------------------------------------------------------

Status ThreadRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // The thread starts at once; only joining waits for wait_idle.
  threads_.emplace_back(std::move(task));
  return {};
}

void ThreadRuntime::wait_idle() {
  // Loops because tasks being joined may spawn more; it ends when a swap finds none.
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      // Joining happens outside the lock, so running tasks can still call spawn without waiting on
      // it.
      threads.swap(threads_);
    }
    if (threads.empty()) return;
    for (auto& thread : threads)
      thread.join();
  }
}

// --- FakeApp ------------------------------------------------------------------

FakeApp::FakeApp(Context context, std::vector<std::string> args, CommandHandler handler)
    : context_(std::move(context)), args_(std::move(args)), handler_(std::move(handler)) {}

std::shared_ptr<Window> FakeApp::find_window(std::string_view label) {
  return window(label);
}

std::shared_ptr<FakeWindow> FakeApp::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::expected<std::shared_ptr<Window>, std::string> FakeApp::build_window(
    const WindowConfig& config) {
  if (!is_main_thread()) return std::unexpected(std::string(kNotOnMainThread));
  std::lock_guard lock(mutex_);
  // An empty refused label refuses every build; refuse_window_builds("no display", "tray") refuses
  // only "tray", and a null error lifts the refusal.
  if (refuse_builds_ && (refused_label_.empty() || refused_label_ == config.label)) {
    return std::unexpected(*refuse_builds_);
  }
  if (windows_.contains(config.label)) {
    return std::unexpected("a window labelled " + config.label + " already exists");
  }
  auto window = std::make_shared<FakeWindow>(*this, config);
  windows_.emplace(config.label, window);
  // built_ keeps every label ever built, in order, even after the window is destroyed.
  built_.push_back(config.label);
  return window;
}

void FakeApp::refuse_window_builds(std::optional<std::string> error, std::string label) {
  std::lock_guard lock(mutex_);
  refuse_builds_ = std::move(error);
  refused_label_ = std::move(label);
}

void FakeApp::forget(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

std::expected<std::optional<Monitor>, std::string> FakeApp::monitor_from_point(double x, double y) {
  if (!is_main_thread()) return std::unexpected(std::string(kNotOnMainThread));
  std::lock_guard lock(mutex_);
  // Monitors are tried in the order set_monitors gave them, so the first that contains the point
  // wins where they overlap.
  for (const auto& m : monitors_) {
    if (contains(m, x, y)) return m;
  }
  return std::nullopt;
}

Status FakeApp::emit(std::string_view event, std::string_view payload_json) {
  std::lock_guard lock(mutex_);
  emitted_.push_back({"", std::string(event), std::string(payload_json)});
  return {};
}

Status FakeApp::emit_to(std::string_view label, std::string_view event,
                        std::string_view payload_json) {
  std::lock_guard lock(mutex_);
  emitted_.push_back({std::string(label), std::string(event), std::string(payload_json)});
  return {};
}

Status FakeApp::run_on_main_thread(std::function<void()> task) {
  // On the main thread the task runs before this call returns; on any other thread it waits for
  // drain_main.
  if (is_main_thread()) {
    task();
    return {};
  }
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(task));
  return {};
}

void FakeApp::drain_main() {
  for (;;) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(posted_);
    }
    if (tasks.empty()) return;
    // Tasks run outside the lock, so they can post more work or call other locked members of the
    // app.
    for (auto& task : tasks)
      task();
  }
}

std::size_t FakeApp::posted() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

void FakeApp::exit(int code) {
  std::lock_guard lock(mutex_);
  exit_code_ = code;
}

void FakeApp::run() {
  std::fputs("fake main loop\n", stderr);
  // std::_Exit flushes no stdio buffers and runs no destructors or atexit handlers, so the marker
  // is flushed by hand first; the code comes from exit(), or 0 without one.
  std::fflush(stderr);
  std::_Exit(exit_code().value_or(0));
}

std::vector<Emitted> FakeApp::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

std::vector<std::string> FakeApp::built_labels() const {
  std::lock_guard lock(mutex_);
  return built_;
}

std::optional<int> FakeApp::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

void FakeApp::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

std::future<Answer> FakeApp::invoke(std::string_view window, std::string_view command,
                                    std::string args_json) {
  // The promise is shared with the responder's callback, so the future is fulfilled whenever the
  // handler answers, even after invoke has returned.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  Invocation call{std::string(command), std::move(args_json), std::string(window),
                  Responder([promise](bool ok, std::string payload) {
                    promise->set_value({ok, std::move(payload)});
                  })};
  // A missing handler, or one that returns false, gets the "not found" rejection; a handler that
  // answers later leaves the future pending until it does.
  const bool handled = handler_ && handler_(shared_from_this(), call);
  if (!handled) call.responder.reject("Command " + std::string(command) + " not found");
  return future;
}

void FakeApp::serve_second_starts(SecondInstanceCallback callback) {
  std::lock_guard lock(mutex_);
  on_second_instance_ = std::move(callback);
}

bool FakeApp::serves_second_starts() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(on_second_instance_);
}

void FakeApp::start_again(std::vector<std::string> args, std::string cwd) {
  SecondInstanceCallback callback;
  {
    std::lock_guard lock(mutex_);
    // The callback is copied under the lock and called outside it, so it may call members of the
    // app that lock the same non-recursive mutex.
    callback = on_second_instance_;
  }
  if (callback) callback(shared_from_this(), std::move(args), std::move(cwd));
}

// --- FakeShell ----------------------------------------------------------------

namespace {

// The fake shell has no network: every request finds no server.
class OfflineHttp final : public Http {
  class Client final : public HttpClient {
    std::expected<void, HttpFailure> send(const HttpRequest&, const HttpReceiver&) override {
      return std::unexpected(HttpFailure{HttpFailure::Kind::no_response, "no network"});
    }
  };

 public:
  std::expected<std::unique_ptr<HttpClient>, std::string> client(
      std::chrono::milliseconds) override {
    return std::make_unique<Client>();
  }
};

// The fake's side of AppBuilder's order: always the first start, and a
// FakeApp made on the calling thread, which is then its main thread, with an
// HTTPS client that reaches nothing.
class FakeBackend final : public Backend {
 public:
  FakeBackend(std::vector<std::string> args, std::shared_ptr<BuildRecord> record)
      : args_(std::move(args)), record_(std::move(record)) {}

  InstanceRole claim_single_instance(const std::string&) override { return InstanceRole::first; }
  void hand_over() override {}
  std::expected<AppHandle, std::string> make_app(Context context, std::vector<Plugin>,
                                                 CommandHandler handler) override {
    // FakeApp's constructor takes the calling thread as its main thread, so the thread that calls
    // build becomes the app's main thread.
    record_->app = std::make_shared<FakeApp>(std::move(context), args_, std::move(handler));
    manage<Http>(*record_->app, std::make_shared<OfflineHttp>());
    if (record_->tray) {
      auto tray = std::make_shared<FakeTray>(record_->app);
      // The refusal is set before the tray is registered, so the program never sees a tray that
      // accepts icons.
      if (record_->tray_icon_error) tray->refuse_icons(*record_->tray_icon_error);
      manage<Tray>(*record_->app, std::move(tray));
    }
    return record_->app;
  }
  void serve_second_starts(const AppHandle&, SecondInstanceCallback callback) override {
    record_->app->serve_second_starts(std::move(callback));
  }
  std::shared_ptr<Notifications> notifications(const AppConfig&) override {
    // Each call replaces the record's entry, so the record holds the last object offered.
    record_->notifications = std::make_shared<FakeNotifications>();
    return record_->notifications;
  }
  std::shared_ptr<SaveDialog> save_dialog(const AppHandle&) override {
    record_->save_dialog = std::make_shared<FakeSaveDialog>();
    return record_->save_dialog;
  }

 private:
  std::vector<std::string> args_;
  std::shared_ptr<BuildRecord> record_;
};

// Records what the program hands the builder, then builds as AppBuilder does.
class FakeBuilder final : public Builder {
 public:
  FakeBuilder(std::vector<std::string> args, std::shared_ptr<BuildRecord> record)
      : record_(record), builder_(std::make_unique<FakeBackend>(std::move(args), record)) {}

  void plugin(Plugin plugin) override {
    record_->calls.push_back("plugin");
    record_->plugins.push_back(plugin);
    builder_.plugin(std::move(plugin));
  }
  void command_handler(CommandHandler handler) override {
    record_->calls.push_back("command_handler");
    builder_.command_handler(std::move(handler));
  }
  void setup(SetupHook hook) override {
    record_->calls.push_back("setup");
    // The hook is kept, not forwarded, so that build can wrap it with the forced failure.
    setup_ = std::move(hook);
  }
  std::expected<AppHandle, std::string> build(Context context) override {
    record_->calls.push_back("build");
    record_->context = context;
    builder_.setup([setup = setup_, fail_with = record_->fail_with](const AppHandle& app) {
      Status status = setup ? setup(app) : Status{};
      // The forced failure applies only after a successful setup, so a setup's own error is the
      // one reported; fail_with is captured at build time.
      if (status && fail_with) return Status(std::unexpected(*fail_with));
      return status;
    });
    return builder_.build(std::move(context));
  }

 private:
  std::shared_ptr<BuildRecord> record_;
  AppBuilder builder_;
  SetupHook setup_;
};

}  // namespace

std::unique_ptr<Builder> FakeShell::builder() {
  auto fail_with = record_->fail_with;
  const bool tray = record_->tray;
  auto tray_icon_error = record_->tray_icon_error;
  *record_ = {};
  record_->fail_with = fail_with;
  record_->tray = tray;
  record_->tray_icon_error = std::move(tray_icon_error);
  return std::make_unique<FakeBuilder>(args_, record_);
}

}  // namespace salvek::platform::fake
