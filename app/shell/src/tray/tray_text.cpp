#include "src/tray/tray_text.hpp"

#include <array>
#include <string_view>

#include "kelm/calendars/names.hpp"

namespace salvek {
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
  text += kelm::GREGORIAN_MONTH_NAMES_EN[gregorian.month() - 1];
  text += ' ';
  text += std::to_string(gregorian.day());
  text += ", ";
  text += std::to_string(gregorian.year());
  return text;
}

}  // namespace salvek
