#include "platform/gtk/web_window.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kelm/json_writer.hpp"
#include "platform/gtk/access.hpp"
#include "platform/gtk/envelope.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/shell_operations.hpp"
#include "platform/gtk/webkit_engine.hpp"

namespace salvek::platform::gtk {
namespace {

constexpr const char* kChannel = "salvek";  // window.webkit.messageHandlers.salvek

using UserScriptPtr = GPtr<WebKitUserScript, webkit_user_script_unref>;

// Replies to one page message. Made, answered and dropped on the main thread.
struct PendingReply {
  ScriptReplyPtr reply;
  GObjectPtr<JSCContext> context;  // the app's (the message's own ends with the signal)
  std::uint64_t id;

  void answer(bool ok, std::string_view payload) const {
    const std::string text = answer_json(id, ok, payload);
    GObjectPtr<JSCValue> value(jsc_value_new_string(context.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  }
};

// A page's call, already checked to come from the program's origin: an
// operation of the shell or a plug-in, or one of the program's own commands.
void route(GtkApp& app, const std::shared_ptr<WebWindow>& from, Envelope envelope,
           Responder responder) {
  const Context& context = app.context();
  const std::string& label = from->label();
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
    OperationCall call{app, *from, *rule, cmd, operation, envelope.args, responder};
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
    : app_(app), label_(std::move(label)), page_(std::move(page)), main_(app.main_thread()) {}

WebWindow::~WebWindow() = default;

std::shared_ptr<WebWindow> WebWindow::create(GtkApp& app, const WindowConfig& config) {
  std::shared_ptr<WebWindow> self(new WebWindow(app, config.label, page_address(config.url)));

  self->content_manager_.reset(webkit_user_content_manager_new());
  WebKitUserContentManager* manager = self->content_manager_.get();
  // The channel exists only in the relay's own script world, which only the
  // top frame's relay runs in: no frame of another origin can reach it.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                         kBridgeWorld);
  g_signal_connect(manager, "script-message-with-reply-received::salvek", G_CALLBACK(on_message),
                   self.get());
  UserScriptPtr relay(webkit_user_script_new_for_world(
      app.bridge_scripts().relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, relay.get());
  UserScriptPtr page(webkit_user_script_new(
      app.bridge_scripts().page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, page.get());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                            webkit_engine(app).context(), "user-content-manager",
                                            manager, nullptr));
  self->view_ = view;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self.get());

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
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self.get());
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), self.get());
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), self.get());

  webkit_web_view_load_uri(view, self->page_.c_str());
  gtk_widget_show(GTK_WIDGET(view));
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
  // The dialog runs a loop of its own and returns when it is closed.
  const auto failure = live([&] {
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view_));
    std::string failed;
    g_signal_connect(operation.get(), "failed",
                     G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer out) {
                       *static_cast<std::string*>(out) = error->message;
                     }),
                     &failed);
    webkit_print_operation_run_dialog(operation.get(), nullptr);
    g_signal_handlers_disconnect_by_data(operation.get(), &failed);
    return failed;
  });
  if (!failure) return std::unexpected(failure.error());
  if (!failure->empty()) return std::unexpected(*failure);
  return {};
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
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebWindow::fire(WindowEvent event) {
  const auto callbacks = callbacks_;  // a callback may register another
  for (const auto& callback : callbacks)
    callback(event);
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* raw = static_cast<WebWindow*>(data);
  const auto self = raw->shared_from_this();  // the map may hold the last reference
  g_signal_handlers_disconnect_by_data(self->content_manager_.get(), raw);
  if (self->view_) g_signal_handlers_disconnect_by_data(self->view_, raw);
  self->window_ = nullptr;
  self->view_ = nullptr;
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

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  // Pages never leave the program's origin (a window made with a page of the
  // development server may also go anywhere on that server) and never open
  // windows of their own.
  const auto* self = static_cast<const WebWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      admits_page(self->page_, uri)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document starts without listeners.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebWindow*>(data)->listening_.clear();
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer data) {
  auto* raw = static_cast<WebWindow*>(data);
  if (!raw->view_) return FALSE;
  const auto self = raw->shared_from_this();
  const char* uri = webkit_web_view_get_uri(self->view_);
  if (!uri || !admits_page(self->page_, uri)) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "the bridge serves only the program's pages");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "invalid bridge message: not a string");
    return TRUE;
  }
  // The size is known from the bytes alone; nothing of a larger message is
  // parsed.
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
  gsize size = 0;
  const auto* text = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  if (size > kMaxBridgeMessageBytes) {
    const std::string refused = "invalid bridge message: " + std::to_string(size) +
                                " bytes, more than the " + std::to_string(kMaxBridgeMessageBytes) +
                                " a message may have";
    webkit_script_message_reply_return_error_message(reply, refused.c_str());
    return TRUE;
  }
  self->receive(Incoming{ScriptReplyPtr(webkit_script_message_reply_ref(reply)),
                         std::string(text ? text : "", size)});
  return TRUE;
}

void WebWindow::receive(Incoming message) {
  {
    std::lock_guard lock(inbox_mutex_);
    inbox_.push_back(std::move(message));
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
    auto reply = std::make_shared<ScriptReplyPtr>(std::move(message.reply));
    (void)app_.run_on_main_thread([self = shared_from_this(), envelope, reply] {
      self->dispatch(std::move(*reply), std::move(*envelope));
    });
  }
}

void WebWindow::dispatch(ScriptReplyPtr reply, std::expected<Envelope, std::string> envelope) {
  // A call still on its way when the last window closed finds no engine; its
  // page is gone, so nobody waits for the answer.
  if (!app_.web_engine()) return;
  auto pending = std::make_shared<PendingReply>(
      std::move(reply),
      GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(webkit_engine(app_).reply_context()))),
      envelope ? envelope->id : 0);
  const MainThread main = main_;
  Responder responder([pending, main](bool ok, std::string payload) mutable {
    // Answer and drop the reply on the main thread, whoever answers.
    if (main.is_current()) return pending->answer(ok, payload);
    main.post([pending = std::move(pending), ok, payload = std::move(payload)] {
      pending->answer(ok, payload);
    });
  });
  if (!envelope) return responder.reject(envelope.error());
  route(app_, shared_from_this(), std::move(*envelope), std::move(responder));
}

}  // namespace salvek::platform::gtk
