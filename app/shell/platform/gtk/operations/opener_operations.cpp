// The URL opener plug-in's page side: an address in the access row's scope
// goes to the desktop's default handler for its scheme (the browser, the mail
// program); any other is refused before anything is launched.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/command_args.hpp"
#include "platform/gtk/bridge/access.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/operations/shell_operations.hpp"

namespace salvek::platform::gtk {
namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Responder> responder(static_cast<Responder*>(data));
  GError* raw = nullptr;
  const bool launched = g_app_info_launch_default_for_uri_finish(result, &raw);
  GErrorPtr error(raw);
  if (!launched) return responder->reject(error ? error->message : "the address was not opened");
  responder->resolve("null");
}

void open_url(OperationCall& call) {
  ArgReader read(call.name, call.args);
  std::string url;
  read.required("url", url);
  if (read.error()) return call.responder.reject(*read.error());
  if (!url_in_scope(call.rule.scope, url)) {
    return call.responder.reject(call.name + " may not open the address " + url);
  }
  // Answered when the handler was started, without holding up the main loop.
  GObjectPtr<GdkAppLaunchContext> context(
      gdk_display_get_app_launch_context(gdk_display_get_default()));
  g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), nullptr,
                                          on_launched, new Responder(std::move(call.responder)));
}

constexpr Operation kOpener[] = {{"open_url", open_url}};

}  // namespace

std::span<const Operation> opener_operations() {
  return kOpener;
}

}  // namespace salvek::platform::gtk
