// The result of an operation that gives nothing back but may fail with a text,
// and the one form a system error takes in such a text.
#pragma once

#include <cstring>
#include <expected>
#include <string>

namespace salvek::platform {

using Status = std::expected<void, std::string>;

// The system's message for `code` followed by " (os error N)".
inline std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace salvek::platform
