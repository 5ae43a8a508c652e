/*
 * Reads calendars, year references and date references from JSON. The two record types are
 * declared as tables that bind each member pointer to a required JSON name, and kYearRef and
 * kDateRef do the reading. The read_value overloads let other readers choose one by the type of
 * out.
 */
#include "kelm/events/date_ref.hpp"

#include <array>
#include <string_view>

#include "kelm/json/json_record.hpp"

namespace kelm {
namespace {

using json::field;
using json::required;

// These are the only names json::read_enum accepts for a Calendar, in this order.
constexpr std::array<std::string_view, 2> kCalendarNames = {"jalali", "gregorian"};

// clang-format off
constexpr auto kYearRef = json::record<YearRef>("struct YearRef",
                                                field<&YearRef::calendar>("calendar", required),
                                                field<&YearRef::year>("year", required));

constexpr auto kDateRef = json::record<DateRef>("struct DateRef",
                                                field<&DateRef::calendar>("calendar", required),
                                                field<&DateRef::year>("year", required),
                                                field<&DateRef::month>("month", required),
                                                field<&DateRef::day>("day", required));
// clang-format on

}  // namespace

json::Status read_value(json::Value& value, Calendar& out) {
  return json::read_enum(value, kCalendarNames, "enum Calendar", out);
}

json::Status read_value(json::Value& value, YearRef& out) {
  return kYearRef.read(value, out);
}

json::Status read_value(json::Value& value, DateRef& out) {
  return kDateRef.read(value, out);
}

}  // namespace kelm
