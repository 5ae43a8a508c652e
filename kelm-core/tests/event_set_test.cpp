/*
 * Tests how an event package's JSON text is read into two views: the EventSet used for computing
 * (events, overrides, groups) and the DisplayPackage with each event's display fields.
 * read_event_package returns both views at once. The helpers parse_set and parse_display send each
 * text through read_both_ways with read_value. The tests cover a full package with extra keys that
 * must be skipped, defaults for missing keys, exact error texts with line and column, which error
 * wins when both readings fail, and the package file the program carries.
 */
#include "kelm/events/event_set.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fixture.hpp"
#include "kelm/events/display_package.hpp"
#include "kelm/events/event_package.hpp"
#include "read_both_ways.hpp"

namespace kelm {
namespace {

using kelm::testing::read_both_ways;

// The lambda gives read_value the parsed json::Value and the EventSet to fill. The result is
// either the filled set or the error text.
std::expected<EventSet, std::string> parse_set(std::string_view text) {
  return read_both_ways<EventSet>(text,
                                  [](json::Value& v, EventSet& out) { return read_value(v, out); });
}

// Same shape for DisplayPackage. kPackage is read by both helpers, so each type must pass over the
// other's keys without failing.
std::expected<DisplayPackage, std::string> parse_display(std::string_view text) {
  return read_both_ways<DisplayPackage>(
      text, [](json::Value& v, DisplayPackage& out) { return read_value(v, out); });
}

// A package as the built-in one writes it, with keys only the web pages read.
constexpr std::string_view kPackage = R"({
  "schema_version": 1, "channel": "dev", "package_version": 0,
  "created_at": "2026-11-12T23:52:26Z",
  "events": [
    {"key": "nowruz", "rule": {"kind": "span", "calendar": "jalali", "month": 1, "day": 1,
     "days": 4}, "holiday": true, "importance": 1, "category": "persian_holiday",
     "title": {"fa": "نوروز", "en": "Nowruz", "note": null}, "origin": "iranian",
     "summary": {"en": "New year", "fa": "سال نو"}, "sources": [{"title": "x", "url": "y"}],
     "year_of_origin": {"calendar": "jalali", "year": 1}},
    {"key": "passover", "rule": {"kind": "hebrew", "month": 1, "day": 15, "days": 8},
     "importance": 2, "valid_from": {"calendar": "gregorian", "year": 1900},
     "valid_to": null},
    {"key": "early-may-bank-holiday", "rule": {"kind": "nth_weekday", "calendar": "gregorian",
     "month": 5, "weekday": "mon", "n": 1}, "importance": 0}
  ],
  "overrides": [
    {"event": "early-may-bank-holiday", "year": {"calendar": "gregorian", "year": 2020},
     "action": "move", "date": {"calendar": "gregorian", "year": 2020, "month": 5, "day": 8},
     "note": {"en": "VE day"}},
    {"event": "nowruz", "year": {"calendar": "jalali", "year": 1399}, "action": "unset_holiday"}
  ],
  "groups": [
    {"key": "us", "kind": "country", "name": {"en": "United States"}, "events": [
      {"event": "us-independence-day", "day_off": true, "substitute": "nearest_weekday"},
      {"event": "passover", "day_off": [1, 7]},
      {"event": "nowruz", "day_off": [], "substitute": null, "level": null},
      {"event": "other", "day_off": false, "level": 2}]},
    {"key": "empty"}
  ]
})";

