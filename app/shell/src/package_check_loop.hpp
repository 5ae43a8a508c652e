// The daily package check: once shortly after start, then once a day, on a
// thread of its own for as long as the program runs.
#pragma once

#include "platform/app.hpp"

namespace salvek {

// Waits 5 s, then checks the saved channel ("stable" when none is saved) on
// the async runtime, blocking this thread until the check ends; after an
// install every window gets "package-installed". Then sleeps a day and checks
// again. Failures are dropped: the next try is a day later. Sleeps through
// the managed `PackageService`'s sleeper, and ends only when that says so.
void package_check_loop(const platform::AppHandle& app);

// Starts `package_check_loop` on a detached thread of its own; a thread that
// cannot be started is fatal ("failed to spawn thread").
void start_package_check_thread(const platform::AppHandle& app);

}  // namespace salvek
