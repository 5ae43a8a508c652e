// The result of an operation that gives nothing back but may fail with a text.
#pragma once

#include <expected>
#include <string>

namespace salvek::platform {

using Status = std::expected<void, std::string>;

}  // namespace salvek::platform