// created_at, origin, summary, sources and year_of_origin have no place in either expected result.
// The test shows they are read past without error and change nothing.
TEST(EventSet, ReadsThePackageSkippingWebOnlyKeys) {
  const auto set = parse_set(kPackage);
  ASSERT_TRUE(set.has_value()) << set.error();

  // Fields follow aggregate order. nowruz takes holiday true and importance 1 from the text.
  // passover gets valid_from from its YearRef, and its "valid_to": null reads as an empty
  // optional, just as if the key were absent. The bank holiday's "mon" becomes Weekday::Monday.
  EventSet expected;
  expected.events = {
      {"nowruz", {Rule::Span{Calendar::Jalali, 1, 1, 4}}, true, 1, {}, {}},
      {"passover",
       {Rule::Hebrew{1, 15, 8, {}, false}},
       false,
       2,
       YearRef{Calendar::Gregorian, 1900},
       {}},
      {"early-may-bank-holiday",
       {Rule::NthWeekday{Calendar::Gregorian, 5, Weekday::Monday, 1}},
       false,
       0,
       {},
       {}},
  };
  // The override's note has no slot in the expected Override. The unset_holiday override gives no
  // date, so its DateRef stays empty.
  expected.overrides = {
      {"early-may-bank-holiday",
       {Calendar::Gregorian, 2020},
       Action::Move,
       DateRef{Calendar::Gregorian, 2020, 5, 8}},
      {"nowruz", {Calendar::Jalali, 1399}, Action::UnsetHoliday, {}},
  };
  // The day_off forms stay distinct. true stays a bool, [1, 7] becomes a list of day numbers, and
  // [] is an empty list, not false. A null substitute or level reads as absent, and the group
  // "empty" with no events key gets an empty member list.
  expected.groups = {
      {"us",
       {{"us-independence-day", true, Substitute::NearestWeekday, {}},
        {"passover", std::vector<std::uint8_t>{1, 7}, {}, {}},
        {"nowruz", std::vector<std::uint8_t>{}, {}, {}},
        {"other", false, {}, 2}}},
      {"empty", {}},
  };
  EXPECT_EQ(set->events, expected.events);
  EXPECT_EQ(set->overrides, expected.overrides);
  EXPECT_EQ(set->groups, expected.groups);

  // The display view keeps nowruz's category and its two titles and drops the title's "note":
  // null. The other events get an empty category and empty titles, with one Display per event in
  // package order.
  const auto display = parse_display(kPackage);
  ASSERT_TRUE(display.has_value()) << display.error();
  EXPECT_EQ(display->events,
            (std::vector<Display>{{"nowruz", "persian_holiday", {"نوروز", "Nowruz"}},
                                  {"passover", "", {}},
                                  {"early-may-bank-holiday", "", {}}}));

  // The combined reader must give exactly the two results the separate readings gave.
  const auto both = read_event_package(kPackage);
  ASSERT_TRUE(both.has_value()) << both.error();
  EXPECT_EQ(both->set, *set);
  EXPECT_EQ(both->display, *display);
}

TEST(EventSet, MissingKeysTakeTheirDefaults) {
  // Text with only an empty events list equals a default EventSet, so missing overrides and groups
  // default to empty lists.
  const auto empty = parse_set(R"({"events": []})");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, EventSet{});
  EXPECT_EQ(parse_display(R"({"events": []})"), DisplayPackage{});

  // A rule with only its kind still reads. The event takes holiday false and importance 1 when
  // those keys are missing.
  const auto bare = parse_set(R"({"events": [{"key": "k", "rule": {"kind": "badi_months"}}]})");
  ASSERT_TRUE(bare.has_value());
  ASSERT_EQ(bare->events.size(), 1u);
  EXPECT_EQ(bare->events[0], (EventDef{"k", {Rule::BadiMonths{1}}, false, 1, {}, {}}));

  // The display reading needs none of an event's keys.
  EXPECT_EQ(parse_display(R"({"events": [{}, {"title": {}}]})"),
            (DisplayPackage{{Display{}, Display{}}}));
}

