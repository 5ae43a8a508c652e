// The custom URI scheme through which the web views load the embedded assets,
// every answer carrying the page policy.
#pragma once

#include "platform/gtk/webkit_compat.hpp"

namespace salvek::platform::gtk {

class GtkApp;

// Registers the scheme, serving the app's assets, on a web context as a
// secure origin.
void register_asset_scheme(GtkApp& app, WebKitWebContext* context);

}  // namespace salvek::platform::gtk
