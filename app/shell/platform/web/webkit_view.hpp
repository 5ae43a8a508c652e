// A web view over WebKitGTK: the page's bridge channel in a script world of
// its own, navigation kept to what the owner admits, printing.
#pragma once

#include "platform/gtk/glib_ptr.hpp"
#include "platform/web/web_view.hpp"
#include "platform/web/webkit_compat.hpp"

namespace salvek::platform::web {

using gtk::GObjectPtr;

class WebKitEngine;

class WebKitView final : public WebView {
 public:
  WebKitView(WebKitEngine& engine, const WebHost& host, ViewOwner& owner);
  ~WebKitView() override;

  GtkWidget* widget() override { return GTK_WIDGET(view_.get()); }
  void load(const std::string& uri) override;
  std::string uri() const override;
  bool is_loading() const override;
  void run_script(const std::string& script) override;
  void call_function(const std::string& body,
                     std::function<void(std::expected<std::string, std::string>)> done) override;
  std::expected<void, std::string> print() override;
  void disown() override;

 private:
  // Signal handlers; `data` is the view.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data);

  WebKitEngine& engine_;
  ViewOwner* owner_;  // null once disowned
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GObjectPtr<WebKitWebView> view_;
};

}  // namespace salvek::platform::web
