// The daily package check: once shortly after start, then once a day, on a
// thread of its own for as long as the program runs.
#pragma once

#include <memory>

#include "platform/app.hpp"

namespace salvek {

// Waits 5 s, then checks the saved channel ("stable" when none is saved) on
// the async runtime, blocking this thread until the check ends; after an
// install every window gets "package-installed". Then sleeps a day and checks
// again. Failures are dropped: the next try is a day later. Sleeps through
// the managed `PackageService`'s sleeper, and ends only when that says so or
// the application is gone.
void package_check_loop(const std::weak_ptr<platform::App>& app);

}  // namespace salvek
