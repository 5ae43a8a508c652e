/*
 * Reads an event-set JSON document into EventSet and the types nested in it. Each struct has a
 * constexpr json::record table that binds JSON keys to members and marks which keys are required.
 * The public read_value overloads pick a reader by the type of `out`: enums go through their name
 * lists and structs through their tables. DayOff has no tag, so read_day_off chooses its form from
 * the value's JSON kind. read_event_set is the entry point and hands the whole text to
 * json::read_document_text.
 */
#include "kelm/events/event_set.hpp"

#include <array>
#include <utility>

#include "kelm/json/json_record.hpp"

namespace kelm {
namespace {

using json::field;
using json::required;
using json::Status;
using json::Value;

// The JSON spellings accepted for Substitute, passed to json::read_enum together with the type
// name its errors report.
constexpr std::array<std::string_view, 3> kSubstituteNames = {
    "nearest_weekday", "next_free_weekday", "sunday_to_monday"};
// The JSON spellings accepted for Action, read the same way as Substitute.
constexpr std::array<std::string_view, 4> kActionNames = {"move", "cancel", "set_holiday",
                                                          "unset_holiday"};

// One message for both failing shapes: a value of any other kind, and a list with an element that
// is not a u8.
constexpr std::string_view kDayOffMismatch =
    "data did not match any variant of untagged enum DayOff";

// The form is decided by the value's shape; any shape but a flag or a list of
// u8 fails with one message, once the value has been read through.
Status read_day_off(Value& value, DayOff& out) {
  // Reading the kind can itself fail, and that error is passed on before anything is consumed.
  auto kind = value.kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind == json::Kind::Bool) {
    bool flag = false;
    if (auto status = value.read(flag); !status) return status;
    out = flag;
    return {};
  }
  // An empty list leaves all_days true and gives an empty day list.
  if (*kind == json::Kind::Array) {
    std::vector<std::uint8_t> days;
    bool all_days = true;
    auto status = value.read_list([&](Value& element) -> Status {
      // After the first element that is not a day, the rest are skipped rather than read, so the
      // whole list is consumed before failing. For example, [1, "x", 2] pushes 1, stops at "x",
      // skips 2 and then fails with the mismatch.
      if (!all_days) return element.skip();
      std::uint8_t day = 0;
      // Gives an error for a read failure, and false for an element that does not read as
      // std::uint8_t.
      auto is_day = element.try_read(day);
      if (!is_day) return std::unexpected(std::move(is_day.error()));
      if (*is_day) {
        days.push_back(day);
      } else {
        all_days = false;
      }
      return {};
    });
    // Read errors from the list win over the mismatch message.
    if (!status) return status;
    if (all_days) {
      out = std::move(days);
      return {};
    }
  } else if (auto status = value.skip(); !status) {
    return status;
  }
  return std::unexpected(value.fail(std::string(kDayOffMismatch)));
}

// clang-format off
constexpr auto kMember = json::record<Member>("struct Member",
                                              field<&Member::event>("event", required),
                                              field<&Member::day_off, read_day_off>("day_off"),
                                              field<&Member::substitute>("substitute"),
                                              field<&Member::level>("level"));

// Only "key" is required, so a group may have no "events".
constexpr auto kGroupDef = json::record<GroupDef>("struct GroupDef",
                                                  field<&GroupDef::key>("key", required),
                                                  field<&GroupDef::events>("events"));

// An override needs its event, year and action; "date" may be absent.
constexpr auto kOverride = json::record<Override>("struct Override",
                                                  field<&Override::event>("event", required),
                                                  field<&Override::year>("year", required),
                                                  field<&Override::action>("action", required),
                                                  field<&Override::date>("date"));

// Only "key" and "rule" are required; the other fields keep what the reader leaves when they are
// absent.
constexpr auto kEventDef = json::record<EventDef>("struct EventDef",
                                                  field<&EventDef::key>("key", required),
                                                  field<&EventDef::rule>("rule", required),
                                                  field<&EventDef::holiday>("holiday"),
                                                  field<&EventDef::importance>("importance"),
                                                  field<&EventDef::valid_from>("valid_from"),
                                                  field<&EventDef::valid_to>("valid_to"));

// Only "events" is required; "overrides" and "groups" may be left out.
constexpr auto kEventSet = json::record<EventSet>("struct EventSet",
                                                  field<&EventSet::events>("events", required),
                                                  field<&EventSet::overrides>("overrides"),
                                                  field<&EventSet::groups>("groups"));
// clang-format on

}  // namespace

// These overloads are chosen by the type of `out`: enums read through their name lists and structs
// through the tables above.
json::Status read_value(json::Value& value, Substitute& out) {
  return json::read_enum(value, kSubstituteNames, "enum Substitute", out);
}

json::Status read_value(json::Value& value, Action& out) {
  return json::read_enum(value, kActionNames, "enum Action", out);
}

json::Status read_value(json::Value& value, Member& out) {
  return kMember.read(value, out);
}

json::Status read_value(json::Value& value, GroupDef& out) {
  return kGroupDef.read(value, out);
}

json::Status read_value(json::Value& value, Override& out) {
  return kOverride.read(value, out);
}

json::Status read_value(json::Value& value, EventDef& out) {
  return kEventDef.read(value, out);
}

json::Status read_value(json::Value& value, EventSet& out) {
  return kEventSet.read(value, out);
}

// The lambda fixes the EventSet overload of read_value, since an overloaded name cannot be handed
// to the template as it stands.
std::expected<EventSet, std::string> read_event_set(std::string_view text) {
  return json::read_document_text<EventSet>(
      text, [](Value& value, EventSet& out) { return read_value(value, out); });
}

}  // namespace kelm
