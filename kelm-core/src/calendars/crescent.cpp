#include "kelm/calendars/crescent.hpp"

#include <algorithm>
#include <limits>

namespace kelm {
namespace {

constexpr std::array<std::uint8_t, 499> kBits = {
#include "crescent_month_bits.inc"
};

constexpr bool is_thirty(std::size_t month) {
  return (kBits[month / 8] >> (month % 8)) & 1;
}

// Entry i is the first day of month i; the last entry is the day after the
// table. Built at compile time so lookups are a binary search.
constexpr std::array<Jdn, kCrescentMonths + 1> build_month_starts() {
  std::array<Jdn, kCrescentMonths + 1> starts{};
  starts[0] = kCrescentFirstDay;
  for (std::size_t i = 0; i < kCrescentMonths; ++i) {
    starts[i + 1] = starts[i] + 29 + (is_thirty(i) ? 1 : 0);
  }
  return starts;
}

constexpr auto kMonthStarts = build_month_starts();
static_assert(kMonthStarts.back() == 2569202);

// Index of the month containing `jdn`, which lies inside the table.
std::size_t month_index(Jdn jdn) {
  const auto after = std::upper_bound(kMonthStarts.begin(), kMonthStarts.end(), jdn);
  return static_cast<std::size_t>(after - kMonthStarts.begin()) - 1;
}

bool in_table(Jdn jdn) {
  return jdn >= kMonthStarts.front() && jdn < kMonthStarts.back();
}

}  // namespace

constinit const std::array<std::uint8_t, 499> CRESCENT_MONTH_BITS = kBits;

std::optional<std::uint8_t> lunar_day_of(Jdn jdn) {
  if (!in_table(jdn)) return std::nullopt;
  return static_cast<std::uint8_t>(jdn - kMonthStarts[month_index(jdn)] + 1);
}

std::optional<Jdn> crescent_date(std::int32_t persian_year, MonthDay from, MonthDay to,
                                 std::uint8_t lunar_day, std::int32_t offset,
                                 std::int32_t gregorian_year) {
  const auto a = date_to_jdn(Calendar::Jalali, persian_year, from.month, from.day);
  const auto b = date_to_jdn(Calendar::Jalali, persian_year, to.month, to.day);
  if (!a || !b || *a > *b) return std::nullopt;

  // The first day of the window with that lunar day is day N of the first
  // month whose day N lies inside the window and the table.
  const Jdn first = std::max(*a, kMonthStarts.front());
  if (lunar_day < 1 || lunar_day > 30 || !in_table(first)) return std::nullopt;
  std::optional<Jdn> found;
  for (std::size_t i = month_index(first); i < kCrescentMonths && kMonthStarts[i] <= *b; ++i) {
    const Jdn k = kMonthStarts[i] + lunar_day - 1;
    if (k >= first && k <= *b && k < kMonthStarts[i + 1]) {
      found = k;
      break;
    }
  }
  if (!found) return std::nullopt;

  const std::int64_t r = std::int64_t{*found} + offset;
  if (r < std::numeric_limits<Jdn>::min() || r > std::numeric_limits<Jdn>::max()) {
    return std::nullopt;
  }
  if (year_of(Calendar::Gregorian, static_cast<Jdn>(r)) != gregorian_year) return std::nullopt;
  return static_cast<Jdn>(r);
}

}  // namespace kelm
