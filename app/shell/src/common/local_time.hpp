// Today and the minute of the day by the local clock in the local time zone:
// what the tray shows and when notifications are due.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "kelm/calendars/jalali.hpp"

namespace salvek {

// The local calendar day and the minute of the day (seconds ignored).
struct LocalTime {
  kelm::Jdn today = 0;
  std::uint32_t minute = 0;  // 0..1439
  bool operator==(const LocalTime&) const = default;
};

// The local date and time now, or none when the clock cannot be read as one.
using LocalClock = std::function<std::optional<LocalTime>()>;

// The system's clock in the local time zone, read afresh on each call (a
// zone changed while the program runs counts at once). Any thread.
std::optional<LocalTime> local_time_now();

// Today's day number by the local clock; any thread. A clock that cannot be
// read as a local date (only past the year 2^31) gives the day in UTC.
kelm::Jdn today_jdn();

}  // namespace salvek
