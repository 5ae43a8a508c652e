// Day numbers and the Persian (Jalali) and proleptic Gregorian calendars.
//
// Every day the core works with is a Julian Day Number (`Jdn`). Persian year
// starts come from a table for years 1..1701 and from the 33-year arithmetic
// rule outside it; dates from the rule are flagged approximate. The supported
// range is Persian years -61..3177. Every function here is total: no input
// triggers undefined behaviour, and all of them may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

namespace kelm {

// Julian Day Number: 2451545 is 1 January 2000, 1948321 is 1 Farvardin 1.
using Jdn = std::int32_t;

// A calendar date packed into one word: year (signed 32 bits) in bits 0..31,
// month in bits 32..39, day in bits 40..47, zero above. The word does not say
// which calendar it belongs to; the operation that made it does.
class Ymd {
 public:
  constexpr Ymd() = default;
  constexpr Ymd(std::int32_t year, std::uint8_t month, std::uint8_t day)
      : bits_(static_cast<std::uint32_t>(year) | (std::uint64_t{month} << 32) |
              (std::uint64_t{day} << 40)) {}

  static constexpr Ymd from_bits(std::uint64_t bits) {
    Ymd ymd;
    ymd.bits_ = bits & 0xFFFF'FFFF'FFFFull;
    return ymd;
  }

  constexpr std::uint64_t bits() const { return bits_; }
  constexpr std::int32_t year() const { return static_cast<std::int32_t>(bits_ & 0xFFFF'FFFFu); }
  constexpr std::uint8_t month() const { return static_cast<std::uint8_t>(bits_ >> 32); }
  constexpr std::uint8_t day() const { return static_cast<std::uint8_t>(bits_ >> 40); }

  friend constexpr bool operator==(Ymd, Ymd) = default;

 private:
  std::uint64_t bits_ = 0;
};

// Conversions take the calendar as a flag: Jalali (0) is Persian, any other
// value is Gregorian.
enum class Calendar : std::uint8_t { Jalali = 0, Gregorian = 1 };

enum class Weekday : std::uint8_t {
  Saturday = 0,
  Sunday = 1,
  Monday = 2,
  Tuesday = 3,
  Wednesday = 4,
  Thursday = 5,
  Friday = 6,
};

// Why a date was refused. `month_length` is set for NoSuchDay only.
struct DateError {
  enum class Kind : std::uint8_t { NoSuchMonth = 0, NoSuchDay = 1, OutOfRange = 2 };
  Kind kind;
  std::uint8_t month_length = 0;

  static constexpr DateError no_such_month() { return {Kind::NoSuchMonth, 0}; }
  static constexpr DateError no_such_day(std::uint8_t length) { return {Kind::NoSuchDay, length}; }
  static constexpr DateError out_of_range() { return {Kind::OutOfRange, 0}; }
  friend constexpr bool operator==(DateError, DateError) = default;
};

struct YearStart {
  Jdn jdn;
  bool approximate;
  friend constexpr bool operator==(YearStart, YearStart) = default;
};

struct JalaliDate {
  Ymd ymd;
  bool approximate;
  friend constexpr bool operator==(JalaliDate, JalaliDate) = default;
};

inline constexpr std::int32_t kJalaliMinYear = -61;
inline constexpr std::int32_t kJalaliMaxYear = 3177;

// The years at which the 33-year rule's cycle is re-anchored.
inline constexpr std::array<std::int32_t, 20> JALALI_BREAKS = {
    -61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
    1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

// Bit i (bit i % 8 of byte i / 8) is set when Persian year i + 1 has 366 days.
extern const std::array<std::uint8_t, 213> JALALI_LEAP_BITS;

// Day of 1 Farvardin of `year`: from the table for 1..1701, else from the
// 33-year rule (approximate). The rule wraps in 32 bits for absurd years.
YearStart jalali_year_start(std::int32_t year);

// First and last day of the supported range (1/1/-61 and 29/12/3177).
Jdn jalali_lower_bound();
Jdn jalali_upper_bound();

// Gregorian date to day number; month and day are not validated.
Jdn gregorian_to_jdn(Ymd date);
Ymd jdn_to_gregorian(Jdn jdn);

// Nothing outside the supported range.
std::optional<JalaliDate> jdn_to_jalali(Jdn jdn);

// Year of `jdn` in `calendar`; for Persian, -62 below and 3178 above the range.
std::int32_t year_of(Calendar calendar, Jdn jdn);

std::expected<Jdn, DateError> date_to_jdn(Calendar calendar, std::int32_t year, std::uint8_t month,
                                          std::uint8_t day);
std::expected<Ymd, DateError> validate_gregorian_date(std::int32_t year, std::uint8_t month,
                                                      std::uint8_t day);
std::expected<Ymd, DateError> validate_jalali_date(std::int32_t year, std::uint8_t month,
                                                   std::uint8_t day);

// Months 1..6 have 31 days, 7..11 have 30; month 12 (and any other number)
// has 30 in a leap year, else 29.
std::uint8_t jalali_month_length(std::int32_t year, std::uint8_t month);

// Days in a Gregorian month (0 for a month outside 1..12).
std::uint8_t gregorian_month_length(std::int32_t year, std::uint8_t month);

Weekday weekday_of(Jdn jdn);

}  // namespace kelm
