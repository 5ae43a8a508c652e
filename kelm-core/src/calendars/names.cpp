/*
 * Holds Persian and Latin month names, Gregorian month names, and Persian and English weekday
 * names starting from Saturday. It also labels a Persian date, turns ASCII digits into Persian
 * ones and reads an hour and minute from text.
 */
#include "kelm/calendars/names.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace kelm {

const std::array<std::string_view, 12> JALALI_MONTH_NAMES_FA = {
    "فروردین", "اردیبهشت", "خرداد", "تیر", "امرداد", "شهریور",
    "مهر",     "آبان",     "آذر",   "دی",  "بهمن",   "اسفند",
};

const std::array<std::string_view, 12> JALALI_MONTH_NAMES_LATIN = {
    "Farvardin", "Ordibehesht", "Khordad", "Tir", "Amordad", "Shahrivar",
    "Mehr",      "Aban",        "Azar",    "Dey", "Bahman",  "Esfand",
};

const std::array<std::string_view, 7> WEEKDAY_NAMES_FA = {
    "شنبه",         "یکشنبه",  "دوشنبه",
    "سه\u200Cشنبه",  // with a zero-width non-joiner
    "چهارشنبه",     "پنجشنبه", "جمعه",
};

const std::array<std::string_view, 12> GREGORIAN_MONTH_NAMES_EN = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

const std::array<std::string_view, 7> WEEKDAY_NAMES_EN = {
    "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
};

std::string jalali_day_label(Jdn jdn, bool persian) {
  const auto date = jdn_to_jalali(jdn);
  // Days outside the Persian date range get an empty label.
  if (!date) return {};
  const std::size_t month = date->ymd.month() - 1u;
  const std::string day = std::to_string(date->ymd.day());
  if (persian) return to_persian_digits(day) + " " + std::string(JALALI_MONTH_NAMES_FA[month]);
  return day + " " + std::string(JALALI_MONTH_NAMES_LATIN[month]);
}

std::string to_persian_digits(std::string_view text) {
  std::string out;
  // Each converted digit takes two bytes.
  out.reserve(text.size() * 2);
  // An ASCII byte is always a whole code point in UTF-8, so a byte walk is a
  // code-point walk for the bytes that change.
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // Extended Arabic-Indic digits U+06F0..U+06F9 in two-byte UTF-8: '5' gives U+06F5, bytes
      // 0xDB 0xB5.
      const unsigned cp = 0x06F0u + static_cast<unsigned>(c - '0');
      out += static_cast<char>(0xC0u | (cp >> 6));
      out += static_cast<char>(0x80u | (cp & 0x3Fu));
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// An optional '+', then one or more ASCII digits, nothing else, at most u32.
std::optional<std::uint32_t> read_u32(std::string_view part) {
  // from_chars takes no sign, so one '+' is stripped here; a '-' or a second '+' fails.
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Trailing characters fail, and so do values above u32 (result_out_of_range).
  if (ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return value;
}

}  // namespace

// Minutes after midnight, 0..1439. Without a colon the text is ignored and 18:00 is used. A bad
// part falls back on its own (hour 18, minute 0) and large values clamp, so "25:70" gives 1439 and
// "7:" gives 420.
std::uint32_t parse_time_of_day(std::string_view text) {
  std::string_view hour_part = "18";
  std::string_view minute_part = "00";
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    hour_part = text.substr(0, colon);
    minute_part = text.substr(colon + 1);
  }
  const auto hour = read_u32(hour_part);
  const auto minute = read_u32(minute_part);
  const std::uint32_t h = hour ? std::min<std::uint32_t>(*hour, 23) : 18;
  const std::uint32_t m = minute ? std::min<std::uint32_t>(*minute, 59) : 0;
  return h * 60 + m;
}

}  // namespace kelm
