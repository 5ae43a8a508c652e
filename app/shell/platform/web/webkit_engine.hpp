// The web module's engine: one WebKit web context with the asset scheme
// registered, made when the shell builds its first window.
#pragma once

#include <memory>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/web/web_view.hpp"
#include "platform/web/webkit_compat.hpp"

namespace salvek::platform::web {

// Where the bridge makes its reply values: one JavaScript context, made when
// the first answer is given, since it is costly, and kept while the engine or
// an unanswered reply needs it. Main thread only.
class ReplyContext {
 public:
  JSCContext* get() {
    if (!context_) context_.reset(jsc_context_new());
    return context_.get();
  }

 private:
  gtk::GObjectPtr<JSCContext> context_;
};

class WebKitEngine final : public WebEngine {
 public:
  explicit WebKitEngine(const WebHost& host);
  ~WebKitEngine() override;

  std::unique_ptr<WebView> make_view(ViewOwner& owner) override;

  WebKitWebContext* context() const { return context_.get(); }
  const std::shared_ptr<ReplyContext>& replies() const { return replies_; }

 private:
  const WebHost& host_;
  gtk::GObjectPtr<WebKitWebContext> context_;
  std::shared_ptr<ReplyContext> replies_ = std::make_shared<ReplyContext>();
};

}  // namespace salvek::platform::web
