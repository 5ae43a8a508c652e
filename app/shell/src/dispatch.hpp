// The handler of the program's twelve page commands.
#pragma once

#include "platform/builder.hpp"

namespace salvek {

// False when the name is not one of the twelve (the shell then answers
// "Command {} not found").
bool dispatch_command(const platform::AppHandle& app, platform::Invocation& call);

}  // namespace salvek
