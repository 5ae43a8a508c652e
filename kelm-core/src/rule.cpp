/*
 * Converts a JSON rule object, tagged by its "kind" entry, into the matching alternative of
 * Rule::Variant. read_rule passes the kind string to read_rule_kind, which turns it into a tag.
 * The tag picks one entry of kReaders, a compile-time table holding one reader per alternative.
 * Each reader fills a fresh value of its kind through an overload of read_kind, which walks the
 * remaining entries against a Field table and switches on the index of each field it meets. The
 * value replaces out.value only when its read succeeds. Anchors, month-day pairs and enum names
 * are shared by several kinds and read by the helpers at the top.
 */
#include "kelm/rule.hpp"

#include <utility>

namespace kelm {
namespace {

using json::Field;
using json::Record;
using json::Status;
using json::TaggedFields;
using json::Value;

// json::read_enum receives only this array and the target, so each name's position here is what
// ties it to a Weekday value. The list starts at "sat", and reordering it changes the meaning of
// every stored weekday.
constexpr std::array<std::string_view, 7> kWeekdayNames = {"sat", "sun", "mon", "tue",
                                                           "wed", "thu", "fri"};
// Read straight into JapanEquinox::season with no fallback value, unlike the shift and feast
// names.
constexpr std::array<std::string_view, 2> kSeasonNames = {"spring", "autumn"};
constexpr std::array<std::string_view, 4> kFeastNames = {"annunciation", "st_joseph",
                                                         "immaculate_conception", "holy_family"};
// Read through read_hebrew_shift, which falls back to HebrewShift::Unknown.
constexpr std::array<std::string_view, 6> kHebrewShiftNames = {
    "shoah", "independence", "memorial", "sabbath_postponed", "thursday_before", "selichot"};

Status read_weekday(Value& value, Weekday& out) {
  return json::read_enum(value, kWeekdayNames, "enum Weekday", out);
}

// read_enum_or is given HebrewShift::Unknown as the value to fall back on, which read_weekday does
// not have.
Status read_hebrew_shift(Value& value, HebrewShift& out) {
  return json::read_enum_or(value, kHebrewShiftNames, "enum HebrewShift", HebrewShift::Unknown,
                            out);
}

// The index handed to each reader callback is the field's position in this table, so the case
// labels in read_anchor must follow this order.
constexpr Field kAnchorFields[] = {
    {"calendar", true}, {"month", true}, {"day", true}, {"year_offset"}};
constexpr Record kAnchor{"struct Anchor", kAnchorFields};

Status read_anchor(Value& value, Anchor& out) {
  // The default branch catches index 3, year_offset, and any index past it, so a field added to
  // kAnchorFields needs its own case.
  return value.read_record(kAnchor, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return read_calendar(v, out.calendar);
      case 1:
        return v.read(out.month);
      case 2:
        return v.read(out.day);
      default:
        return v.read(out.year_offset);
    }
  });
}

// Nested inside Easter ("until") and Crescent ("from" and "to").
constexpr Field kMonthDayFields[] = {{"month", true}, {"day", true}};
constexpr Record kMonthDay{"struct MonthDay", kMonthDayFields};

Status read_month_day(Value& value, MonthDay& out) {
  return value.read_record(kMonthDay, [&](std::size_t field, Value& v) -> Status {
    // Any index other than 0 is taken as "day", which holds only while the table has two fields.
    return field == 0 ? v.read(out.month) : v.read(out.day);
  });
}

// One reader per kind, over the entries of the rule object other than "kind".

constexpr Field kFixedFields[] = {{"calendar", true}, {"month", true}, {"day", true}, {"eve"}};
// The lambda's indices refer to this table and not to the JSON entry order, so the switch below
// follows {calendar, month, day, eve}.
constexpr Record kFixed{"struct variant Rule::Fixed", kFixedFields};

