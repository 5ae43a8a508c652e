// The web half of the GTK shell: web views, the asset scheme and the bridge.
// It is a module of its own, built into the program and loaded only when the
// first window is built, so a process that shows only the tray never maps the
// web engine's libraries (docs/architecture.md). This header is all the rest
// of the shell knows of it.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "platform/context.hpp"
#include "platform/window.hpp"

namespace salvek::platform::gtk {

class GtkApp;

// A window holding a web view, as the application keeps it.
class PageWindow : public Window {
 public:
  // Main thread: hands an event to the page when it listens for it.
  virtual void deliver(std::string_view event, std::string_view payload_json) = 0;
};

// The web context of one application and the windows made in it.
class WebEngine {
 public:
  virtual ~WebEngine() = default;
  // Main thread.
  virtual std::shared_ptr<PageWindow> build_window(GtkApp& app, const WindowConfig& config) = 0;
};

// The module's one entry point, looked up by this name.
using MakeWebEngine = WebEngine*(GtkApp* app);
inline constexpr char kMakeWebEngineSymbol[] = "salvek_make_web_engine";

// Main thread. Loads the module on the first call (later calls reuse it) and
// makes an engine for `app`; one error text when the module cannot be loaded.
std::expected<std::unique_ptr<WebEngine>, std::string> make_web_engine(GtkApp& app);

}  // namespace salvek::platform::gtk
