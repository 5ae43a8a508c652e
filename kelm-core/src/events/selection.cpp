/*
 * Works out which events a selection turns on and how. Each chosen group includes its member
 * events, keeps their lowest level and gathers their day-off settings and substitute records. Each
 * individual pick then includes its event at level 1. Members and picks are matched by key to the
 * first event in document order with that key, and unknown keys are passed over. With no groups
 * defined, the tables are dropped instead of built.
 */
#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "kelm/events/event_state.hpp"

namespace kelm {
namespace {

// The first event in document order with each key.
std::unordered_map<std::string_view, std::uint32_t> first_event_by_key(const EventSet& set) {
  std::unordered_map<std::string_view, std::uint32_t> index;
  index.reserve(set.events.size());
  for (std::size_t i = 0; i < set.events.size(); ++i) {
    index.try_emplace(set.events[i].key, static_cast<std::uint32_t>(i));
  }
  return index;
}

bool chosen(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// A plain flag answers for every day. A list names days counted from 1, and span index 0 is read
// as day 1: with the list {1, 3}, index 0 and index 3 are covered and index 2 is not.
bool day_off_covers(const DayOff& day_off, std::uint8_t span_index) {
  if (const bool* flag = std::get_if<bool>(&day_off)) return *flag;
  const auto& days = std::get<std::vector<std::uint8_t>>(day_off);
  const std::uint8_t day = std::max<std::uint8_t>(span_index, 1);
  return std::find(days.begin(), days.end(), day) != days.end();
}

void build_selection(EventState& state, const Selection& selection) {
  const EventSet& set = state.set;
  // Here the tables are reset and the picks are not read at all.
  if (set.groups.empty()) {
    state.tables.reset();
    return;
  }
  const std::size_t n = set.events.size();
  SelectionTables tables;
  tables.include.assign(n, 0);
  tables.level.assign(n, kNoLevel);
  tables.day_off.assign(n, {});

  const auto events = first_event_by_key(set);
  for (std::size_t g = 0; g < set.groups.size(); ++g) {
    const GroupDef& group = set.groups[g];
    if (!chosen(selection.groups, group.key)) continue;
    for (const Member& member : group.events) {
      const auto found = events.find(member.event);
      if (found == events.end()) continue;
      const std::uint32_t i = found->second;
      const EventDef& event = set.events[i];
      tables.include[i] = 1;
      // An event in several chosen groups keeps the smallest level. A member without its own level
      // falls back to the event's importance: members giving 3, then none with importance 2, leave
      // 2.
      tables.level[i] = std::min(tables.level[i], member.level.value_or(event.importance));
      const bool* flag = std::get_if<bool>(&member.day_off);
      // A false day-off adds nothing, so an event whose day-off list stays empty gives no days off
      // from any group.
      if (flag == nullptr || *flag) tables.day_off[i].push_back(member.day_off);
      // A substitute record names its source in 16 bits; a source past that
      // index could only be named wrongly, so it gives no substitute days.
      if (member.substitute && g <= std::numeric_limits<std::uint16_t>::max()) {
        tables.substitutes.push_back(
            {i, static_cast<std::uint16_t>(g), *member.substitute, member.day_off});
      }
    }
  }
  for (const std::string& pick : selection.picks) {
    const auto found = events.find(pick);
    if (found == events.end()) continue;
    tables.include[found->second] = 1;
    // This overrides any lower or higher level taken from groups.
    tables.level[found->second] = 1;  // set, not lowered
  }
  state.tables = std::move(tables);
}

}  // namespace kelm