// Overloads are chosen by the type of out; read_alternative calls them with the entries left after
// "kind".
Status read_kind(TaggedFields& fields, Rule::Fixed& out) {
  return fields.read(kFixed, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return read_calendar(v, out.calendar);
      case 1:
        return v.read(out.month);
      case 2:
        return v.read(out.day);
      default:
        return v.read(out.eve);
    }
  });
}

constexpr Field kNthWeekdayFields[] = {
    {"calendar", true}, {"month", true}, {"weekday", true}, {"n", true}};
constexpr Record kNthWeekday{"struct variant Rule::NthWeekday", kNthWeekdayFields};

Status read_kind(TaggedFields& fields, Rule::NthWeekday& out) {
  return fields.read(kNthWeekday, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return read_calendar(v, out.calendar);
      case 1:
        return v.read(out.month);
      case 2:
        return read_weekday(v, out.weekday);
      default:
        return v.read(out.n);
    }
  });
}

// "before" is a whole Anchor object read by read_anchor, so this kind nests one record inside
// another.
constexpr Field kWeekdayBeforeFields[] = {
    {"weekday", true}, {"before", true}, {"eve"}, {"n"}, {"days"}};
constexpr Record kWeekdayBefore{"struct variant Rule::WeekdayBefore", kWeekdayBeforeFields};

Status read_kind(TaggedFields& fields, Rule::WeekdayBefore& out) {
  return fields.read(kWeekdayBefore, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return read_weekday(v, out.weekday);
      case 1:
        return read_anchor(v, out.before);
      case 2:
        return v.read(out.eve);
      case 3:
        return v.read(out.n);
      default:
        return v.read(out.days);
    }
  });
}

constexpr Field kSpanFields[] = {
    {"calendar", true}, {"month", true}, {"day", true}, {"days", true}};
constexpr Record kSpan{"struct variant Rule::Span", kSpanFields};

Status read_kind(TaggedFields& fields, Rule::Span& out) {
  return fields.read(kSpan, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return read_calendar(v, out.calendar);
      case 1:
        return v.read(out.month);
      case 2:
        return v.read(out.day);
      default:
        return v.read(out.days);
    }
  });
}

// Only "offset" is flagged; "until" may also be absent or empty, which read_optional handles.
constexpr Field kEasterFields[] = {{"offset", true}, {"orthodox"}, {"days"}, {"until"}};
constexpr Record kEaster{"struct variant Rule::Easter", kEasterFields};

Status read_kind(TaggedFields& fields, Rule::Easter& out) {
  return fields.read(kEaster, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.offset);
      case 1:
        return v.read(out.orthodox);
      case 2:
        return v.read(out.days);
      default:
        // read_month_day is used as the element reader when "until" holds a value.
        return json::read_optional(v, out.until, read_month_day);
    }
  });
}

constexpr Field kRelativeFields[] = {{"anchor", true}, {"offset", true}, {"days"}, {"eve"}};
constexpr Record kRelative{"struct variant Rule::Relative", kRelativeFields};

Status read_kind(TaggedFields& fields, Rule::Relative& out) {
  return fields.read(kRelative, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return read_anchor(v, out.anchor);
      case 1:
        return v.read(out.offset);
      case 2:
        return v.read(out.days);
      default:
        return v.read(out.eve);
    }
  });
}

// Five fields, where index 3 reaches the optional shift and the default branch reads adar_i.
constexpr Field kHebrewFields[] = {{"month", true}, {"day", true}, {"days"}, {"shift"}, {"adar_i"}};
constexpr Record kHebrew{"struct variant Rule::Hebrew", kHebrewFields};

Status read_kind(TaggedFields& fields, Rule::Hebrew& out) {
  return fields.read(kHebrew, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.month);
      case 1:
        return v.read(out.day);
      case 2:
        return v.read(out.days);
      case 3:
        return json::read_optional(v, out.shift, read_hebrew_shift);
      default:
        return v.read(out.adar_i);
    }
  });
}

