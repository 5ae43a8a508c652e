// The access tables applied to page calls, the address scopes of plug-ins,
// and which pages count as the program's own. No toolkit types here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/context.hpp"

namespace salvek::platform::gtk {

// A glob where "*" matches any run of characters (also none) and every other
// character only itself.
bool pattern_matches(std::string_view pattern, std::string_view text);

// True when `url` matches one of the scope's patterns.
bool url_in_scope(const std::vector<std::string>& scope, std::string_view url);

// The rule that lets a page in `window` call `operation` of `group`, or null.
const AccessRule* find_access(const std::vector<AccessRule>& rules, std::string_view group,
                              std::string_view operation, std::string_view window);

// True for a page address of the shell's own origin.
bool is_own_page(std::string_view uri);

// True for a page address of the development server (platform/dev_server.hpp);
// never in a build without one.
bool is_dev_server_page(std::string_view uri);

// Whether a window made with the page `window_page` may show `uri` and answer
// its calls on the bridge: a page of the shell's origin, or, when the window
// itself was made with a page of the development server, one of that server.
bool admits_page(std::string_view window_page, std::string_view uri);

// The address of a window's configured page: a page of the embedded assets
// ("index.html", "tray"), or a development server address as it is.
std::string page_address(std::string_view url);

}  // namespace salvek::platform::gtk
