#include "platform/gtk/gtk_app.hpp"

#include <gtk/gtk.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/gtk/web_module.hpp"

namespace salvek::platform::gtk {
namespace {

// The path of the program file, read once: a self-update renames a new file
// over it, and a restart must start that one.
std::string own_executable() {
  GCharPtr path(g_file_read_link("/proc/self/exe", nullptr));
  return path ? path.get() : "";
}

}  // namespace

PageSources::PageSources(const Context& context, BridgeScripts scripts)
    : server_(*context.assets, context.page_routes, context.plain_assets),
      policy_(content_security_policy(context.csp, context.assets->script_hashes)),
      scripts_(std::move(scripts)) {}

GtkApp::GtkApp(Context context, std::vector<std::string> args, std::vector<Plugin> plugins,
               CommandHandler handler, BridgeScripts bridge_scripts)
    : context_(std::move(context)),
      args_(std::move(args)),
      executable_(own_executable()),
      plugins_(std::move(plugins)),
      handler_(std::move(handler)),
      pages_(context_, std::move(bridge_scripts)) {}

GtkApp::~GtkApp() {
  std::map<std::string, std::shared_ptr<WebWindow>, std::less<>> windows;
  {
    std::lock_guard lock(windows_mutex_);
    windows = windows_;
  }
  for (auto& [label, window] : windows)
    (void)window->destroy();
}

std::shared_ptr<WebWindow> GtkApp::find_web_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<Window> GtkApp::find_window(std::string_view label) {
  return find_web_window(label);
}

std::expected<std::shared_ptr<Window>, std::string> GtkApp::build_window(
    const WindowConfig& config) {
  if (!main_.is_current()) return std::unexpected(std::string(kNotOnMainThread));
  // Builds run on the main thread only, so this check and the insertion
  // below cannot be split by another build of the same label.
  if (find_web_window(config.label)) {
    return std::unexpected("a window labelled " + config.label + " already exists");
  }
  // The web engine comes in with the first window, not at start: a process
  // that only shows the tray never maps it.
  if (!engine_) {
    auto engine = make_web_engine(pages_);
    if (!engine) return std::unexpected(engine.error());
    engine_ = std::move(*engine);
  }
  auto window = WebWindow::create(*this, *engine_, config);
  std::lock_guard lock(windows_mutex_);
  windows_.emplace(config.label, window);
  return window;
}

void GtkApp::forget_window(const std::string& label) {
  bool none_left;
  {
    std::lock_guard lock(windows_mutex_);
    windows_.erase(label);
    none_left = windows_.empty();
  }
  if (!none_left) return;
  if (context_.config.exit_when_last_window_closes && !(tray_ && tray_->shown())) {
    exit(0);
    return;
  }
  // The process lives on in the tray: the web context goes with the last
  // window, and with it the web processes. Later, since this runs inside the
  // window's destroy handler; a window built meanwhile keeps it.
  main_.post([weak = weak_from_this()] {
    const auto app = weak.lock();
    if (!app) return;
    {
      std::lock_guard lock(app->windows_mutex_);
      if (!app->windows_.empty()) return;
    }
    app->engine_.reset();
  });
}

void GtkApp::start_tray() {
  tray_ = StatusNotifierTray::connect(weak_from_this(), context_.config.identifier,
                                      context_.config.product_name);
  if (tray_) manage<Tray>(*this, tray_);
}

void GtkApp::serve_second_starts(std::unique_ptr<SingleInstance> service,
                                 SecondInstanceCallback callback) {
  single_instance_ = std::move(service);
  std::weak_ptr<GtkApp> weak = shared_from_this();
  single_instance_->deliver_to(
      [weak, callback = std::move(callback)](std::vector<std::string> args, std::string cwd) {
        auto app = weak.lock();
        if (!app || !callback) return;
        try {
          callback(app, std::move(args), std::move(cwd));
        } catch (...) {
          // Never let a failure unwind into the bus library.
        }
      });
}

std::expected<std::optional<Monitor>, std::string> GtkApp::monitor_from_point(double x, double y) {
  if (!main_.is_current()) return std::unexpected(std::string(kNotOnMainThread));
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::unexpected(std::string("no display"));
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    const Monitor m{area.x * scale, area.y * scale, static_cast<std::uint32_t>(area.width * scale),
                    static_cast<std::uint32_t>(area.height * scale)};
    if (contains(m, x, y)) return m;
  }
  return std::nullopt;
}

void GtkApp::deliver(std::string_view label, std::string_view event,
                     std::string_view payload_json) {
  std::vector<std::shared_ptr<WebWindow>> targets;
  {
    std::lock_guard lock(windows_mutex_);
    for (const auto& [name, window] : windows_) {
      if (label.empty() || name == label) targets.push_back(window);
    }
  }
  main_.post([targets = std::move(targets), event = std::string(event),
              payload = std::string(payload_json)] {
    for (const auto& window : targets)
      window->deliver(event, payload);
  });
}

Status GtkApp::emit(std::string_view event, std::string_view payload_json) {
  deliver({}, event, payload_json);
  return {};
}

Status GtkApp::emit_to(std::string_view label, std::string_view event,
                       std::string_view payload_json) {
  if (label.empty()) return std::unexpected(std::string("no target window"));
  deliver(label, event, payload_json);
  return {};
}

Status GtkApp::run_on_main_thread(std::function<void()> task) {
  if (main_.is_current()) {
    task();
  } else {
    main_.post(std::move(task));
  }
  return {};
}

void GtkApp::exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
  main_.post([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

Status GtkApp::restart() {
  if (executable_.empty()) {
    return std::unexpected(std::string("the program's own file is not known"));
  }
  // Refused while nothing has changed yet, rather than ending the process.
  if (::access(executable_.c_str(), X_OK) != 0) {
    return std::unexpected("the program file " + executable_ +
                           " cannot be started: " + std::strerror(errno));
  }
  restart_requested_ = true;
  exit(0);
  return {};
}

void GtkApp::run() {
  if (!exit_requested_) gtk_main();
  if (restart_requested_) {
    // The loop has let go. Give the single-instance name back first, so the
    // new start finds it free, then become the new start.
    single_instance_.reset();
    std::vector<char*> argv;
    for (auto& arg : args_)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(executable_.c_str(), argv.data());
    std::exit(1);  // the program file could not be started
  }
  std::exit(exit_code_);
}

}  // namespace salvek::platform::gtk
