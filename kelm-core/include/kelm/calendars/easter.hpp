// Easter Sunday, Western (Gregorian computus) and Orthodox (Julian computus),
// both as day numbers. Total on 32-bit years; a day number too large for a
// `Jdn` wraps (defined behaviour), as the Persian rule does.
#pragma once

#include <cstdint>

#include "kelm/calendars/jalali.hpp"

namespace kelm {

Jdn gregorian_easter(std::int32_t year);

// The Julian-calendar Easter Sunday as a day number, so it reads as a
// Gregorian date (5 May 2024).
Jdn julian_easter(std::int32_t year);

}  // namespace kelm
