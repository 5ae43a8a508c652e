#include "src/common/local_time.hpp"

#include <ctime>

namespace salvek {

std::optional<LocalTime> local_time_now() {
  // localtime_r need not look at the zone again; tzset does (thread-safe in
  // glibc), so a laptop that changes zone gets the right day.
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    return std::nullopt;
  }
  const kelm::Ymd date(local.tm_year + 1900, static_cast<std::uint8_t>(local.tm_mon + 1),
                       static_cast<std::uint8_t>(local.tm_mday));
  return LocalTime{kelm::gregorian_to_jdn(date),
                   static_cast<std::uint32_t>(local.tm_hour * 60 + local.tm_min)};
}

kelm::Jdn today_jdn() {
  if (const auto now = local_time_now()) return now->today;
  return static_cast<kelm::Jdn>(std::time(nullptr) / 86400 + 2440588);
}

}  // namespace salvek
