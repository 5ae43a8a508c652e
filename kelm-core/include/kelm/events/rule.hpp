// The rule of an event: how its dates are found. In the package a rule is an
// object tagged by its "kind" entry, which may stand anywhere in the object;
// in memory it is a `std::variant` whose index is the kind's tag (0 fixed ...
// 17 panchang, 18 a kind this program does not know).
//
// The reader checks presence, widths, defaults and names only; a month of 13
// or a day of 40 is read and left to the evaluation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "kelm/calendars/crescent.hpp"
#include "kelm/calendars/jalali.hpp"
#include "kelm/events/date_ref.hpp"
#include "kelm/events/festival.hpp"
#include "kelm/json/json_reader.hpp"

namespace kelm {

enum class Season : std::uint8_t { Spring = 0, Autumn = 1 };

enum class Feast : std::uint8_t {
  Annunciation = 0,
  StJoseph = 1,
  ImmaculateConception = 2,
  HolyFamily = 3,
  Unknown = 4,  // a name outside the list: no date
};

// The weekday moves applied to a Hebrew date.
enum class HebrewShift : std::uint8_t {
  Shoah = 0,
  Independence = 1,
  Memorial = 2,
  SabbathPostponed = 3,
  ThursdayBefore = 4,
  Selichot = 5,
  Unknown = 6,  // a name outside the list: the date is not moved
};

// A month and day in a calendar, `year_offset` years after the year being
// computed.
struct Anchor {
  Calendar calendar = Calendar::Jalali;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::int32_t year_offset = 0;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

enum class RuleKind : std::uint8_t {
  Fixed = 0,
  NthWeekday = 1,
  WeekdayBefore = 2,
  Span = 3,
  Easter = 4,
  Relative = 5,
  Hebrew = 6,
  RoshChodesh = 7,
  Badi = 8,
  BadiTwin = 9,
  BadiMonths = 10,
  Cycle = 11,
  Chinese = 12,
  Tibetan = 13,
  Crescent = 14,
  JapanEquinox = 15,
  Catholic = 16,
  Panchang = 17,
  Unknown = 18,
};

// The texts of "kind", indexed by tag.
inline constexpr std::array<std::string_view, 18> RULE_KIND_NAMES = {
    "fixed",   "nth_weekday",  "weekday_before", "span",          "easter",      "relative",
    "hebrew",  "rosh_chodesh", "badi",           "badi_twin",     "badi_months", "cycle",
    "chinese", "tibetan",      "crescent",       "japan_equinox", "catholic",    "panchang",
};

// Fields in declared order; the defaults are those of a key left out.
struct Rule {
  struct Fixed {
    Calendar calendar = Calendar::Jalali;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool eve = false;
    friend bool operator==(const Fixed&, const Fixed&) = default;
  };
  struct NthWeekday {
    Calendar calendar = Calendar::Jalali;
    std::uint8_t month = 0;
    Weekday weekday = Weekday::Saturday;
    std::int8_t n = 0;  // negative counts from the end of the month
    friend bool operator==(const NthWeekday&, const NthWeekday&) = default;
  };
  struct WeekdayBefore {
    Weekday weekday = Weekday::Saturday;
    Anchor before;
    bool eve = false;
    std::uint8_t n = 1;
    std::uint8_t days = 1;
    friend bool operator==(const WeekdayBefore&, const WeekdayBefore&) = default;
  };
  struct Span {
    Calendar calendar = Calendar::Jalali;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t days = 0;  // required, unlike every other kind's `days`
    friend bool operator==(const Span&, const Span&) = default;
  };
  struct Easter {
    std::int32_t offset = 0;
    bool orthodox = false;
    std::uint8_t days = 1;
    std::optional<MonthDay> until;  // Gregorian; takes the place of `days`
    friend bool operator==(const Easter&, const Easter&) = default;
  };
  struct Relative {
    Anchor anchor;
    std::int32_t offset = 0;
    std::uint8_t days = 1;
    bool eve = false;
    friend bool operator==(const Relative&, const Relative&) = default;
  };
  struct Hebrew {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t days = 1;
    std::optional<HebrewShift> shift;
    bool adar_i = false;
    friend bool operator==(const Hebrew&, const Hebrew&) = default;
  };
  struct RoshChodesh {
    std::optional<std::uint8_t> month;  // none: every month
    bool first_day_only = false;
    friend bool operator==(const RoshChodesh&, const RoshChodesh&) = default;
  };
  struct Badi {
    std::uint8_t month = 0;  // 0: the intercalary days
    std::uint8_t day = 1;
    std::uint8_t days = 1;
    friend bool operator==(const Badi&, const Badi&) = default;
  };
  struct BadiTwin {
    std::uint8_t day = 0;
    friend bool operator==(const BadiTwin&, const BadiTwin&) = default;
  };
  struct BadiMonths {
    std::uint8_t day = 1;
    friend bool operator==(const BadiMonths&, const BadiMonths&) = default;
  };
  struct Cycle {
    DateRef epoch;
    std::uint16_t period = 0;
    std::int32_t offset = 0;
    std::uint8_t days = 1;
    friend bool operator==(const Cycle&, const Cycle&) = default;
  };
  struct Chinese {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t days = 1;
    friend bool operator==(const Chinese&, const Chinese&) = default;
  };
  struct Tibetan {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t days = 1;
    friend bool operator==(const Tibetan&, const Tibetan&) = default;
  };
  struct Crescent {
    std::uint8_t day = 0;
    MonthDay from;  // Persian
    MonthDay to;    // Persian
    std::int32_t offset = 0;
    std::uint8_t days = 1;
    bool eve = false;
    friend bool operator==(const Crescent&, const Crescent&) = default;
  };
  struct JapanEquinox {
    Season season = Season::Spring;
    std::int32_t offset = 0;
    std::uint8_t days = 1;
    friend bool operator==(const JapanEquinox&, const JapanEquinox&) = default;
  };
  struct Catholic {
    Feast feast = Feast::Unknown;
    friend bool operator==(const Catholic&, const Catholic&) = default;
  };
  struct Panchang {
    Festival festival = Festival::Unknown;
    friend bool operator==(const Panchang&, const Panchang&) = default;
  };
  // A kind this program does not know; it yields no dates.
  struct Unknown {
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };

  // Alternatives in tag order: `value.index()` is the tag.
  using Variant = std::variant<Fixed, NthWeekday, WeekdayBefore, Span, Easter, Relative, Hebrew,
                               RoshChodesh, Badi, BadiTwin, BadiMonths, Cycle, Chinese, Tibetan,
                               Crescent, JapanEquinox, Catholic, Panchang, Unknown>;

  Variant value = Unknown{};

  RuleKind kind() const { return static_cast<RuleKind>(value.index()); }
  friend bool operator==(const Rule&, const Rule&) = default;
};

// The tag named by a "kind" text, compared exactly; any other text is Unknown.
RuleKind read_rule_kind(std::string_view kind);

// The readers of the rule object at `value` (an event's "rule") and of its
// parts. A festival, feast or Hebrew shift outside the lists reads as Unknown.
json::Status read_value(json::Value& value, Rule& out);
json::Status read_value(json::Value& value, Anchor& out);
json::Status read_value(json::Value& value, MonthDay& out);
json::Status read_value(json::Value& value, Weekday& out);
json::Status read_value(json::Value& value, Season& out);
json::Status read_value(json::Value& value, Feast& out);
json::Status read_value(json::Value& value, HebrewShift& out);
json::Status read_value(json::Value& value, Festival& out);

}  // namespace kelm
