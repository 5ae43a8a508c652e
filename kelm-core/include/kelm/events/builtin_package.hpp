// The built-in event package: the text of data/events.json, compiled into
// the library uncompressed.
#pragma once

#include <string_view>

namespace kelm {

std::string_view builtin_package_text();

}  // namespace kelm
