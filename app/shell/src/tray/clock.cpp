/*
 * Wraps std::chrono::steady_clock behind Clock; steady_clock hands every caller one shared
 * instance, made on the first call.
 */
#include "src/tray/clock.hpp"

#include <thread>

namespace salvek {
namespace {

class SteadyClock final : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  void sleep_until(time_point deadline) const override { std::this_thread::sleep_until(deadline); }
};

}  // namespace

std::shared_ptr<const Clock> steady_clock() {
  // A function-local static: created once, with thread-safe initialisation.
  static const auto clock = std::make_shared<const SteadyClock>();
  return clock;
}

}  // namespace salvek
