#include "platform/gtk/web_window.hpp"

#include <algorithm>
#include <cmath>

#include "kelm/json/json_writer.hpp"
#include "platform/gtk/bridge/access.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/operations/shell_operations.hpp"

namespace salvek::platform::gtk {
namespace {

// A page's call, already checked to come from the program's origin: an
// operation of the shell or a plug-in, or one of the program's own commands.
void route(GtkApp& app, WebWindow& from, Envelope envelope, Responder responder) {
  const Context& context = app.context();
  const std::string& label = from.label();
  const std::string& cmd = envelope.cmd;
  const auto not_allowed = "command " + cmd + " is not allowed in the window " + label;
  const auto not_found = "Command " + cmd + " not found";

  // "group.operation" names the shell's and the plug-ins' operations; every
  // other name is one of the program's own commands.
  if (const auto dot = cmd.find('.'); dot != std::string::npos) {
    const std::string_view group = std::string_view(cmd).substr(0, dot);
    const std::string_view operation = std::string_view(cmd).substr(dot + 1);
    const AccessRule* rule = find_access(context.access, group, operation, label);
    if (!rule) return responder.reject(not_allowed);
    OperationCall call{app, from, *rule, cmd, operation, envelope.args, responder};
    return run_shell_operation(call);
  }
  if (std::find(context.command_windows.begin(), context.command_windows.end(), label) ==
      context.command_windows.end()) {
    return responder.reject(not_allowed);
  }
  Invocation invocation{cmd, std::move(envelope.args), label, std::move(responder)};
  bool handled = false;
  try {
    handled = app.handler() && app.handler()(app.shared_from_this(), invocation);
  } catch (...) {
    // Never let a failure unwind into the toolkit; the call is rejected below
    // when its responder is dropped unanswered.
    handled = true;
  }
  if (!handled) invocation.responder.reject(not_found);
}

}  // namespace

WebWindow::WebWindow(GtkApp& app, std::string label, std::string page)
    : app_(app),
      app_alive_(app.weak_from_this()),
      label_(std::move(label)),
      page_(std::move(page)),
      main_(app.main_thread()) {}

WebWindow::~WebWindow() = default;

std::shared_ptr<WebWindow> WebWindow::create(GtkApp& app, web::WebEngine& engine,
                                             const WindowConfig& config) {
  std::shared_ptr<WebWindow> self(new WebWindow(app, config.label, page_address(config.url)));
  self->view_ = engine.make_view(*self);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window_ = window;
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, config.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(std::lround(config.width)),
                              static_cast<int>(std::lround(config.height)));
  if (config.min_width || config.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(config.min_width.value_or(0)));
    hints.min_height = static_cast<int>(std::lround(config.min_height.value_or(0)));
    gtk_window_set_geometry_hints(w, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(w, config.resizable);
  gtk_window_set_decorated(w, config.decorations);
  gtk_window_set_keep_above(w, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(w, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(w, config.skip_taskbar);
  GtkWidget* view = self->view_->widget();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self.get());
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), self.get());
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), self.get());

  self->view_->load(self->page_);
  gtk_widget_show(view);
  if (config.visible) gtk_widget_show(window);
  return self;
}

template <class F>
auto WebWindow::live(F work) -> std::expected<std::invoke_result_t<F&>, std::string> {
  return window_operation(main_.is_current(), window_ != nullptr, work);
}

Status WebWindow::unminimize() {
  return live([&] { gtk_window_deiconify(gtk_window()); });
}

Status WebWindow::show() {
  return live([&] { gtk_widget_show(window_); });
}

Status WebWindow::hide() {
  return live([&] { gtk_widget_hide(window_); });
}

Status WebWindow::set_focus() {
  return live([&] { gtk_window_present(gtk_window()); });
}

Status WebWindow::destroy() {
  return live([&] { gtk_widget_destroy(window_); });  // on_destroy clears the pointers
}

std::expected<bool, std::string> WebWindow::is_visible() {
  return live([&] { return gtk_widget_get_visible(window_) != FALSE; });
}

std::expected<double, std::string> WebWindow::scale_factor() {
  return live([&] { return static_cast<double>(gtk_widget_get_scale_factor(window_)); });
}