// Neither field carries the flag that the other tables set on some of their fields.
constexpr Field kRoshChodeshFields[] = {{"month"}, {"first_day_only"}};
constexpr Record kRoshChodesh{"struct variant Rule::RoshChodesh", kRoshChodeshFields};

Status read_kind(TaggedFields& fields, Rule::RoshChodesh& out) {
  return fields.read(kRoshChodesh, [&](std::size_t field, Value& v) -> Status {
    return field == 0 ? v.read(out.month) : v.read(out.first_day_only);
  });
}

constexpr Field kBadiFields[] = {{"month", true}, {"day"}, {"days"}};
constexpr Record kBadi{"struct variant Rule::Badi", kBadiFields};

Status read_kind(TaggedFields& fields, Rule::Badi& out) {
  return fields.read(kBadi, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.month);
      case 1:
        return v.read(out.day);
      default:
        return v.read(out.days);
    }
  });
}

constexpr Field kBadiTwinFields[] = {{"day", true}};
constexpr Record kBadiTwin{"struct variant Rule::BadiTwin", kBadiTwinFields};

Status read_kind(TaggedFields& fields, Rule::BadiTwin& out) {
  // With one field in the table the index is ignored and every callback writes out.day.
  return fields.read(kBadiTwin, [&](std::size_t, Value& v) -> Status { return v.read(out.day); });
}

constexpr Field kBadiMonthsFields[] = {{"day"}};
constexpr Record kBadiMonths{"struct variant Rule::BadiMonths", kBadiMonthsFields};

Status read_kind(TaggedFields& fields, Rule::BadiMonths& out) {
  return fields.read(kBadiMonths, [&](std::size_t, Value& v) -> Status { return v.read(out.day); });
}

constexpr Field kCycleFields[] = {{"epoch", true}, {"period", true}, {"offset"}, {"days"}};
constexpr Record kCycle{"struct variant Rule::Cycle", kCycleFields};

Status read_kind(TaggedFields& fields, Rule::Cycle& out) {
  return fields.read(kCycle, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        // The epoch is a date reference, read by read_date_ref and not by one of this file's
        // helpers.
        return read_date_ref(v, out.epoch);
      case 1:
        return v.read(out.period);
      case 2:
        return v.read(out.offset);
      default:
        return v.read(out.days);
    }
  });
}

// Chinese and Tibetan dates share one field list and differ only in the record name that appears
// in messages.
constexpr Field kLunarDateFields[] = {{"month", true}, {"day", true}, {"days"}};
constexpr Record kChinese{"struct variant Rule::Chinese", kLunarDateFields};
constexpr Record kTibetan{"struct variant Rule::Tibetan", kLunarDateFields};

// LunarDate must have month, day and days members, matching kLunarDateFields in order.
template <class LunarDate>
Status read_lunar_date(TaggedFields& fields, const Record& record, LunarDate& out) {
  return fields.read(record, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.month);
      case 1:
        return v.read(out.day);
      default:
        return v.read(out.days);
    }
  });
}

Status read_kind(TaggedFields& fields, Rule::Chinese& out) {
  return read_lunar_date(fields, kChinese, out);
}

Status read_kind(TaggedFields& fields, Rule::Tibetan& out) {
  return read_lunar_date(fields, kTibetan, out);
}

constexpr Field kCrescentFields[] = {{"day", true}, {"from", true}, {"to", true},
                                     {"offset"},    {"days"},       {"eve"}};
constexpr Record kCrescent{"struct variant Rule::Crescent", kCrescentFields};

Status read_kind(TaggedFields& fields, Rule::Crescent& out) {
  return fields.read(kCrescent, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.day);
      case 1:
        return read_month_day(v, out.from);
      case 2:
        return read_month_day(v, out.to);
      case 3:
        return v.read(out.offset);
      case 4:
        return v.read(out.days);
      default:
        return v.read(out.eve);
    }
  });
}

