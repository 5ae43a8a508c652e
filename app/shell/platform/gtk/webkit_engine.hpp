// The web half's engine: one WebKit web context per application, with the
// asset scheme registered, made when the first window is built.
#pragma once

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/web_engine.hpp"
#include "platform/gtk/webkit_compat.hpp"

namespace salvek::platform::gtk {

class WebKitEngine final : public WebEngine {
 public:
  explicit WebKitEngine(GtkApp& app);
  ~WebKitEngine() override;

  std::shared_ptr<PageWindow> build_window(GtkApp& app, const WindowConfig& config) override;

  WebKitWebContext* context() const { return context_.get(); }
  // Main thread: where the bridge makes its reply values (made on first use,
  // since a JavaScript context is costly).
  JSCContext* reply_context();

 private:
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<JSCContext> reply_context_;
};

// The app's engine; only windows of that engine call it, so there is one.
WebKitEngine& webkit_engine(GtkApp& app);

}  // namespace salvek::platform::gtk
