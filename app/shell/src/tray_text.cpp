#include "src/tray_text.hpp"

#include <array>
#include <ctime>
#include <string_view>

#include "kelm/names.hpp"

namespace salvek {
namespace {

constexpr std::array<std::string_view, 12> kGregorianMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string tray_date_text(kelm::Jdn day, bool persian, bool imperial) {
  const kelm::Ymd gregorian = kelm::jdn_to_gregorian(day);
  std::string text;
  const auto date = kelm::jdn_to_jalali(day);
  if (date) {
    const kelm::Ymd ymd = date->ymd;
    const std::int32_t year = ymd.year() + (imperial ? 1180 : 0);  // at most 3177 + 1180
    const auto& names = persian ? kelm::JALALI_MONTH_NAMES_FA : kelm::JALALI_MONTH_NAMES_LATIN;
    std::string part = std::to_string(ymd.day());
    part += ' ';
    part += names[ymd.month() - 1];
    part += ' ';
    part += std::to_string(year);
    text = persian ? kelm::to_persian_digits(part) + "\u060C " : part + " \u00B7 ";
  }
  text += kGregorianMonthNames[gregorian.month() - 1];
  text += ' ';
  text += std::to_string(gregorian.day());
  text += ", ";
  text += std::to_string(gregorian.year());
  return text;
}

kelm::Jdn today_jdn() {
  // localtime_r need not look at the zone again; tzset does (thread-safe in
  // glibc), so a laptop that changes zone gets the right day.
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr)  // only for a clock past year 2^31
    return static_cast<kelm::Jdn>(now / 86400 + 2440588);
  return kelm::gregorian_to_jdn(kelm::Ymd(local.tm_year + 1900,
                                          static_cast<std::uint8_t>(local.tm_mon + 1),
                                          static_cast<std::uint8_t>(local.tm_mday)));
}

}  // namespace salvek
