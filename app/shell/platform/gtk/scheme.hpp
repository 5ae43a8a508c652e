// The custom URI scheme through which the web views load the embedded assets,
// every answer carrying the page policy.
#pragma once

namespace salvek::platform::gtk {

class GtkApp;

// Registers the scheme on the app's web context as a secure origin.
void register_asset_scheme(GtkApp& app);

}  // namespace salvek::platform::gtk