Status WebWindow::set_position(PhysicalPosition position) {
  return live([&] {
    // GTK 3 places windows in logical pixels.
    const int scale = std::max(1, gtk_widget_get_scale_factor(window_));
    gtk_window_move(gtk_window(), position.x / scale, position.y / scale);
  });
}

Status WebWindow::print() {
  const auto printed = live([&] { return view_->print(); });
  if (!printed) return std::unexpected(printed.error());
  return *printed;
}

Status WebWindow::on_window_event(std::function<void(WindowEvent)> callback) {
  return live([&] { callbacks_.push_back(std::move(callback)); });
}

void WebWindow::deliver(std::string_view event, std::string_view payload_json) {
  if (!view_ || !listening_.contains(event)) return;
  // Both values reach the page as JSON strings; the bridge parses the payload.
  std::string script = "window.__salvekEvent(";
  kelm::json::append_string(script, event);
  script += ',';
  kelm::json::append_string(script, payload_json);
  script += ");";
  view_->run_script(script);
}

void WebWindow::fire(WindowEvent event) {
  const auto callbacks = callbacks_;  // a callback may register another
  for (const auto& callback : callbacks)
    callback(event);
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* raw = static_cast<WebWindow*>(data);
  const auto self = raw->shared_from_this();  // the map may hold the last reference
  self->window_ = nullptr;
  if (self->view_) self->view_->disown();
  self->view_.reset();
  self->listening_.clear();
  self->fire(WindowEvent::destroyed);
  self->app_.forget_window(self->label_);
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->fire(WindowEvent::focused);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->fire(WindowEvent::unfocused);
  return FALSE;
}

bool WebWindow::admits(std::string_view uri) const {
  // Pages never leave the program's origin; a window made with a page of the
  // development server may also go anywhere on that server.
  return admits_page(page_, uri);
}

void WebWindow::message(std::string text, std::unique_ptr<web::MessageReply> reply) {
  {
    std::lock_guard lock(inbox_mutex_);
    inbox_.push_back(Incoming{std::move(reply), std::move(text)});
    if (reading_inbox_) return;
    reading_inbox_ = true;
  }
  // One reader at a time per window parses off the main thread and hands the
  // calls back in the order they came, so a page's calls run in its order.
  auto self = shared_from_this();
  if (!app_.runtime().spawn([self] { self->read_inbox(); })) read_inbox();
}

void WebWindow::read_inbox() {
  for (;;) {
    Incoming message;
    {
      std::lock_guard lock(inbox_mutex_);
      if (inbox_.empty()) {
        reading_inbox_ = false;
        return;
      }
      message = std::move(inbox_.front());
      inbox_.pop_front();
    }
    auto envelope =
        std::make_shared<std::expected<Envelope, std::string>>(parse_envelope(message.text));
    (void)app_.run_on_main_thread(
        [self = shared_from_this(), envelope, reply = std::move(message.reply)]() mutable {
          self->dispatch(std::move(reply), std::move(*envelope));
        });
  }
}

void WebWindow::dispatch(std::shared_ptr<web::MessageReply> reply,
                         std::expected<Envelope, std::string> envelope) {
  // A call that was read before its window closed still runs: a preference
  // the page sent as it closed must not be lost. Only once the app itself is
  // gone is there nobody to run it.
  const auto app = app_alive_.lock();
  if (!app) return;
  const std::uint64_t id = envelope ? envelope->id : 0;
  const MainThread main = main_;
  auto give = [window = weak_from_this(), reply = std::move(reply), id](bool ok,
                                                                        std::string_view payload) {
    // A closed window's page is gone: its answer is dropped with the reply.
    const auto self = window.lock();
    if (self && self->view_) reply->answer(answer_json(id, ok, payload));
  };
  Responder responder([give = std::move(give), main](bool ok, std::string payload) mutable {
    // Answer and drop the reply on the main thread, whoever answers.
    if (main.is_current()) return give(ok, payload);
    main.post([give = std::move(give), ok, payload = std::move(payload)] { give(ok, payload); });
  });
  if (!envelope) return responder.reject(envelope.error());
  route(*app, *this, std::move(*envelope), std::move(responder));
}

}  // namespace salvek::platform::gtk
