// Persian and English month names, weekday names, Persian digits and times of day, for the
// native texts (tray label, notifications).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelm/calendars/jalali.hpp"

namespace kelm {

// Indexed by month - 1. Month 5 is the long form, Amordad.
extern const std::array<std::string_view, 12> JALALI_MONTH_NAMES_FA;
extern const std::array<std::string_view, 12> JALALI_MONTH_NAMES_LATIN;

// The Gregorian months in English, indexed by month - 1.
extern const std::array<std::string_view, 12> GREGORIAN_MONTH_NAMES_EN;

// Indexed by `Weekday` (0 = Saturday).
extern const std::array<std::string_view, 7> WEEKDAY_NAMES_FA;
extern const std::array<std::string_view, 7> WEEKDAY_NAMES_EN;

// "day month" of the Persian date, e.g. "25 Azar" or "۲۵ آذر"; empty outside
// the supported range.
std::string jalali_day_label(Jdn jdn, bool persian);

// Every ASCII digit becomes the Persian digit (U+06F0..U+06F9).
std::string to_persian_digits(std::string_view text);

// "H:M" to minutes after midnight; never fails (18:00 and :00 fall-backs,
// hour capped at 23 and minute at 59).
std::uint32_t parse_time_of_day(std::string_view text);

}  // namespace kelm
