// The program's background loops: plain threads with the default stack and
// no name, detached at once, running until the process ends.
#pragma once

#include <functional>

namespace salvek {

// Starts `body` on a new detached thread. A thread that cannot be started
// stops the program with "failed to spawn thread: " and the system's error.
void spawn_background_thread(std::function<void()> body);

}  // namespace salvek