// Each error text ends with the position where reading stopped. For {"events": [{"key": "a"}]},
// the missing rule is reported at column 24, the closing brace of the event object. Rules of
// unknown kind "x" are accepted, so each case fails only on the field it targets. In the category
// 5 case the set reading ignores that display field and reports the missing key at the object's
// end, column 50.
TEST(EventSet, Failures) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"{}", "missing field `events` at line 1 column 2"},
      {"[]", "invalid type: sequence, expected struct EventSet at line 1 column 1"},
      {R"({"events": []} {)", "Unexpected trailing content in the JSON input at line 1 column 16"},
      {R"({"events": [{"key": "a"}]})", "missing field `rule` at line 1 column 24"},
      {R"({"events": [{"rule": {"kind": "x"}, "category": 5}]})",
       "missing field `key` at line 1 column 50"},
      {R"({"events": [{"key": "a", "key": "b", "rule": {"kind": "x"}}]})",
       "duplicate field `key` at line 1 column 26"},
      {R"({"events": [{"key": "a", "rule": {"kind": "x"}, "importance": 1.0}]})",
       "invalid type: floating point `1.0`, expected u8 at line 1 column 63"},
      {R"({"events": [{"key": "a", "rule": {"kind": "x"}, "importance": 256}]})",
       "invalid value: integer `256`, expected u8 at line 1 column 63"},
      {R"({"events": [5]})",
       "invalid type: integer `5`, expected struct EventDef at line 1 column 13"},
      {R"({"events": [{"key": "a", "rule": {"kind": "x"}, "valid_from": "1400"}]})",
       "invalid type: string \"1400\", expected struct YearRef at line 1 column 63"},
      {R"({"events": [], "groups": ["g"]})",
       "invalid type: string \"g\", expected struct GroupDef at line 1 column 27"},
      {R"({"events": [], "groups": [{"key": "g", "events": [[]]}]})",
       "invalid type: sequence, expected struct Member at line 1 column 51"},
      {R"({"events": [], "groups": [{"key": "g", "events": [{"event": "e", "day_off": null}]}]})",
       "data did not match any variant of untagged enum DayOff at line 1 column 77"},
      {R"({"events": [], "groups": [{"key": "g", "events": [{"event": "e", "day_off": [1, 256]}]}]})",
       "data did not match any variant of untagged enum DayOff at line 1 column 77"},
      {R"({"events": [], "groups": [{"key": "g", "events": [{"event": "e", "day_off": "all"}]}]})",
       "data did not match any variant of untagged enum DayOff at line 1 column 77"},
      // The whole value is parsed before its shape is judged.
      {R"({"events": [], "groups": [{"key": "g", "events": [{"event": "e", "day_off": [1, {"x": tru}]}]}]})",
       "Problem while parsing an atom starting with the letter 't' at line 1 column 87"},
      {R"({"events": [], "groups": [{"key": "g", "events": [{"event": "e", "substitute": "monday"}]}]})",
       "unknown variant `monday`, expected one of `nearest_weekday`, `next_free_weekday`, "
       "`sunday_to_monday` at line 1 column 80"},
      {R"({"events": [], "overrides": [null]})",
       "invalid type: null, expected struct Override at line 1 column 30"},
      {R"({"events": [], "overrides": [{"event": "e", "year": 2020, "action": "cancel"}]})",
       "invalid type: integer `2020`, expected struct YearRef at line 1 column 53"},
      {R"({"events": [], "overrides": [{"event": "e", "year": {"calendar": "jalali"}, "action": "move"}]})",
       "missing field `year` at line 1 column 74"},
      {R"({"events": [], "overrides": [{"event": "e", "year": {"calendar": "jalali", "year": 2147483648}, "action": "move"}]})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 84"},
      {R"({"events": [], "overrides": [{"event": "e", "year": {"calendar": "jalali", "year": 1}, "action": "delete"}]})",
       "unknown variant `delete`, expected one of `move`, `cancel`, `set_holiday`, "
       "`unset_holiday` at line 1 column 98"},
      {R"({"events": [], "overrides": [{"event": "e", "year": {"calendar": "jalali", "year": 1}, "action": "move", "date": []}]})",
       "invalid type: sequence, expected struct DateRef at line 1 column 114"},
      {R"({"events": [], "overrides": [{"event": "e", "year": {"calendar": "jalali", "year": 1}, "action": "move", "date": {"calendar": "jalali", "year": 1, "month": 256, "day": 1}}]})",
       "invalid value: integer `256`, expected u8 at line 1 column 157"},
      // A failure early in the document wins over bad JSON further on.
      {R"({"events": [{"key": 1}], "x": tru})",
       "invalid type: integer `1`, expected a string at line 1 column 21"},
  };
  // Every failing text must fail with the same message through read_event_package, because the
  // set's error is reported before the display reading's.
  for (const auto& c : cases) {
    const auto set = parse_set(c.text);
    ASSERT_FALSE(set.has_value()) << c.text;
    EXPECT_EQ(set.error(), c.error) << c.text;
    EXPECT_EQ(read_event_package(c.text).error(), c.error) << c.text;
  }
}

