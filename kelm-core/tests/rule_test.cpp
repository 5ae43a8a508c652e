/*
 * Tests how event rules are read from JSON. Each text goes through read_both_ways, so each
 * expectation holds for both the validating pass and the streaming pass, and the two passes must
 * agree on the value or on the error text. The cases cover one rule of each kind, "kind" placed
 * among other keys, defaults for omitted or null fields, and Unknown fallbacks for names that are
 * not recognised. They also check the exact error text, with line and column, for wrong types,
 * integers out of range, missing or duplicate fields and broken JSON. The last tests check that
 * the kind-name table and the festival key table line up with their enums.
 */
#include "kelm/events/rule.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "read_both_ways.hpp"

namespace kelm {
namespace {

using kelm::testing::read_both_ways;

// Adapts the generic read_value overload for Rule to read_both_ways. A failure comes back as its
// error text only, so callers compare plain strings.
std::expected<Rule, std::string> parse_rule(std::string_view text) {
  return read_both_ways<Rule>(text, [](json::Value& v, Rule& out) { return read_value(v, out); });
}

// Checks the kind first and full equality second, so a failure shows whether the variant itself or
// only one of its fields differs.
void expect_rule(std::string_view text, const Rule& expected) {
  const auto rule = parse_rule(text);
  // ASSERT returns from this helper on a parse failure, so rule-> below is only reached with a
  // value. The input and the error text are printed together.
  ASSERT_TRUE(rule.has_value()) << text << ": " << rule.error();
  EXPECT_EQ(rule->kind(), expected.kind()) << text;
  EXPECT_TRUE(*rule == expected) << text;
}

// One rule of every kind, as the package writes them.
TEST(Rule, ReadsEveryKind) {
  // Each expected Rule is built from its variant struct's fields in order. These include values
  // the text never gives, which the reader must fill in. For example, Chinese gets 1 as its third
  // field, Easter gets 1 before its until date, and WeekdayBefore ends with 1 after n=4.
  const struct {
    std::string_view text;
    Rule expected;
  } cases[] = {
      {R"({"kind": "fixed", "calendar": "jalali", "month": 2, "day": 5, "eve": true})",
       {Rule::Fixed{Calendar::Jalali, 2, 5, true}}},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 1, "weekday": "mon", "n": 3})",
       {Rule::NthWeekday{Calendar::Gregorian, 1, Weekday::Monday, 3}}},
      {R"({"kind": "weekday_before", "weekday": "wed", "n": 4, "before": {"calendar": "jalali",
           "month": 1, "day": 1, "year_offset": 1}, "eve": true})",
       {Rule::WeekdayBefore{Weekday::Wednesday, {Calendar::Jalali, 1, 1, 1}, true, 4, 1}}},
      {R"({"kind": "span", "calendar": "jalali", "month": 1, "day": 1, "days": 4})",
       {Rule::Span{Calendar::Jalali, 1, 1, 4}}},
      {R"({"kind": "easter", "offset": 57, "orthodox": true, "until": {"month": 7, "day": 11}})",
       {Rule::Easter{57, true, 1, MonthDay{7, 11}}}},
      {R"({"kind": "relative", "anchor": {"calendar": "gregorian", "month": 3, "day": 21},
           "offset": -3, "days": 2, "eve": true})",
       {Rule::Relative{{Calendar::Gregorian, 3, 21, 0}, -3, 2, true}}},
      {R"({"kind": "hebrew", "month": 7, "day": 1, "days": 2, "shift": "selichot", "adar_i": true})",
       {Rule::Hebrew{7, 1, 2, HebrewShift::Selichot, true}}},
      {R"({"kind": "rosh_chodesh", "month": 10, "first_day_only": true})",
       {Rule::RoshChodesh{10, true}}},
      {R"({"kind": "badi", "month": 19, "day": 1, "days": 19})", {Rule::Badi{19, 1, 19}}},
      {R"({"kind": "badi_twin", "day": 2})", {Rule::BadiTwin{2}}},
      {R"({"kind": "badi_months", "day": 1})", {Rule::BadiMonths{1}}},
      {R"({"kind": "cycle", "epoch": {"calendar": "gregorian", "year": 2019, "month": 7,
           "day": 18}, "period": 365, "offset": 5, "days": 2})",
       {Rule::Cycle{{Calendar::Gregorian, 2019, 7, 18}, 365, 5, 2}}},
      {R"({"kind": "chinese", "month": 4, "day": 8})", {Rule::Chinese{4, 8, 1}}},
      {R"({"kind": "tibetan", "month": 1, "day": 1, "days": 3})", {Rule::Tibetan{1, 1, 3}}},
      {R"({"kind": "crescent", "day": 12, "from": {"month": 7, "day": 30}, "to": {"month": 8,
           "day": 30}, "offset": 3, "eve": true})",
       {Rule::Crescent{12, {7, 30}, {8, 30}, 3, 1, true}}},
      {R"({"kind": "japan_equinox", "season": "autumn", "offset": -3, "days": 7})",
       {Rule::JapanEquinox{Season::Autumn, -3, 7}}},
      {R"({"kind": "catholic", "feast": "holy_family"})", {Rule::Catholic{Feast::HolyFamily}}},
      {R"({"kind": "panchang", "festival": "holi"})", {Rule::Panchang{Festival::Holi}}},
  };
  // The ASSERT inside expect_rule only leaves the helper, so one failing case does not stop the
  // cases after it.
  for (const auto& c : cases)
    expect_rule(c.text, c.expected);
}

