#include "platform/fake/fake.hpp"

#include <cstdio>
#include <cstdlib>

namespace salvek::platform::fake {

// --- FakeWindow -------------------------------------------------------------

FakeWindow::FakeWindow(FakeApp& app, WindowConfig config)
    : app_(app), config_(std::move(config)), visible_(config_.visible) {}

Status FakeWindow::record(const std::string& operation) {
  if (destroyed_) return std::unexpected(std::string("the window is closed"));
  operations_.push_back(operation);
  return {};
}

Status FakeWindow::unminimize() {
  std::lock_guard lock(mutex_);
  auto status = record("unminimize");
  if (status) minimized_ = false;
  return status;
}

Status FakeWindow::show() {
  std::lock_guard lock(mutex_);
  auto status = record("show");
  if (status) visible_ = true;
  return status;
}

Status FakeWindow::hide() {
  std::lock_guard lock(mutex_);
  auto status = record("hide");
  if (status) visible_ = false;
  return status;
}

Status FakeWindow::set_focus() {
  std::lock_guard lock(mutex_);
  auto status = record("set_focus");
  if (status) focused_ = true;
  return status;
}

Status FakeWindow::destroy() {
  {
    std::lock_guard lock(mutex_);
    if (auto status = record("destroy"); !status) return status;
    destroyed_ = true;
  }
  fire(WindowEvent::destroyed);
  app_.forget(config_.label);
  return {};
}

std::expected<bool, std::string> FakeWindow::is_visible() {
  std::lock_guard lock(mutex_);
  if (destroyed_) return std::unexpected(std::string("the window is closed"));
  return visible_;
}

std::expected<double, std::string> FakeWindow::scale_factor() {
  std::lock_guard lock(mutex_);
  if (destroyed_) return std::unexpected(std::string("the window is closed"));
  return 1.0;
}

Status FakeWindow::set_position(PhysicalPosition position) {
  std::lock_guard lock(mutex_);
  auto status =
      record("set_position " + std::to_string(position.x) + " " + std::to_string(position.y));
  if (status) position_ = position;
  return status;
}

Status FakeWindow::print() {
  std::lock_guard lock(mutex_);
  return record("print");
}

Status FakeWindow::on_window_event(std::function<void(WindowEvent)> callback) {
  std::lock_guard lock(mutex_);
  if (destroyed_) return std::unexpected(std::string("the window is closed"));
  callbacks_.push_back(std::move(callback));
  return {};
}

std::vector<std::string> FakeWindow::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

void FakeWindow::set_minimized(bool minimized) {
  std::lock_guard lock(mutex_);
  minimized_ = minimized;
}

bool FakeWindow::minimized() const {
  std::lock_guard lock(mutex_);
  return minimized_;
}

bool FakeWindow::focused() const {
  std::lock_guard lock(mutex_);
  return focused_;
}

void FakeWindow::fire(WindowEvent event) {
  std::vector<std::function<void(WindowEvent)>> callbacks;
  {
    std::lock_guard lock(mutex_);
    callbacks = callbacks_;
  }
  for (const auto& callback : callbacks)
    callback(event);
}

// --- ThreadRuntime ------------------------------------------------------------

Status ThreadRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back(std::move(task));
  return {};
}

void ThreadRuntime::wait_idle() {
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  if (windows_.contains(config.label)) {
    return std::unexpected("a window labelled " + config.label + " already exists");
  }
  auto window = std::make_shared<FakeWindow>(*this, config);
  windows_.emplace(config.label, window);
  built_.push_back(config.label);
  return window;
}

void FakeApp::forget(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

std::expected<std::optional<Monitor>, std::string> FakeApp::monitor_from_point(double x, double y) {
  std::lock_guard lock(mutex_);
  for (const auto& m : monitors_) {
    if (x >= m.x && y >= m.y && x < m.x + static_cast<double>(m.width) &&
        y < m.y + static_cast<double>(m.height)) {
      return m;
    }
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
    for (auto& task : tasks)
      task();
  }
}

void FakeApp::exit(int code) {
  std::lock_guard lock(mutex_);
  exit_code_ = code;
}

void FakeApp::run() {
  std::fputs("fake main loop\n", stderr);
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
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  Invocation call{std::string(command), std::move(args_json), std::string(window),
                  Responder([promise](bool ok, std::string payload) {
                    promise->set_value({ok, std::move(payload)});
                  })};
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
    callback = on_second_instance_;
  }
  if (callback) callback(shared_from_this(), std::move(args), std::move(cwd));
}

// --- FakeShell ----------------------------------------------------------------

namespace {

class FakeBuilder final : public Builder {
 public:
  FakeBuilder(std::vector<std::string> args, std::shared_ptr<BuildRecord> record)
      : args_(std::move(args)), record_(std::move(record)) {}

  void plugin(Plugin plugin) override {
    record_->calls.push_back("plugin");
    record_->plugins.push_back(std::move(plugin));
  }
  void command_handler(CommandHandler handler) override {
    record_->calls.push_back("command_handler");
    handler_ = std::move(handler);
  }
  void setup(SetupHook hook) override {
    record_->calls.push_back("setup");
    setup_ = std::move(hook);
  }
  std::expected<AppHandle, std::string> build(Context context) override {
    record_->calls.push_back("build");
    record_->context = context;
    auto app = std::make_shared<FakeApp>(std::move(context), args_, handler_);
    record_->app = app;
    for (const auto& plugin : record_->plugins) {
      if (const auto* single = std::get_if<SingleInstancePlugin>(&plugin)) {
        app->serve_second_starts(single->on_second_instance);
      }
    }
    if (setup_) {
      if (Status status = setup_(app); !status) return std::unexpected(status.error());
    }
    if (record_->fail_with) return std::unexpected(*record_->fail_with);
    for (const auto& window : app->config().windows) {
      if (window.create && !app->find_window(window.label)) (void)app->build_window(window);
    }
    return app;
  }

 private:
  std::vector<std::string> args_;
  std::shared_ptr<BuildRecord> record_;
  CommandHandler handler_;
  SetupHook setup_;
};

}  // namespace

std::unique_ptr<Builder> FakeShell::builder() {
  auto fail_with = record_->fail_with;
  *record_ = {};
  record_->fail_with = fail_with;
  return std::make_unique<FakeBuilder>(args_, record_);
}

}  // namespace salvek::platform::fake
