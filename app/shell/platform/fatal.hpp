// The one way a fatal error named by the program leaves the process: the
// message on standard error, then abort.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace salvek::platform {

[[noreturn]] inline void fatal(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace salvek::platform
