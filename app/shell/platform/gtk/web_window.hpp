// A toplevel GTK window holding one web view of the web module, which shows
// a page of the embedded assets (or, made so in a development build, of the
// development server). The window's operations run on the main thread only
// (window.hpp); the widgets are touched only there. A page's bridge messages
// arrive here from the view, are parsed off the main thread and routed on
// it, in the page's order; a call that reaches the main thread after the
// window closed still runs, and only its answer is dropped.
#pragma once

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtk/gtk.h>

#include "platform/context.hpp"
#include "platform/gtk/bridge/envelope.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/web/web_view.hpp"
#include "platform/window.hpp"

namespace salvek::platform::gtk {

class GtkApp;

class WebWindow final : public Window,
                        public web::ViewOwner,
                        public std::enable_shared_from_this<WebWindow> {
 public:
  // Main thread only.
  static std::shared_ptr<WebWindow> create(GtkApp& app, web::WebEngine& engine,
                                           const WindowConfig& config);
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
  web::WebView* view() const { return view_.get(); }
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  void listen(const std::string& event) { listening_.insert(event); }
  void unlisten(const std::string& event) { listening_.erase(event); }
  // Hands an event to the page when it listens for it.
  void deliver(std::string_view event, std::string_view payload_json);

  // The view's reports (web::ViewOwner).
  bool admits(std::string_view uri) const override;
  void page_changed() override { listening_.clear(); }  // a new document starts without listeners
  void message(std::string text, std::unique_ptr<web::MessageReply> reply) override;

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
  void fire(WindowEvent event);

  // A page's message on its way to the program.
  struct Incoming {
    std::shared_ptr<web::MessageReply> reply;
    std::string text;
  };
  void read_inbox();
  void dispatch(std::shared_ptr<web::MessageReply> reply,
                std::expected<Envelope, std::string> envelope);

  GtkApp& app_;
  // The same app, for the calls handed to the main thread, which may run
  // after it was torn down (in tests).
  const std::weak_ptr<GtkApp> app_alive_;
  const std::string label_;
  const std::string page_;  // the configured page's address: what the window admits
  const MainThread main_;
  GtkWidget* window_ = nullptr;                   // null once destroyed
  std::unique_ptr<web::WebView> view_;            // null once destroyed
  std::set<std::string, std::less<>> listening_;  // events the page listens for
  std::vector<std::function<void(WindowEvent)>> callbacks_;

  std::mutex inbox_mutex_;  // guards the two below; held only to push or pop
  std::deque<Incoming> inbox_;
  bool reading_inbox_ = false;
};

}  // namespace salvek::platform::gtk
