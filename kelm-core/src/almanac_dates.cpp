// The almanac date table of the Hindu and Sikh festivals.
//
// Only the rows and values below are known so far: for each of these
// festivals the days of table years 2000, 2024 and 2025. Every other year of
// these rows is 255 (no date) until the almanac data is supplied in the same
// form, and festivals without a row give no dates.
#include "kelm/table_dates.hpp"

namespace kelm {
namespace {

enum Month : std::uint8_t {
  January = 1,
  March = 3,
  April = 4,
  September = 9,
  October = 10,
  November = 11,
  December = 12
};

constexpr AlmanacRow known_row(Festival festival, std::uint8_t base_month, std::uint8_t in_2000,
                               std::uint8_t in_2024, std::uint8_t in_2025) {
  AlmanacRow row{FESTIVAL_KEYS[static_cast<std::size_t>(festival)], {}, base_month, 0};
  row.offsets.fill(kAlmanacNoDate);
  row.offsets[2000 - kAlmanacFirstYear] = in_2000;
  row.offsets[2024 - kAlmanacFirstYear] = in_2024;
  row.offsets[2025 - kAlmanacFirstYear] = in_2025;
  return row;
}

constexpr std::array<AlmanacRow, 7> kRows = {
    known_row(Festival::Vaisakhi, April, 12, 12, 12),
    known_row(Festival::Diwali, October, 25, 30, 19),
    known_row(Festival::GuruNanak, November, 10, 14, 4),
    known_row(Festival::MakarSankranti, January, 14, 14, 13),
    known_row(Festival::Holi, March, 19, 24, 13),
    known_row(Festival::Navaratri, September, 27, 32, 21),
    known_row(Festival::VaikunthaEkadashi, December, 36, 40, 29),
};

}  // namespace

constinit const std::span<const AlmanacRow> ALMANAC_DATES{kRows};

}  // namespace kelm
