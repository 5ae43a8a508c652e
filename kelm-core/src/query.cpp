// libstdc++ 12's stable_sort calls get_temporary_buffer, which clang flags
// as deprecated in C++23; the warning is about the library, not this file.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif

#include "kelm/query.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "day_math.hpp"
#include "kelm/evaluate.hpp"

namespace kelm {
namespace {

using detail::weekday_number;

constexpr std::int64_t kSaturday = 0;
constexpr std::int64_t kSunday = 1;
constexpr std::int64_t kWiden = 7;  // days looked at beyond each end of the range

bool weekend(std::int64_t day) {
  const std::int64_t w = weekday_number(day);
  return w == kSaturday || w == kSunday;
}

// The days off one source gives (its holidays, then its substitute days), as
// a set: only membership is asked.
using DaysOff = std::unordered_set<std::int64_t>;

std::optional<std::int64_t> substitute_day(Substitute rule, std::int64_t d, const DaysOff& off) {
  const std::int64_t w = weekday_number(d);
  switch (rule) {
    case Substitute::NearestWeekday:
      if (w == kSaturday) return d - 1;
      if (w == kSunday) return d + 1;
      return std::nullopt;
    case Substitute::SundayToMonday:
      if (w == kSunday) return d + 1;
      return std::nullopt;
    case Substitute::NextFreeWeekday: {
      if (!weekend(d)) return std::nullopt;
      // The first Monday-to-Friday day after d that is not already off. The
      // set is finite, so this ends.
      std::int64_t k = d + 1;
      while (weekend(k) || off.contains(k))
        ++k;
      return k;
    }
  }
  return std::nullopt;
}

// The substitute records of one source, appended to `added`.
class SourceSubstitutes {
 public:
  SourceSubstitutes(const EventState& state, std::uint16_t group) : state_(state), group_(group) {
    for (const Member& member : state.set.groups[group].events) {
      members_[member.event].push_back(&member.day_off);
    }
    for (const SubstituteEntry& entry : state.tables->substitutes) {
      if (entry.group == group && entry.event < state.set.events.size()) {
        entries_[entry.event].push_back(&entry);
      }
    }
  }

  void add(const std::vector<Occurrence>& main, std::vector<Occurrence>& added,
           std::unordered_set<std::uint64_t>& seen) {
    DaysOff off;
    for (const Occurrence& r : main) {
      if (r.holiday == 1 && member_covers(r)) off.insert(r.date);
    }
    for (const Occurrence& r : main) {
      if (r.holiday != 1) continue;
      const SubstituteEntry* entry = entry_for(r);
      if (entry == nullptr) continue;
      const auto day = substitute_day(entry->substitute, r.date, off);
      if (!day) continue;
      // A later holiday of this source steps over it.
      off.insert(*day);
      if (!detail::fits_jdn(*day)) continue;
      const auto date = static_cast<Jdn>(*day);
      // One record per event and day, whichever source gave it first.
      if (!seen.insert(key(r.event, date)).second) continue;
      Occurrence record;
      record.group = OptionalGroup::of(group_);
      record.event = r.event;
      record.date = date;
      record.observed = r.observed;
      record.holiday = 1;
      record.moved = r.moved;
      record.substitute = 1;
      record.span_index = 0;
      record.level = r.level;
      added.push_back(record);
    }
  }

 private:
  static std::uint64_t key(std::uint32_t event, Jdn date) {
    return (std::uint64_t{event} << 32) | static_cast<std::uint32_t>(date);
  }

  // Some member of the source names the record's event key and covers its day.
  bool member_covers(const Occurrence& r) const {
    const auto found = members_.find(state_.set.events[r.event].key);
    if (found == members_.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const DayOff* d) { return day_off_covers(*d, r.span_index); });
  }

  // The first entry of the source for the record's event that covers its day.
  const SubstituteEntry* entry_for(const Occurrence& r) const {
    const auto found = entries_.find(r.event);
    if (found == entries_.end()) return nullptr;
    for (const SubstituteEntry* entry : found->second) {
      if (day_off_covers(entry->day_off, r.span_index)) return entry;
    }
    return nullptr;
  }

  const EventState& state_;
  std::uint16_t group_;
  std::unordered_map<std::string_view, std::vector<const DayOff*>> members_;
  std::unordered_map<std::uint32_t, std::vector<const SubstituteEntry*>> entries_;
};

void sort_by_date(std::vector<Occurrence>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.date < b.date; });
}

void final_sort(std::vector<Occurrence>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Occurrence& a, const Occurrence& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.level != b.level) return a.level < b.level;
    if (a.event != b.event) return a.event < b.event;
    return a.substitute < b.substitute;
  });
}

Jdn clamp_jdn(std::int64_t day) {
  return static_cast<Jdn>(std::clamp<std::int64_t>(day, std::numeric_limits<Jdn>::min(),
                                                   std::numeric_limits<Jdn>::max()));
}

}  // namespace

std::vector<Occurrence> occurrences_in_range(const EventState& state, Jdn from, Jdn to) {
  if (!state.tables || state.tables->substitutes.empty()) {
    std::vector<Occurrence> list = evaluate_rules(state, from, to);
    final_sort(list);
    return list;
  }
  if (from > to) return {};

  std::vector<Occurrence> list = evaluate_rules(state, clamp_jdn(std::int64_t{from} - kWiden),
                                                clamp_jdn(std::int64_t{to} + kWiden));
  sort_by_date(list);

  // The sources with weekend rules, in entry order, each once.
  std::vector<std::uint16_t> sources;
  for (const SubstituteEntry& entry : state.tables->substitutes) {
    if (entry.group >= state.set.groups.size()) continue;
    if (std::find(sources.begin(), sources.end(), entry.group) == sources.end()) {
      sources.push_back(entry.group);
    }
  }
  std::vector<Occurrence> added;
  std::unordered_set<std::uint64_t> seen;
  for (const std::uint16_t group : sources) {
    SourceSubstitutes(state, group).add(list, added, seen);
  }
  sort_by_date(added);
  list.insert(list.end(), added.begin(), added.end());

  std::erase_if(list, [&](const Occurrence& r) { return r.date < from || r.date > to; });
  final_sort(list);
  return list;
}

}  // namespace kelm