constexpr Field kJapanEquinoxFields[] = {{"season", true}, {"offset"}, {"days"}};
constexpr Record kJapanEquinox{"struct variant Rule::JapanEquinox", kJapanEquinoxFields};

Status read_kind(TaggedFields& fields, Rule::JapanEquinox& out) {
  return fields.read(kJapanEquinox, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        // Season names are read with plain read_enum, so there is no Unknown value to fall back
        // on.
        return json::read_enum(v, kSeasonNames, "enum Season", out.season);
      case 1:
        return v.read(out.offset);
      default:
        return v.read(out.days);
    }
  });
}

constexpr Field kCatholicFields[] = {{"feast", true}};
constexpr Record kCatholic{"struct variant Rule::Catholic", kCatholicFields};

Status read_kind(TaggedFields& fields, Rule::Catholic& out) {
  return fields.read(kCatholic, [&](std::size_t, Value& v) -> Status {
    return json::read_enum_or(v, kFeastNames, "enum Feast", Feast::Unknown, out.feast);
  });
}

constexpr Field kPanchangFields[] = {{"festival", true}};
constexpr Record kPanchang{"struct variant Rule::Panchang", kPanchangFields};

Status read_kind(TaggedFields& fields, Rule::Panchang& out) {
  return fields.read(kPanchang, [&](std::size_t, Value& v) -> Status {
    // Festival names come from FESTIVAL_KEYS, the same table the almanac rows are checked against,
    // with Festival::Unknown as the fallback.
    return json::read_enum_or(v, FESTIVAL_KEYS, "enum Festival", Festival::Unknown, out.festival);
  });
}

// A kind this program does not know: its entries are not converted.
Status read_kind(TaggedFields&, Rule::Unknown&) {
  // This is the same value read_alternative returns on success, so an unknown kind still yields a
  // Rule holding a default Rule::Unknown.
  return {};
}

template <class Kind>
Status read_alternative(TaggedFields& fields, Rule& out) {
  // Reading into a local value keeps out untouched when any field fails.
  Kind kind{};
  if (auto status = read_kind(fields, kind); !status) return status;
  // This is reached only after the whole kind has been read.
  out.value = std::move(kind);
  return {};
}

// The reader of each alternative, indexed by tag.
template <std::size_t... Tag>
constexpr auto alternative_readers(std::index_sequence<Tag...>) {
  using Reader = Status (*)(TaggedFields&, Rule&);
  // Element i reads alternative i of Rule::Variant, so this array follows the variant's order
  // without a hand-written list.
  return std::array<Reader, sizeof...(Tag)>{
      &read_alternative<std::variant_alternative_t<Tag, Rule::Variant>>...};
}

constexpr auto kReaders =
    alternative_readers(std::make_index_sequence<std::variant_size_v<Rule::Variant>>{});

// Holds the one extra reader for kinds not found in RULE_KIND_NAMES; it fails to compile if a name
// is added without an alternative, or the reverse.
static_assert(kReaders.size() == RULE_KIND_NAMES.size() + 1);

}  // namespace

// Linear scan where the first equal name wins. With N names, the third name gives tag 2 and an
// unlisted string gives N, the last alternative.
RuleKind read_rule_kind(std::string_view kind) {
  std::size_t tag = 0;
  while (tag < RULE_KIND_NAMES.size() && RULE_KIND_NAMES[tag] != kind)
    ++tag;
  return static_cast<RuleKind>(tag);
}

json::Status read_rule(json::Value& value, Rule& out) {
  return value.read_tagged("internally tagged enum Rule", "kind",
                           [&](std::string_view kind, TaggedFields& fields) -> Status {
                             // The tag from read_rule_kind never exceeds RULE_KIND_NAMES.size(),
                             // which the static_assert keeps inside kReaders.
                             const auto tag = static_cast<std::size_t>(read_rule_kind(kind));
                             return kReaders[tag](fields, out);
                           });
}

}  // namespace kelm
