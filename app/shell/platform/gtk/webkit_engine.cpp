/*
 * Makes the application's WebKit web context and registers the asset scheme on it as the engine is
 * built. It builds each page window through WebWindow and makes the bridge's JavaScript context on
 * first request.
 */
#include "platform/gtk/webkit_engine.hpp"

#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/scheme.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk {

WebKitEngine::WebKitEngine(GtkApp& app) : context_(webkit_web_context_new()) {
  register_asset_scheme(app, context_.get());
}

WebKitEngine::~WebKitEngine() = default;

std::shared_ptr<PageWindow> WebKitEngine::build_window(GtkApp& app, const WindowConfig& config) {
  return WebWindow::create(app, config);
}

JSCContext* WebKitEngine::reply_context() {
  // Made once on the first call and kept, so every later call returns the same context.
  if (!reply_context_) reply_context_.reset(jsc_context_new());
  return reply_context_.get();
}

WebKitEngine& webkit_engine(GtkApp& app) {
  // A static_cast, so the app's engine must be a WebKitEngine.
  return static_cast<WebKitEngine&>(*app.web_engine());
}

}  // namespace salvek::platform::gtk