// Covers what the reader accepts without error: "kind" in any position, unknown keys skipped even
// when they hold nested arrays or objects, and enum names that are not recognised. An unknown kind
// means none of the other entries are converted. That is why a string month next to an empty kind
// still yields Rule::Unknown rather than a type error.
TEST(Rule, KindAnywhereDefaultsAndCatchAlls) {
  // The expected value for the reordered texts. eve is false because none of them has an "eve"
  // key.
  const Rule fixed{Rule::Fixed{Calendar::Jalali, 2, 5, false}};
  // Further rules shown here: null counts the same as absent for optional fields such as month,
  // until and shift; days defaults to 1; n defaults to 1 for weekday_before; year_offset defaults
  // to 0. nth_weekday accepts 0 and negative n. An unknown shift, feast or festival string maps to
  // that enum's Unknown value, whereas an unknown weekday, season or calendar is an error (see
  // Failures).
  const struct {
    std::string_view text;
    Rule expected;
  } cases[] = {
      // "kind" may stand anywhere, other keys between the fields.
      {R"({"day": 5, "month": 2, "calendar": "jalali", "kind": "fixed"})", fixed},
      {R"({"month": 2, "x": [1, {"y": null}], "kind": "fixed", "z": "\u00e9", "calendar":
           "jalali", "day": 5})",
       fixed},
      // Names are case-sensitive; an unknown kind converts none of its entries.
      {R"({"kind": "Fixed", "calendar": "jalali", "month": 2, "day": 5})", {Rule::Unknown{}}},
      {R"({"month": "thirteen", "kind": ""})", {Rule::Unknown{}}},
      {R"({"kind": "badi_months"})", {Rule::BadiMonths{1}}},
      {R"({"kind": "rosh_chodesh"})", {Rule::RoshChodesh{std::nullopt, false}}},
      {R"({"kind": "rosh_chodesh", "month": null})", {Rule::RoshChodesh{std::nullopt, false}}},
      {R"({"kind": "badi", "month": 0})", {Rule::Badi{0, 1, 1}}},
      {R"({"kind": "weekday_before", "weekday": "wed", "before": {"calendar": "jalali",
           "month": 1, "day": 1}})",
       {Rule::WeekdayBefore{Weekday::Wednesday, {Calendar::Jalali, 1, 1, 0}, false, 1, 1}}},
      {R"({"kind": "nth_weekday", "calendar": "jalali", "month": 1, "weekday": "fri", "n": -1})",
       {Rule::NthWeekday{Calendar::Jalali, 1, Weekday::Friday, -1}}},
      {R"({"kind": "nth_weekday", "calendar": "jalali", "month": 1, "weekday": "sat", "n": 0})",
       {Rule::NthWeekday{Calendar::Jalali, 1, Weekday::Saturday, 0}}},
      {R"({"kind": "weekday_before", "weekday": "sun", "n": 0, "before": {"calendar":
           "gregorian", "month": 12, "day": 25}})",
       {Rule::WeekdayBefore{Weekday::Sunday, {Calendar::Gregorian, 12, 25, 0}, false, 0, 1}}},
      {R"({"kind": "cycle", "epoch": {"calendar": "jalali", "year": -5, "month": 1, "day": 1},
           "period": 0, "offset": -3})",
       {Rule::Cycle{{Calendar::Jalali, -5, 1, 1}, 0, -3, 1}}},
      {R"({"kind": "easter", "offset": -3, "until": null})", {Rule::Easter{-3, false, 1, {}}}},
      {R"({"kind": "relative", "anchor": {"calendar": "jalali", "month": 1, "day": 1},
           "offset": -3})",
       {Rule::Relative{{Calendar::Jalali, 1, 1, 0}, -3, 1, false}}},
      {R"({"kind": "crescent", "day": 1, "from": {"month": 1, "day": 1}, "to": {"month": 2,
           "day": 1}, "offset": -3})",
       {Rule::Crescent{1, {1, 1}, {2, 1}, -3, 1, false}}},
      {R"({"kind": "japan_equinox", "season": "spring"})",
       {Rule::JapanEquinox{Season::Spring, 0, 1}}},
      {R"({"kind": "hebrew", "month": 1, "day": 15, "shift": null})",
       {Rule::Hebrew{1, 15, 1, std::nullopt, false}}},
      {R"({"kind": "hebrew", "month": 1, "day": 15, "shift": "later"})",
       {Rule::Hebrew{1, 15, 1, HebrewShift::Unknown, false}}},
      {R"({"kind": "catholic", "feast": "Annunciation"})", {Rule::Catholic{Feast::Unknown}}},
      {R"({"kind": "panchang", "festival": "new_festival"})", {Rule::Panchang{Festival::Unknown}}},
  };
  // As above, each case runs even if an earlier one fails.
  for (const auto& c : cases)
    expect_rule(c.text, c.expected);
}

