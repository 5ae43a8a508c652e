// The development web server. A Debug build configured with
// -DSALVEK_DEV_SERVER=ON loads the main window from it instead of the
// embedded pages, and the shell admits its origin for that window alone. In
// every other build the origin is empty: it is fixed when the program is
// compiled, and nothing at run time (environment, arguments, files) can give
// the shell an origin to trust besides its own.
#pragma once

#include <string_view>

namespace salvek::platform {

#ifdef SALVEK_DEV_SERVER
// "localhost" rather than "127.0.0.1": GLib's resolver answers that name with
// the loopback addresses without asking the system's, and the web view tries
// both, so a server listening on the IPv4 or the IPv6 loopback is reached.
inline constexpr std::string_view kDevServerOrigin = "http://localhost:5193";
#else
inline constexpr std::string_view kDevServerOrigin;
#endif

}  // namespace salvek::platform
