/*
 * Reads the Rule JSON type, which is tagged internally by its "kind" entry, along with the enums
 * and small records that rules contain. read_value for Rule calls read_tagged, which gives the
 * kind string and the remaining entries. read_rule_kind turns the string into an index, and
 * kReaders, built at compile time with one reader per alternative of Rule::Variant, reads that
 * alternative's entries through its kind_record table and stores the result in out.value. Tag
 * order is shared by RULE_KIND_NAMES and the variant: name k must name alternative k. A kind
 * string that matches no name maps to the index one past the names, which is the variant's last
 * alternative.
 */
#include "kelm/events/rule.hpp"

#include <type_traits>
#include <utility>

#include "kelm/json/json_record.hpp"

namespace kelm {
namespace {

using json::field;
using json::required;
using json::Status;
using json::TaggedFields;
using json::Value;

// Starts at Saturday. rule_dates casts a Weekday straight to a number and compares it with
// weekday_number, so this order must match that numbering.
constexpr std::array<std::string_view, 7> kWeekdayNames = {"sat", "sun", "mon", "tue",
                                                           "wed", "thu", "fri"};
// The JSON spellings accepted for Season.
constexpr std::array<std::string_view, 2> kSeasonNames = {"spring", "autumn"};
// Read with a fallback, so a feast name not listed becomes Feast::Unknown instead of failing the
// document.
constexpr std::array<std::string_view, 4> kFeastNames = {"annunciation", "st_joseph",
                                                         "immaculate_conception", "holy_family"};
// Also read with a fallback: an unlisted shift becomes HebrewShift::Unknown.
constexpr std::array<std::string_view, 6> kHebrewShiftNames = {
    "shoah", "independence", "memorial", "sabbath_postponed", "thursday_before", "selichot"};

// clang-format off
constexpr auto kAnchor = json::record<Anchor>("struct Anchor",
                                              field<&Anchor::calendar>("calendar", required),
                                              field<&Anchor::month>("month", required),
                                              field<&Anchor::day>("day", required),
                                              field<&Anchor::year_offset>("year_offset"));

// The optional "until" of an Easter rule, a month and day read in the Gregorian year.
constexpr auto kMonthDay = json::record<MonthDay>("struct MonthDay",
                                                  field<&MonthDay::month>("month", required),
                                                  field<&MonthDay::day>("day", required));
// clang-format on

// The record of each kind: the entries of the rule object other than "kind".
template <class Kind>
constexpr auto kind_record = nullptr;

// clang-format off
template <>
constexpr auto kind_record<Rule::Fixed> =
    json::record<Rule::Fixed>("struct variant Rule::Fixed",
                              field<&Rule::Fixed::calendar>("calendar", required),
                              field<&Rule::Fixed::month>("month", required),
                              field<&Rule::Fixed::day>("day", required),
                              field<&Rule::Fixed::eve>("eve"));

// All four fields are required. The sign of n chooses whether days are counted from the month's
// start or its end, and 0 gives no date.
template <>
constexpr auto kind_record<Rule::NthWeekday> =
    json::record<Rule::NthWeekday>("struct variant Rule::NthWeekday",
                                   field<&Rule::NthWeekday::calendar>("calendar", required),
                                   field<&Rule::NthWeekday::month>("month", required),
                                   field<&Rule::NthWeekday::weekday>("weekday", required),
                                   field<&Rule::NthWeekday::n>("n", required));

// Only the weekday and the anchor are required. An absent or zero n is taken as 1 when dates are
// computed.
template <>
constexpr auto kind_record<Rule::WeekdayBefore> =
    json::record<Rule::WeekdayBefore>("struct variant Rule::WeekdayBefore",
                                      field<&Rule::WeekdayBefore::weekday>("weekday", required),
                                      field<&Rule::WeekdayBefore::before>("before", required),
                                      field<&Rule::WeekdayBefore::eve>("eve"),
                                      field<&Rule::WeekdayBefore::n>("n"),
                                      field<&Rule::WeekdayBefore::days>("days"));

// A span of zero days gives no date.
template <>
constexpr auto kind_record<Rule::Span> =
    json::record<Rule::Span>("struct variant Rule::Span",
                             field<&Rule::Span::calendar>("calendar", required),
                             field<&Rule::Span::month>("month", required),
                             field<&Rule::Span::day>("day", required),
                             field<&Rule::Span::days>("days", required));

// Only the offset is required. "orthodox" selects the Julian Easter, and "until" turns the rule
// into a span ending on a Gregorian month and day.
template <>
constexpr auto kind_record<Rule::Easter> =
    json::record<Rule::Easter>("struct variant Rule::Easter",
                               field<&Rule::Easter::offset>("offset", required),
                               field<&Rule::Easter::orthodox>("orthodox"),
                               field<&Rule::Easter::days>("days"),
                               field<&Rule::Easter::until>("until"));

// The anchor is read through the Anchor record, so its calendar, month and day are required there
// too.
template <>
constexpr auto kind_record<Rule::Relative> =
    json::record<Rule::Relative>("struct variant Rule::Relative",
                                 field<&Rule::Relative::anchor>("anchor", required),
                                 field<&Rule::Relative::offset>("offset", required),
                                 field<&Rule::Relative::days>("days"),
                                 field<&Rule::Relative::eve>("eve"));

// Month and day are required. An unlisted shift falls back to HebrewShift::Unknown.
template <>
constexpr auto kind_record<Rule::Hebrew> =
    json::record<Rule::Hebrew>("struct variant Rule::Hebrew",
                               field<&Rule::Hebrew::month>("month", required),
                               field<&Rule::Hebrew::day>("day", required),
                               field<&Rule::Hebrew::days>("days"),
                               field<&Rule::Hebrew::shift>("shift"),
                               field<&Rule::Hebrew::adar_i>("adar_i"));

// No field is required, so an object holding only its kind is accepted.
template <>
constexpr auto kind_record<Rule::RoshChodesh> =
    json::record<Rule::RoshChodesh>("struct variant Rule::RoshChodesh",
                                    field<&Rule::RoshChodesh::month>("month"),
                                    field<&Rule::RoshChodesh::first_day_only>("first_day_only"));

// Only the month is required.
template <>
constexpr auto kind_record<Rule::Badi> =
    json::record<Rule::Badi>("struct variant Rule::Badi",
                             field<&Rule::Badi::month>("month", required),
                             field<&Rule::Badi::day>("day"),
                             field<&Rule::Badi::days>("days"));

// The day is required.
template <>
constexpr auto kind_record<Rule::BadiTwin> =
    json::record<Rule::BadiTwin>("struct variant Rule::BadiTwin",
                                 field<&Rule::BadiTwin::day>("day", required));

// Nothing is required.
template <>
constexpr auto kind_record<Rule::BadiMonths> =
    json::record<Rule::BadiMonths>("struct variant Rule::BadiMonths",
                                   field<&Rule::BadiMonths::day>("day"));

// Both the epoch and the period are required.
template <>
constexpr auto kind_record<Rule::Cycle> =
    json::record<Rule::Cycle>("struct variant Rule::Cycle",
                              field<&Rule::Cycle::epoch>("epoch", required),
                              field<&Rule::Cycle::period>("period", required),
                              field<&Rule::Cycle::offset>("offset"),
                              field<&Rule::Cycle::days>("days"));

// Month and day are required.
template <>
constexpr auto kind_record<Rule::Chinese> =
    json::record<Rule::Chinese>("struct variant Rule::Chinese",
                                field<&Rule::Chinese::month>("month", required),
                                field<&Rule::Chinese::day>("day", required),
                                field<&Rule::Chinese::days>("days"));

// Month and day are required.
template <>
constexpr auto kind_record<Rule::Tibetan> =
    json::record<Rule::Tibetan>("struct variant Rule::Tibetan",
                                field<&Rule::Tibetan::month>("month", required),
                                field<&Rule::Tibetan::day>("day", required),
                                field<&Rule::Tibetan::days>("days"));

// The day and both window bounds are required.
template <>
constexpr auto kind_record<Rule::Crescent> =
    json::record<Rule::Crescent>("struct variant Rule::Crescent",
                                 field<&Rule::Crescent::day>("day", required),
                                 field<&Rule::Crescent::from>("from", required),
                                 field<&Rule::Crescent::to>("to", required),
                                 field<&Rule::Crescent::offset>("offset"),
                                 field<&Rule::Crescent::days>("days"),
                                 field<&Rule::Crescent::eve>("eve"));

// Only the season is required.
template <>
constexpr auto kind_record<Rule::JapanEquinox> =
    json::record<Rule::JapanEquinox>("struct variant Rule::JapanEquinox",
                                     field<&Rule::JapanEquinox::season>("season", required),
                                     field<&Rule::JapanEquinox::offset>("offset"),
                                     field<&Rule::JapanEquinox::days>("days"));

// An unknown feast name does not fail the document; it is read as Feast::Unknown.
template <>
constexpr auto kind_record<Rule::Catholic> =
    json::record<Rule::Catholic>("struct variant Rule::Catholic",
                                 field<&Rule::Catholic::feast>("feast", required));

// The festival is matched against FESTIVAL_KEYS, with Festival::Unknown as the fallback.
template <>
constexpr auto kind_record<Rule::Panchang> =
    json::record<Rule::Panchang>("struct variant Rule::Panchang",
                                 field<&Rule::Panchang::festival>("festival", required));
// clang-format on

template <class Kind>
Status read_alternative(TaggedFields& fields, Rule& out) {
  // Value-initialized: an Unknown is stored just like this, and the record reader fills in the
  // other kinds.
  Kind kind{};
  // A kind this program does not know: its entries are not converted.
  if constexpr (!std::is_same_v<Kind, Rule::Unknown>) {
    // if constexpr keeps this call from being compiled for Unknown, whose kind_record is the
    // nullptr primary template and has no read.
    if (auto status = kind_record<Kind>.read(fields, kind); !status) return status;
  }
  // Reached only after a successful read, so a failed kind leaves out.value as it was.
  out.value = std::move(kind);
  return {};
}

// The reader of each alternative, indexed by tag.
template <std::size_t... Tag>
constexpr auto alternative_readers(std::index_sequence<Tag...>) {
  using Reader = Status (*)(TaggedFields&, Rule&);
  // Element Tag reads alternative Tag of the variant, which is what lets read_value index this
  // array with the number from read_rule_kind.
  return std::array<Reader, sizeof...(Tag)>{
      &read_alternative<std::variant_alternative_t<Tag, Rule::Variant>>...};
}

constexpr auto kReaders =
    alternative_readers(std::make_index_sequence<std::variant_size_v<Rule::Variant>>{});

// One reader for each known name plus one for the unmatched index that read_rule_kind returns, so
// kReaders[tag] is always in range.
static_assert(kReaders.size() == RULE_KIND_NAMES.size() + 1);

}  // namespace

// A linear, exact match. A kind not in RULE_KIND_NAMES gives RULE_KIND_NAMES.size(), the last
// alternative's index.
RuleKind read_rule_kind(std::string_view kind) {
  std::size_t tag = 0;
  while (tag < RULE_KIND_NAMES.size() && RULE_KIND_NAMES[tag] != kind)
    ++tag;
  return static_cast<RuleKind>(tag);
}

json::Status read_value(json::Value& value, Weekday& out) {
  return json::read_enum(value, kWeekdayNames, "enum Weekday", out);
}

json::Status read_value(json::Value& value, Season& out) {
  return json::read_enum(value, kSeasonNames, "enum Season", out);
}

json::Status read_value(json::Value& value, Feast& out) {
  // Falls back to Feast::Unknown instead of failing.
  return json::read_enum_or(value, kFeastNames, "enum Feast", Feast::Unknown, out);
}

json::Status read_value(json::Value& value, HebrewShift& out) {
  return json::read_enum_or(value, kHebrewShiftNames, "enum HebrewShift", HebrewShift::Unknown,
                            out);
}

json::Status read_value(json::Value& value, Festival& out) {
  return json::read_enum_or(value, FESTIVAL_KEYS, "enum Festival", Festival::Unknown, out);
}

json::Status read_value(json::Value& value, Anchor& out) {
  return kAnchor.read(value, out);
}

json::Status read_value(json::Value& value, MonthDay& out) {
  return kMonthDay.read(value, out);
}

// The callback receives the "kind" string and the object's other entries, which the chosen
// alternative reads.
json::Status read_value(json::Value& value, Rule& out) {
  return value.read_tagged("internally tagged enum Rule", "kind",
                           [&](std::string_view kind, TaggedFields& fields) -> Status {
                             const auto tag = static_cast<std::size_t>(read_rule_kind(kind));
                             return kReaders[tag](fields, out);
                           });
}

}  // namespace kelm