// The display reading checks only its own fields' types, such as a string title or an integer
// category. It does not need key or rule, so the last case fails on category at column 49 rather
// than on the missing key.
TEST(DisplayPackage, Failures) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"[]", "invalid type: sequence, expected struct DisplayPackage at line 1 column 1"},
      {R"({"events": [5]})",
       "invalid type: integer `5`, expected struct Display at line 1 column 13"},
      {R"({"events": [{"key": "a", "rule": {"kind": "x"}, "title": "x"}]})",
       "invalid type: string \"x\", expected struct Titles at line 1 column 58"},
      {R"({"events": [{"rule": {"kind": "x"}, "category": 5}]})",
       "invalid type: integer `5`, expected a string at line 1 column 49"},
  };
  for (const auto& c : cases) {
    const auto display = parse_display(c.text);
    ASSERT_FALSE(display.has_value()) << c.text;
    EXPECT_EQ(display.error(), c.error) << c.text;
  }
}

// Loading a package fails when either reading fails, with the event set's
// error first.
TEST(EventPackage, FailsWhenEitherReadingFails) {
  // This text is a valid EventSet, so the package error can only come from the display reading:
  // category 5 at column 61.
  constexpr std::string_view display_only =
      R"({"events": [{"key": "a", "rule": {"kind": "x"}, "category": 5}]})";
  EXPECT_TRUE(parse_set(display_only).has_value());
  EXPECT_EQ(read_event_package(display_only).error(),
            "invalid type: integer `5`, expected a string at line 1 column 61");

  // Both readings fail here, and the set's missing key error is the one returned.
  constexpr std::string_view both = R"({"events": [{"rule": {"kind": "x"}, "category": 5}]})";
  EXPECT_EQ(read_event_package(both).error(), "missing field `key` at line 1 column 50");
}

// The package the program carries reads both ways, and uses no kind, feast,
// shift or festival name that would fall to a catch-all.
TEST(EventPackage, BuiltInPackageReads) {
  // read_text_file returns empty text when the file cannot be read, so an empty result is caught
  // here before parsing.
  const std::string text = test::read_text_file(KELM_BUILTIN_PACKAGE);
  ASSERT_FALSE(text.empty()) << KELM_BUILTIN_PACKAGE;
  const auto package = read_event_package(text);
  ASSERT_TRUE(package.has_value()) << package.error();
  EXPECT_FALSE(package->set.events.empty());
  // Display entries pair with events by position, so the counts must match and the keys must agree
  // index by index.
  EXPECT_EQ(package->display.events.size(), package->set.events.size());
  for (std::size_t i = 0; i < package->set.events.size(); ++i) {
    const EventDef& event = package->set.events[i];
    EXPECT_EQ(package->display.events[i].key, event.key);
    // Unknown rule kinds, festivals, feasts and shifts read without error into Unknown values, so
    // a misspelled name in the carried package is caught only by these checks.
    EXPECT_NE(event.rule.kind(), RuleKind::Unknown) << event.key;
    if (const auto* rule = std::get_if<Rule::Panchang>(&event.rule.value)) {
      EXPECT_NE(rule->festival, Festival::Unknown) << event.key;
    }
    if (const auto* rule = std::get_if<Rule::Catholic>(&event.rule.value)) {
      EXPECT_NE(rule->feast, Feast::Unknown) << event.key;
    }
    if (const auto* rule = std::get_if<Rule::Hebrew>(&event.rule.value)) {
      EXPECT_NE(rule->shift, HebrewShift::Unknown) << event.key;
    }
  }
}

}  // namespace
}  // namespace kelm
