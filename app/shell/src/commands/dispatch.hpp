// The handler of the program's twelve page commands: the exact name, where
// the command runs (on the main thread, or as a task on the async runtime),
// its arguments read in order, and one compact JSON answer or rejection.
#pragma once

#include "platform/builder.hpp"

namespace salvek {

// False when the name is not one of the twelve (the shell then answers
// "Command {} not found"). Every handled call is answered exactly once; a
// task command returns at once and answers from its worker thread.
bool dispatch_command(const platform::AppHandle& app, platform::Invocation& call);

}  // namespace salvek
