/*
 * Wraps one WebKit web view whose page talks to the shell through a channel that can send replies.
 * The constructor builds a user content manager with the channel registered only in the bridge
 * world. It injects the relay into that world and the page script into the default world, then
 * creates the view and connects the navigation, window-creation and load signals. Each incoming
 * message is checked for an admitted page, a string type and its size before it goes to the owner
 * with a ScriptReply. `disown`, which the destructor also calls, clears the owner and disconnects
 * every handler connected with this view as data.
 */
#include "platform/web/webkit_view.hpp"

#include <memory>
#include <utility>

#include "platform/web/webkit_engine.hpp"

namespace salvek::platform::web {
namespace {

constexpr const char* kChannel = "salvek";  // window.webkit.messageHandlers.salvek

// The script world of the bridge's relay, the only one that sees the channel.
constexpr const char* kBridgeWorld = "salvek-bridge";

using gtk::GBytesPtr;
using gtk::GCharPtr;
using gtk::GErrorPtr;
using gtk::GPtr;
using ScriptReplyPtr = GPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using UserScriptPtr = GPtr<WebKitUserScript, webkit_user_script_unref>;

// Answers one page message. Made, answered and dropped on the main thread.
class ScriptReply final : public MessageReply {
 public:
  // Takes a reference of its own on the reply, so the owner can answer after the signal handler
  // has returned.
  ScriptReply(WebKitScriptMessageReply* reply, std::shared_ptr<ReplyContext> context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(std::move(context)) {}

  void answer(const std::string& text) override {
    // Any answer after the first is ignored, because the reply is released after it is used.
    if (!reply_) return;
    // The value is made in the engine's shared context, which is created on its first use.
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_->get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
    reply_.reset();
  }

 private:
  ScriptReplyPtr reply_;
  // The engine's (the message's own context ends with the signal).
  std::shared_ptr<ReplyContext> context_;
};

}  // namespace

WebKitView::WebKitView(WebKitEngine& engine, const WebHost& host, ViewOwner& owner)
    : engine_(engine), owner_(&owner), content_manager_(webkit_user_content_manager_new()) {
  WebKitUserContentManager* manager = content_manager_.get();
  // The channel exists only in the relay's own script world, which only the
  // top frame's relay runs in: no frame of another origin can reach it.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                         kBridgeWorld);
  // The signal's detail must match kChannel, so only messages on that channel reach on_message.
  g_signal_connect(manager, "script-message-with-reply-received::salvek", G_CALLBACK(on_message),
                   this);
  // Both scripts run at document start and in the top frame only, so the API and the relay exist
  // before any script of the page runs.
  UserScriptPtr relay(webkit_user_script_new_for_world(
      host.relay_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, relay.get());
  UserScriptPtr page(
      webkit_user_script_new(host.page_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, page.get());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context(),
                                            "user-content-manager", manager, nullptr));
  // Sinking the floating reference gives view_ a reference of its own, which is independent of any
  // container the shell later puts the widget in.
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  // This handler has no view as data, so disown's disconnect by data leaves it connected. It
  // refuses every new window anyway.
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

WebKitView::~WebKitView() {
  disown();
}

void WebKitView::disown() {
  // A second call returns at once. Disconnecting by `this` removes the policy, load and message
  // handlers, so none of them runs with this object after disown.
  if (!owner_) return;
  owner_ = nullptr;
  g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void WebKitView::load(const std::string& uri) {
  webkit_web_view_load_uri(view_.get(), uri.c_str());
}

std::string WebKitView::uri() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri ? uri : "";
}

bool WebKitView::is_loading() const {
  return webkit_web_view_is_loading(view_.get()) != FALSE;
}

void WebKitView::run_script(const std::string& script) {
  // With no callback, nothing waits for the result and no script error is reported back.
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void WebKitView::call_function(const std::string& body,
                               std::function<void(std::expected<std::string, std::string>)> done) {
  using Done = std::function<void(std::expected<std::string, std::string>)>;
  webkit_web_view_call_async_javascript_function(
      view_.get(), body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // This takes ownership of the heap copy of `done` made below, and frees it on every return
        // path.
        const std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* raw = nullptr;
        GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &raw));
        GErrorPtr error(raw);
        if (error) return (*done)(std::unexpected(std::string(error->message)));
        if (!value || jsc_value_is_undefined(value.get())) return (*done)(std::string("null"));
        // A value that jsc cannot express as JSON is reported as "null" too, as are undefined and
        // no value at all.
        GCharPtr json(jsc_value_to_json(value.get(), 0));
        (*done)(std::string(json ? json.get() : "null"));
      },
      new Done(std::move(done)));
}

std::expected<void, std::string> WebKitView::print() {
  // The dialog runs a loop of its own and returns when it is closed.
  GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view_.get()));
  // The failed handler writes into this local through its address, so it is disconnected before
  // the function returns.
  std::string failed;
  g_signal_connect(operation.get(), "failed",
                   G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer out) {
                     *static_cast<std::string*>(out) = error->message;
                   }),
                   &failed);
  webkit_print_operation_run_dialog(operation.get(), nullptr);
  g_signal_handlers_disconnect_by_data(operation.get(), &failed);
  // An empty text means the failed signal never fired during the dialog.
  if (!failed.empty()) return std::unexpected(failed);
  return {};
}

gboolean WebKitView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
  // Responses get WebKit's default handling; only navigation and new-window decisions are judged
  // here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  // Pages go only where the owner admits, and never open windows of their
  // own.
  const auto* self = static_cast<const WebKitView*>(data);
  // Only a navigation action to an admitted URI proceeds. For example, a target=_blank link
  // arrives as a new-window action and is ignored even when its URI is admitted. A missing URI or
  // a disowned view is also ignored, and returning TRUE tells WebKit the decision was taken.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && self->owner_ &&
      self->owner_->admits(uri)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebKitView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

void WebKitView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitView*>(data);
  // Only the committed stage of a load counts as a page change for the owner.
  if (event == WEBKIT_LOAD_COMMITTED && self->owner_) self->owner_->page_changed();
}

gboolean WebKitView::on_message(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<WebKitView*>(data);
  // Returning FALSE marks the message as not handled here.
  if (!self->owner_) return FALSE;
  const char* uri = webkit_web_view_get_uri(self->view_.get());
  // Admission is judged by the view's current top-level URI, the only frame where the relay runs.
  if (!uri || !self->owner_->admits(uri)) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "the bridge serves only the program's pages");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "invalid bridge message: not a string");
    return TRUE;
  }
  // The size is known from the bytes alone; nothing of a larger message is
  // copied or parsed.
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
  gsize size = 0;
  const auto* text = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  // Example: a string of 5242880 bytes is larger than 4194304, so the page gets an error reply and
  // the owner never sees it.
  if (size > kMaxBridgeMessageBytes) {
    const std::string refused = "invalid bridge message: " + std::to_string(size) +
                                " bytes, more than the " + std::to_string(kMaxBridgeMessageBytes) +
                                " a message may have";
    webkit_script_message_reply_return_error_message(reply, refused.c_str());
    return TRUE;
  }
  // The text is copied along with its size, so embedded NUL bytes are kept. The reply is tied to
  // the engine's reply context, not to the signal's.
  self->owner_->message(std::string(text ? text : "", size),
                        std::make_unique<ScriptReply>(reply, self->engine_.replies()));
  // TRUE keeps the reply open for the owner to answer later.
  return TRUE;
}

}  // namespace salvek::platform::web
