/*
 * Starts a body on a detached thread, turning a thread-creation failure into a fatal stop with the
 * system's error text.
 */
#include "src/common/background_thread.hpp"

#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fatal.hpp"

namespace salvek {

void spawn_background_thread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    platform::fatal(std::string("failed to spawn thread: ") + error.what());
  }
}

}  // namespace salvek
