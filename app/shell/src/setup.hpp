// The setup hook: runs once on the main thread while the shell builds the
// application.
#pragma once

#include "platform/builder.hpp"

namespace salvek {

platform::Status setup(const platform::AppHandle& app);

}  // namespace salvek