// Each message has the form "<problem> at line L column C". The column points at the start of the
// offending value or key, or at the closing brace when a field is missing. For example, in
// {"kind": 0} the 0 begins after the nine characters {"kind": plus a space, so at column 10. The
// integer messages show the width each field is read as: weekday_before's n is u8, so -1 fails;
// nth_weekday's n is i8, so 128 fails; period is u16, so 65536 fails.
TEST(Rule, Failures) {
  // The last group shows the order of work: the whole object is parsed before any entry is
  // converted. So a duplicate key or a syntax error later in the text is reported ahead of a bad
  // value earlier in it. Once the kind is known, a value held from before "kind" is reported at
  // its own position, such as column 11 for the leading month 256.
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {R"("fixed")",
       "invalid type: string \"fixed\", expected internally tagged enum Rule at line 1 column 1"},
      {"5", "invalid type: integer `5`, expected internally tagged enum Rule at line 1 column 1"},
      {"null", "invalid type: null, expected internally tagged enum Rule at line 1 column 1"},
      {R"(["fixed", "jalali", 1, 1])",
       "invalid type: sequence, expected internally tagged enum Rule at line 1 column 1"},
      {R"({"kind": 0})",
       "invalid type: integer `0`, expected variant identifier at line 1 column 10"},
      {R"({"kind": null})", "invalid type: null, expected variant identifier at line 1 column 10"},
      {R"({"offset": 1, "kind": "relative"})", "missing field `anchor` at line 1 column 33"},
      {R"({"month": 2})", "missing field `kind` at line 1 column 12"},
      {R"({"kind": "fixed", "kind": "fixed"})", "duplicate field `kind` at line 1 column 19"},
      {R"({"kind": "fixed", "calendar": "jalali", "month": 1, "month": 2, "day": 1})",
       "duplicate field `month` at line 1 column 53"},
      // `days` is required for a span only.
      {R"({"kind": "span", "calendar": "jalali", "month": 1, "day": 1})",
       "missing field `days` at line 1 column 60"},
      {R"({"kind": "weekday_before", "weekday": "wed", "before": {"calendar": "jalali", "month": 1, "day": 1}, "n": -1})",
       "invalid value: integer `-1`, expected u8 at line 1 column 107"},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 1, "weekday": "mon", "n": 128})",
       "invalid value: integer `128`, expected i8 at line 1 column 85"},
      {R"({"kind": "cycle", "epoch": {"calendar": "gregorian", "year": 2019, "month": 7, "day": 18}, "period": 65536})",
       "invalid value: integer `65536`, expected u16 at line 1 column 102"},
      {R"({"kind": "fixed", "calendar": "jalali", "month": 256, "day": 1})",
       "invalid value: integer `256`, expected u8 at line 1 column 50"},
      {R"({"kind": "fixed", "calendar": "jalali", "month": -1, "day": 1})",
       "invalid value: integer `-1`, expected u8 at line 1 column 50"},
      {R"({"kind": "fixed", "calendar": "jalali", "month": 1.0, "day": 1})",
       "invalid type: floating point `1.0`, expected u8 at line 1 column 50"},
      {R"({"kind": "fixed", "calendar": "jalali", "month": "1", "day": 1})",
       "invalid type: string \"1\", expected u8 at line 1 column 50"},
      {R"({"kind": "fixed", "calendar": "jalali", "month": 1, "day": 1, "eve": null})",
       "invalid type: null, expected a boolean at line 1 column 70"},
      {R"({"kind": "nth_weekday", "calendar": "gregorian", "month": 1, "weekday": "MON", "n": 1})",
       "unknown variant `MON`, expected one of `sat`, `sun`, `mon`, `tue`, `wed`, `thu`, `fri` "
       "at line 1 column 73"},
      {R"({"kind": "japan_equinox", "season": "winter"})",
       "unknown variant `winter`, expected `spring` or `autumn` at line 1 column 37"},
      {R"({"kind": "fixed", "calendar": "julian", "month": 1, "day": 1})",
       "unknown variant `julian`, expected `jalali` or `gregorian` at line 1 column 31"},
      {R"({"kind": "panchang", "festival": 7})",
       "invalid type: integer `7`, expected enum Festival at line 1 column 34"},
      {R"({"kind": "relative", "anchor": [], "offset": 1})",
       "invalid type: sequence, expected struct Anchor at line 1 column 32"},
      {R"({"kind": "easter", "offset": 1, "until": 5})",
       "invalid type: integer `5`, expected struct MonthDay at line 1 column 42"},
      {R"({"kind": "cycle", "epoch": "2019", "period": 1})",
       "invalid type: string \"2019\", expected struct DateRef at line 1 column 28"},
      {R"({"kind": "relative", "anchor": {"calendar": "jalali", "month": 1}, "offset": 1})",
       "missing field `day` at line 1 column 65"},
      // Every entry is parsed before any is converted.
      {R"({"kind": "fixed", "month": 256, "kind": "fixed"})",
       "duplicate field `kind` at line 1 column 33"},
      {R"({"kind": "fixed", "month": 256, "x": tru})",
       "Problem while parsing an atom starting with the letter 't' at line 1 column 38"},
      {R"({"kind": "nope", "x": [1 2]})",
       "The JSON document has an improper structure: missing or superfluous commas, braces, "
       "missing keys, etc at line 1 column 26"},
      // Entries held before "kind" are placed where they stand.
      {R"({"month": 256, "kind": "fixed", "calendar": "jalali", "day": 1})",
       "invalid value: integer `256`, expected u8 at line 1 column 11"},
  };
  // ASSERT_FALSE ends the whole test at the first case that parses, because calling error() on a
  // std::expected that holds a value is undefined.
  for (const auto& c : cases) {
    const auto rule = parse_rule(c.text);
    ASSERT_FALSE(rule.has_value()) << c.text;
    EXPECT_EQ(rule.error(), c.error) << c.text;
  }
}

