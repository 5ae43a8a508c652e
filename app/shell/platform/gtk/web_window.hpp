// A toplevel GTK window holding one web view that shows a page of the
// embedded assets (or, made so in a development build, of the development
// server). Its operations run on the main thread only (window.hpp);
// the widget pointers are touched only there.
#pragma once

#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/context.hpp"
#include "platform/gtk/envelope.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/web_engine.hpp"
#include "platform/gtk/webkit_compat.hpp"
#include "platform/window.hpp"

namespace salvek::platform::gtk {

class GtkApp;

using ScriptReplyPtr = GPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// A bridge message is refused unread above this size: far more than any page
// of the program sends, small enough to parse without a pause.
inline constexpr std::size_t kMaxBridgeMessageBytes = 4 * 1024 * 1024;

// The script world of the bridge's relay, the only one that sees the channel.
inline constexpr char kBridgeWorld[] = "salvek-bridge";

class WebWindow final : public PageWindow, public std::enable_shared_from_this<WebWindow> {
 public:
  // Main thread only.
  static std::shared_ptr<WebWindow> create(GtkApp& app, const WindowConfig& config);
  ~WebWindow() override;

  const std::string& label() const override { return label_; }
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

  // Main thread only.
  WebKitWebView* view() const { return view_; }
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  void listen(const std::string& event) { listening_.insert(event); }
  void unlisten(const std::string& event) { listening_.erase(event); }
  void deliver(std::string_view event, std::string_view payload_json) override;

 private:
  WebWindow(GtkApp& app, std::string label, std::string page);

  // Runs `work` on the live widgets, or fails: off the main thread, or once
  // the window is closed.
  template <class F>
  auto live(F work) -> std::expected<std::invoke_result_t<F&>, std::string>;

  // Signal handlers; `data` is the WebWindow.
  static void on_destroy(GtkWidget*, gpointer data);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data);
  void fire(WindowEvent event);

  // A page's message on its way to the program: parsed off the main thread,
  // then dispatched on it in arrival order.
  struct Incoming {
    ScriptReplyPtr reply;
    std::string text;
  };
  void receive(Incoming message);
  void read_inbox();
  void dispatch(ScriptReplyPtr reply, std::expected<Envelope, std::string> envelope);

  GtkApp& app_;
  const std::string label_;
  const std::string page_;  // the configured page's address: what the window admits
  const MainThread main_;
  GtkWidget* window_ = nullptr;  // null once destroyed
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  std::set<std::string, std::less<>> listening_;  // events the page listens for
  std::vector<std::function<void(WindowEvent)>> callbacks_;

  std::mutex inbox_mutex_;  // guards the two below; held only to push or pop
  std::deque<Incoming> inbox_;
  bool reading_inbox_ = false;
};

}  // namespace salvek::platform::gtk
