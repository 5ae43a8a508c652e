// References to a year or a date in one of the two calendars, as the event
// package writes them ({"calendar": "jalali", "year": 1403, ...}), and their
// readers.
#pragma once

#include <cstdint>

#include "kelm/calendars/jalali.hpp"
#include "kelm/json/json_reader.hpp"

namespace kelm {

struct YearRef {
  Calendar calendar = Calendar::Jalali;
  std::int32_t year = 0;
  friend bool operator==(const YearRef&, const YearRef&) = default;
};

// Month and day are read as written (0..255); whether the date exists is
// settled where it is used.
struct DateRef {
  Calendar calendar = Calendar::Jalali;
  std::int32_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  friend bool operator==(const DateRef&, const DateRef&) = default;
};

// "jalali" or "gregorian"; any other name fails listing both.
json::Status read_value(json::Value& value, Calendar& out);
json::Status read_value(json::Value& value, YearRef& out);
json::Status read_value(json::Value& value, DateRef& out);

}  // namespace kelm
