// The event package "events.json" read as an `EventSet`: the events with
// their rules, the per-year overrides, and the holiday sources (groups).
// Keys the native side does not use (titles, summaries, sources, ...) are
// skipped; they must still be valid JSON. A reading returns a complete value
// or one error text ("{message} at line {line} column {column}").
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kelm/events/date_ref.hpp"
#include "kelm/events/rule.hpp"
#include "kelm/json/json_reader.hpp"

namespace kelm {

enum class Substitute : std::uint8_t {
  NearestWeekday = 0,
  NextFreeWeekday = 1,
  SundayToMonday = 2,
};

enum class Action : std::uint8_t {
  Move = 0,
  Cancel = 1,
  SetHoliday = 2,
  UnsetHoliday = 3,
};

// Whether a holiday source gives a day off on an event: a flag for every day
// of it, or the numbers of the days of a span that are off (day 1 first).
using DayOff = std::variant<bool, std::vector<std::uint8_t>>;

struct Member {
  std::string event;
  DayOff day_off = false;
  std::optional<Substitute> substitute;
  std::optional<std::uint8_t> level;
  friend bool operator==(const Member&, const Member&) = default;
};

struct GroupDef {
  std::string key;
  std::vector<Member> events;
  friend bool operator==(const GroupDef&, const GroupDef&) = default;
};

struct Override {
  std::string event;
  YearRef year;
  Action action = Action::Move;
  std::optional<DateRef> date;
  friend bool operator==(const Override&, const Override&) = default;
};

struct EventDef {
  std::string key;
  Rule rule;
  bool holiday = false;
  std::uint8_t importance = 1;
  std::optional<YearRef> valid_from;
  std::optional<YearRef> valid_to;
  friend bool operator==(const EventDef&, const EventDef&) = default;
};

struct EventSet {
  std::vector<EventDef> events;
  std::vector<Override> overrides;
  std::vector<GroupDef> groups;
  friend bool operator==(const EventSet&, const EventSet&) = default;
};

std::expected<EventSet, std::string> read_event_set(std::string_view text);

// The same reading of a value inside a document, and of its parts.
json::Status read_value(json::Value& value, EventSet& out);
json::Status read_value(json::Value& value, EventDef& out);
json::Status read_value(json::Value& value, Override& out);
json::Status read_value(json::Value& value, GroupDef& out);
json::Status read_value(json::Value& value, Member& out);
json::Status read_value(json::Value& value, Substitute& out);
json::Status read_value(json::Value& value, Action& out);

}  // namespace kelm
