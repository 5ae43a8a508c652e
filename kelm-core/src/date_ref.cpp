/*
 * Reads calendar names, year references and full date references from JSON values. Each record is
 * described by a constant field table, and the per-field callback switches on an index that
 * follows that table's order. The calendar reader passes json::read_enum the two accepted names.
 */
#include "kelm/date_ref.hpp"

#include <array>
#include <string_view>

namespace kelm {
namespace {

constexpr std::array<std::string_view, 2> kCalendarNames = {"jalali", "gregorian"};

constexpr json::Field kYearRefFields[] = {{"calendar", true}, {"year", true}};
constexpr json::Record kYearRef{"struct YearRef", kYearRefFields};

constexpr json::Field kDateRefFields[] = {
    {"calendar", true}, {"year", true}, {"month", true}, {"day", true}};
constexpr json::Record kDateRef{"struct DateRef", kDateRefFields};

}  // namespace

json::Status read_calendar(json::Value& value, Calendar& out) {
  return json::read_enum(value, kCalendarNames, "enum Calendar", out);
}

json::Status read_year_ref(json::Value& value, YearRef& out) {
  return value.read_record(kYearRef, [&](std::size_t field, json::Value& v) -> json::Status {
    if (field == 0) return read_calendar(v, out.calendar);
    // kYearRef has two fields, so any index but 0 is "year".
    return v.read(out.year);
  });
}

json::Status read_date_ref(json::Value& value, DateRef& out) {
  return value.read_record(kDateRef, [&](std::size_t field, json::Value& v) -> json::Status {
    switch (field) {
      case 0:
        return read_calendar(v, out.calendar);
      case 1:
        return v.read(out.year);
      case 2:
        return v.read(out.month);
      default:
        // Index 3 is "day", the last of the four fields in kDateRef.
        return v.read(out.day);
    }
  });
}

}  // namespace kelm