// RULE_KIND_NAMES is indexed by the numeric RuleKind, so the name at each position must read back
// as that tag. The near misses below (empty, capitalised, trailing space) must all give Unknown.
TEST(Rule, KindNamesGiveTheirTags) {
  for (std::size_t tag = 0; tag < RULE_KIND_NAMES.size(); ++tag) {
    EXPECT_EQ(read_rule_kind(RULE_KIND_NAMES[tag]), static_cast<RuleKind>(tag));
  }
  // Ties one name to its enumerator by name. This still catches a table whose order has drifted
  // from the enum, which the index-based loop alone would not.
  EXPECT_EQ(read_rule_kind("relative"), RuleKind::Relative);
  for (std::string_view other : {"", "Fixed", "fixed ", "unknown"}) {
    EXPECT_EQ(read_rule_kind(other), RuleKind::Unknown) << other;
  }
}

// Building a std::set drops duplicates, so a size of 100 means 100 distinct keys. The indexed
// checks pin several Festival enumerators to their own keys.
TEST(Rule, FestivalKeysAreTheAlmanacRows) {
  EXPECT_EQ(std::set<std::string_view>(FESTIVAL_KEYS.begin(), FESTIVAL_KEYS.end()).size(), 100u);
  EXPECT_EQ(FESTIVAL_KEYS[0], "vaisakhi");
  EXPECT_EQ(FESTIVAL_KEYS[static_cast<std::size_t>(Festival::Holi)], "holi");
  EXPECT_EQ(FESTIVAL_KEYS[static_cast<std::size_t>(Festival::Onam)], "onam");
  EXPECT_EQ(FESTIVAL_KEYS[static_cast<std::size_t>(Festival::GranthSampuranta)],
            "granth_sampuranta");
  // A festival key is read as the Festival whose value is its index, so this key must become value
  // 99. That matches the GranthSampuranta index check above.
  expect_rule(R"({"kind": "panchang", "festival": "granth_sampuranta"})",
              {Rule::Panchang{static_cast<Festival>(99)}});
}

}  // namespace
}  // namespace kelm
