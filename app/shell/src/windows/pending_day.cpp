#include "src/windows/pending_day.hpp"

#include <utility>

namespace salvek {

std::optional<kelm::Jdn> take_open_day(platform::App& app) {
  auto& pending = platform::state<PendingDay>(app);
  return std::exchange(*pending.day.lock(), std::nullopt);
}

}  // namespace salvek
