// Loading the web module (platform/web/) from the copy built into the
// program, when the first window is built.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/web/web_view.hpp"

namespace salvek::platform::gtk {

// Main thread. Loads the module on the first call (later calls reuse it) and
// makes an engine serving `host`, which outlives it; one error text when the
// module cannot be loaded.
std::expected<std::unique_ptr<web::WebEngine>, std::string> make_web_engine(
    const web::WebHost& host);

}  // namespace salvek::platform::gtk
