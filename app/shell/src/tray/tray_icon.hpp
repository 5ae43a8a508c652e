// The tray's day icons: the numbers 1 to 31 in Latin and in Persian digits,
// compiled in as PNG files (drawn by tools/tray-icons) and decoded on each use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kelm/calendars/jalali.hpp"
#include "platform/image.hpp"
#include "src/preferences/shell_state.hpp"

namespace salvek {

// The icon of `day`'s day of the month: the Gregorian one when
// `prefs.gregorian`, else the Persian one (1 outside the Persian range), from
// the Persian-digit set when `prefs.persian_digits`. Any thread. A built-in
// icon that does not decode is the fatal error "tray icons are valid PNGs".
platform::RgbaImage tray_day_icon(const TrayPrefs& prefs, kelm::Jdn day);

// The built-in PNG file of day 1..31 of one set; empty for any other day.
std::span<const std::uint8_t> day_icon_png(bool persian_digits, int day);

// A PNG file as RGBA pixels; nothing when it is not a valid PNG. Meant for the
// built-in images: it sets no size limit of its own.
std::optional<platform::RgbaImage> decode_png(std::span<const std::uint8_t> png);

}  // namespace salvek
