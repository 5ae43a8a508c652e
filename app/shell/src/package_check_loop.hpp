// The daily package check: once shortly after start, then once a day, on a
// thread of its own for as long as the program runs.
#pragma once

#include <chrono>
#include <functional>

#include "platform/app.hpp"

namespace salvek {

// Sleeps for the time given; false ends the loop (tests only: the program's
// sleeper always goes on).
using PackageCheckSleep = std::function<bool(std::chrono::seconds)>;

bool sleep_for(std::chrono::seconds time);

// Waits 5 s, then checks the saved channel ("stable" when none is saved) on
// the async runtime, blocking this thread until the check ends; after an
// install every window gets "package-installed". Then sleeps a day and checks
// again. Failures are dropped: the next try is a day later.
void package_check_loop(const platform::AppHandle& app, const PackageCheckSleep& sleep = sleep_for);

}  // namespace salvek
