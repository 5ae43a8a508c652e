/*
 * Reads an event set from JSON: events with their rules and optional valid-year bounds, overrides
 * that act on an event in one year, and groups whose members set an event's day off, substitute
 * and level. Each record type has a constant field table, and its reader switches on the field
 * index in that table's order. Nested values go to the readers below or to shared ones such as
 * read_year_ref, read_date_ref and read_rule. A day off is an untagged value, so its JSON kind is
 * checked before it is read.
 */
#include "kelm/event_set.hpp"

#include <array>
#include <utility>

namespace kelm {
namespace {

using json::Field;
using json::Record;
using json::Status;
using json::Value;

constexpr std::array<std::string_view, 3> kSubstituteNames = {
    "nearest_weekday", "next_free_weekday", "sunday_to_monday"};
constexpr std::array<std::string_view, 4> kActionNames = {"move", "cancel", "set_holiday",
                                                          "unset_holiday"};

// Only a shape mismatch gets this message; errors from kind(), read or skip are passed through
// unchanged.
constexpr std::string_view kDayOffMismatch =
    "data did not match any variant of untagged enum DayOff";

// The form is decided by the value's shape; any shape but a flag or a list of
// u8 fails with one message, once the value has been read through.
Status read_day_off(Value& value, DayOff& out) {
  // The kind is checked first so the value can then be read in exactly one form.
  auto kind = value.kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind == json::Kind::Bool) {
    bool flag = false;
    if (auto status = value.read(flag); !status) return status;
    out = flag;
    return {};
  }
  if (*kind == json::Kind::Array) {
    std::vector<std::uint8_t> days;
    bool all_days = true;
    auto status = value.read_list([&](Value& element) -> Status {
      // After the first element that is not a day, the rest are skipped, so the whole list is
      // still consumed before the mismatch is reported.
      if (!all_days) return element.skip();
      std::uint8_t day = 0;
      // A failed read stops the list with its own error; a false result only marks the list as not
      // all days.
      auto is_day = element.try_read(day);
      if (!is_day) return std::unexpected(std::move(is_day.error()));
      if (*is_day) {
        days.push_back(day);
      } else {
        all_days = false;
      }
      return {};
    });
    if (!status) return status;
    // Only a list whose every element was taken as a u8 becomes the list form; an empty list does
    // too, giving no days.
    if (all_days) {
      out = std::move(days);
      return {};
    }
  } else if (auto status = value.skip(); !status) {
    return status;
  }
  return std::unexpected(value.fail(std::string(kDayOffMismatch)));
}

constexpr Field kMemberFields[] = {{"event", true}, {"day_off"}, {"substitute"}, {"level"}};
constexpr Record kMember{"struct Member", kMemberFields};

Status read_member(Value& value, Member& out) {
  return value.read_record(kMember, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.event);
      case 1:
        return read_day_off(v, out.day_off);
      case 2:
        // The substitute is optional; when present it must be one of the three names.
        return json::read_optional(v, out.substitute, [](Value& name, Substitute& substitute) {
          return json::read_enum(name, kSubstituteNames, "enum Substitute", substitute);
        });
      default:
        return v.read(out.level);
    }
  });
}

constexpr Field kGroupDefFields[] = {{"key", true}, {"events"}};
constexpr Record kGroupDef{"struct GroupDef", kGroupDefFields};

Status read_group_def(Value& value, GroupDef& out) {
  return value.read_record(kGroupDef, [&](std::size_t field, Value& v) -> Status {
    if (field == 0) return v.read(out.key);
    // Any index but 0 is "events", a list read member by member with read_member.
    return json::read_list(v, out.events, read_member);
  });
}

constexpr Field kOverrideFields[] = {{"event", true}, {"year", true}, {"action", true}, {"date"}};
constexpr Record kOverride{"struct Override", kOverrideFields};

Status read_override(Value& value, Override& out) {
  return value.read_record(kOverride, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.event);
      case 1:
        return read_year_ref(v, out.year);
      case 2:
        return json::read_enum(v, kActionNames, "enum Action", out.action);
      default:
        // The date is optional; apply_override's Move does nothing without it.
        return json::read_optional(v, out.date, read_date_ref);
    }
  });
}

constexpr Field kEventDefFields[] = {{"key", true},  {"rule", true}, {"holiday"},
                                     {"importance"}, {"valid_from"}, {"valid_to"}};
constexpr Record kEventDef{"struct EventDef", kEventDefFields};

Status read_event_def(Value& value, EventDef& out) {
  return value.read_record(kEventDef, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.key);
      case 1:
        return read_rule(v, out.rule);
      case 2:
        return v.read(out.holiday);
      case 3:
        return v.read(out.importance);
      case 4:
        // Both year bounds are optional; when present, evaluate.cpp drops records observed outside
        // them.
        return json::read_optional(v, out.valid_from, read_year_ref);
      default:
        return json::read_optional(v, out.valid_to, read_year_ref);
    }
  });
}

constexpr Field kEventSetFields[] = {{"events", true}, {"overrides"}, {"groups"}};
constexpr Record kEventSet{"struct EventSet", kEventSetFields};

}  // namespace

// The fields are read in kEventSet's order: events at 0, overrides at 1, and groups for the last
// index.
json::Status read_event_set(json::Value& value, EventSet& out) {
  return value.read_record(kEventSet, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return json::read_list(v, out.events, read_event_def);
      case 1:
        return json::read_list(v, out.overrides, read_override);
      default:
        return json::read_list(v, out.groups, read_group_def);
    }
  });
}

// json::read_document_text builds the EventSet, routes the root through the value overload, and
// returns either the set or an error string.
std::expected<EventSet, std::string> read_event_set(std::string_view text) {
  return json::read_document_text<EventSet>(
      text, [](Value& value, EventSet& out) { return read_event_set(value, out); });
}

}  // namespace kelm
