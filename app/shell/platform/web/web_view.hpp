// The boundary between the GTK shell and its web module (this folder): web
// views and the asset scheme over WebKitGTK, built as a module of its own
// that the shell loads when the first window is built, so a process that
// shows only the tray never maps the web engine's libraries
// (docs/architecture.md).
//
// The boundary is one-way. The shell makes an engine with a `WebHost`, the
// little it needs of the shell; the engine makes views, each told of by its
// `ViewOwner`. Nothing else of the shell is reachable from the module: only
// this header is shared, and the module is linked so that a reference to
// anything else fails its link.
//
// Every call in either direction is made on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// GTK's own name for its widget type, declared so that this header needs no
// GTK header.
using GtkWidget = struct _GtkWidget;  // NOLINT(bugprone-reserved-identifier)

namespace salvek::platform::web {

// The scheme and origin under which the shell's assets are served.
inline constexpr std::string_view kScheme = "salvek";
inline constexpr std::string_view kOrigin = "salvek://localhost";

// One answer of the asset scheme.
struct Served {
  int status = 404;  // 200 or 404
  std::string content_type;
  std::string body;
};

// What the engine needs of the shell, handed over when it is made and
// outliving it.
class WebHost {
 public:
  virtual ~WebHost() = default;
  // The asset at `path` ("/", "/tray", "/app.js"; no query or fragment).
  virtual Served serve(std::string_view path) const = 0;
  // The page policy every answer of the scheme carries.
  virtual const std::string& policy() const = 0;
  // The page side of the bridge: the page's API, in the page's own script
  // world, and the relay, the only script that sees the shell's channel.
  virtual const std::string& page_script() const = 0;
  virtual const std::string& relay_script() const = 0;
};

// The answer to one page message, given at most once; `text` is what the
// page's side of the bridge receives (the answer envelope's JSON).
class MessageReply {
 public:
  virtual ~MessageReply() = default;
  virtual void answer(const std::string& text) = 0;
};

// The shell's side of one view: which pages it may show and what they do.
class ViewOwner {
 public:
  virtual ~ViewOwner() = default;
  // Whether the view may go to `uri`, and whether a page shown at `uri` may
  // use the bridge. A navigation elsewhere is dropped; so is every request
  // for a window of the page's own.
  virtual bool admits(std::string_view uri) const = 0;
  // A new document was committed in the view.
  virtual void page_changed() = 0;
  // A page's bridge message, already checked to come from an admitted page,
  // to be a string and to be no larger than `kMaxBridgeMessageBytes`.
  virtual void message(std::string text, std::unique_ptr<MessageReply> reply) = 0;
};

// A bridge message is refused unread above this size: far more than any page
// of the program sends, small enough to parse without a pause.
inline constexpr std::size_t kMaxBridgeMessageBytes = 4 * 1024 * 1024;

class WebView {
 public:
  virtual ~WebView() = default;
  // The view's widget, for the shell's window to hold; the view keeps a
  // reference of its own.
  virtual GtkWidget* widget() = 0;
  virtual void load(const std::string& uri) = 0;
  // The address shown, or "".
  virtual std::string uri() const = 0;
  virtual bool is_loading() const = 0;
  // Runs `script` in the page's world, without waiting for it.
  virtual void run_script(const std::string& script) = 0;
  // Runs `body` as an async function in the page and hands `done` the JSON
  // of its result ("null" for none) or the error text.
  virtual void call_function(const std::string& body,
                             std::function<void(std::expected<std::string, std::string>)> done) = 0;
  // Shows the print dialog for the page and returns when it is closed; the
  // error is the printing system's text.
  virtual std::expected<void, std::string> print() = 0;
  // The owner is going: no call reaches it after this.
  virtual void disown() = 0;
};

class WebEngine {
 public:
  virtual ~WebEngine() = default;
  // A view reporting to `owner`, which outlives it or disowns it first.
  virtual std::unique_ptr<WebView> make_view(ViewOwner& owner) = 0;
};

// The module's one entry point, looked up by this name.
using MakeWebEngine = WebEngine*(const WebHost* host);
inline constexpr char kMakeWebEngineSymbol[] = "salvek_make_web_engine";

}  // namespace salvek::platform::web
