// The web module's engine: one WebKit web context with the asset scheme
// registered, made when the shell builds its first window.
#pragma once

#include "platform/gtk/glib_ptr.hpp"
#include "platform/web/web_view.hpp"
#include "platform/web/webkit_compat.hpp"

namespace salvek::platform::web {

class WebKitEngine final : public WebEngine {
 public:
  explicit WebKitEngine(const WebHost& host);
  ~WebKitEngine() override;

  std::unique_ptr<WebView> make_view(ViewOwner& owner) override;

  WebKitWebContext* context() const { return context_.get(); }
  // Where the bridge makes its reply values (made on first use, since a
  // JavaScript context is costly); a new reference.
  gtk::GObjectPtr<JSCContext> reply_context();

 private:
  const WebHost& host_;
  gtk::GObjectPtr<WebKitWebContext> context_;
  gtk::GObjectPtr<JSCContext> reply_context_;
};

}  // namespace salvek::platform::web
