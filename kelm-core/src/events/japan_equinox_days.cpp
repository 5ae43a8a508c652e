// The Japanese equinox holidays for 2000..2321, one digit per year: spring
// digit d is (19 + d) March, autumn digit d is (22 + d) September.
#include <string_view>

#include "kelm/events/table_dates.hpp"

namespace kelm {
namespace {

// The digits are indexed by year minus 2000 in order, fifty per line. Both strings must hold
// exactly 322 digits, which the static_assert below checks.
constexpr std::string_view kSpringDigits =
    "11221122112211221122112211121112111211121112111211"  // 2000..2049
    "12111211111111111111111111111111111111111101110111"  // 2050..2099
    "12221222122212221222122211221122112211221122112211"  // 2100..2149
    "22112211121112111211121112111211121112111111111111"  // 2150..2199
    "22222222222222222222222212221222122212221222122212"  // 2200..2249
    "22122211221122112211221122112211221122111211121112"  // 2250..2299
    "2223222322232223222322";                             // 2300..2321

constexpr std::string_view kAutumnDigits =
    "11111111111101110111011101110111011101110111001100"  // 2000..2049
    "11001100110011001100110011000100010001000100010001"  // 2050..2099
    "11121111111111111111111111111111111111110111011101"  // 2100..2149
    "11011101110111011100110011001100110011001100110011"  // 2150..2199
    "11121112111211121112111211121111111111111111111111"  // 2200..2249
    "11111111111111011101110111011101110111011100110011"  // 2250..2299
    "1122112211221122112211";                             // 2300..2321

// Runs at compile time to fill the constinit tables: each character minus '0' is added to `base`.
// For example, '2' with base 22 gives 24. It reads digits[i] for every i below 322, so a shorter
// string would read past its end.
constexpr std::array<std::uint8_t, 322> from_digits(std::string_view digits, std::uint8_t base) {
  std::array<std::uint8_t, 322> days{};
  for (std::size_t i = 0; i < days.size(); ++i) {
    days[i] = static_cast<std::uint8_t>(base + (digits[i] - '0'));
  }
  return days;
}

// Guards from_digits against reading past a shorter string.
static_assert(kSpringDigits.size() == 322 && kAutumnDigits.size() == 322);

}  // namespace

// constinit forces static initialization, so code in other translation units can read these tables
// during its own static initialization without any ordering problem.
constinit const std::array<std::uint8_t, 322> JAPAN_SPRING_DAYS = from_digits(kSpringDigits, 19);
constinit const std::array<std::uint8_t, 322> JAPAN_AUTUMN_DAYS = from_digits(kAutumnDigits, 22);

}  // namespace kelm
