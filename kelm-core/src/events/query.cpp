// libstdc++ 12's stable_sort calls get_temporary_buffer, which clang flags
// as deprecated in C++23; the warning is about the library, not this file.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif

#include "kelm/events/query.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "events/day_math.hpp"
#include "kelm/events/evaluate.hpp"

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

// The days off one source gives (its holidays, then its substitute days),
// asked for the first free weekday after a holiday. Days only ever join, so
// each day off keeps a later day from which a search may go on: every day
// from it up to that one is off or a weekend. A search stores its answer in
// every day off it crossed, so many holidays on one weekend day do not make
// each search walk over all the substitutes found before it.
class DaysOff {
 public:
  void insert(std::int64_t day) { next_.try_emplace(day, day + 1); }

  // The first Monday-to-Friday day at or after `day` that is not off. The
  // days off are finite, so this ends.
  std::int64_t first_free_weekday(std::int64_t day) {
    crossed_.clear();
    std::int64_t k = day;
    for (;;) {
      const std::int64_t w = weekday_number(k);
      if (w == kSaturday || w == kSunday) k += w == kSaturday ? 2 : 1;
      const auto found = next_.find(k);
      if (found == next_.end()) break;
      crossed_.push_back(&found->second);
      k = found->second;
    }
    for (std::int64_t* next : crossed_)
      *next = k;
    return k;
  }

 private:
  std::unordered_map<std::int64_t, std::int64_t> next_;
  std::vector<std::int64_t*> crossed_;
};

std::optional<std::int64_t> substitute_day(Substitute rule, std::int64_t d, DaysOff& off) {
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
      return off.first_free_weekday(d + 1);
    }
  }
  return std::nullopt;
}

// The holidays of the main list by the key of their event, each key's in
// main-list order: a source looks only at the holidays its members name.
class HolidaysByKey {
 public:
  HolidaysByKey(const EventState& state, const std::vector<Occurrence>& main) {
    for (std::size_t p = 0; p < main.size(); ++p) {
      if (main[p].holiday == 1) positions_[state.set.events[main[p].event].key].push_back(p);
    }
  }
  const std::vector<std::size_t>* find(std::string_view key) const {
    const auto found = positions_.find(key);
    return found == positions_.end() ? nullptr : &found->second;
  }

 private:
  std::unordered_map<std::string_view, std::vector<std::size_t>> positions_;
};

// The substitute records of one source, appended to `added`.
class SourceSubstitutes {
 public:
  // `entries`: the source's entries whose event is in the package, in order.
  SourceSubstitutes(const EventState& state, std::uint16_t group,
                    const std::vector<const SubstituteEntry*>& entries)
      : state_(state), group_(group) {
    for (const Member& member : state.set.groups[group].events) {
      members_[member.event].push_back(&member.day_off);
    }
    for (const SubstituteEntry* entry : entries) {
      entries_[entry->event].push_back(entry);
    }
  }

  void add(const std::vector<Occurrence>& main, const HolidaysByKey& holidays,
           std::vector<Occurrence>& added, std::unordered_set<std::uint64_t>& seen) {
    // Every holiday the source's members name, in main-list order. Those of
    // other events neither are its days off nor have its entries (each entry
    // is for an event its members name).
    std::vector<std::size_t> named;
    for (const auto& [key, days_off] : members_) {
      if (const auto* positions = holidays.find(key)) {
        named.insert(named.end(), positions->begin(), positions->end());
      }
    }
    std::sort(named.begin(), named.end());

    DaysOff off;
    for (const std::size_t p : named) {
      if (member_covers(main[p])) off.insert(main[p].date);
    }
    for (const std::size_t p : named) {
      const Occurrence& r = main[p];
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
  if (from > to || std::int64_t{to} - from + 1 > kMaxQueryDays) return {};
  if (!state.tables || state.tables->substitutes.empty()) {
    std::vector<Occurrence> list = evaluate_rules(state, from, to);
    final_sort(list);
    return list;
  }

  std::vector<Occurrence> list = evaluate_rules(state, clamp_jdn(std::int64_t{from} - kWiden),
                                                clamp_jdn(std::int64_t{to} + kWiden));
  sort_by_date(list);

  // The sources with weekend rules, in entry order, each once, with their
  // entries.
  std::vector<std::uint16_t> sources;
  std::unordered_map<std::uint16_t, std::vector<const SubstituteEntry*>> entries;
  for (const SubstituteEntry& entry : state.tables->substitutes) {
    if (entry.group >= state.set.groups.size()) continue;
    const auto [source, first] = entries.try_emplace(entry.group);
    if (first) sources.push_back(entry.group);
    if (entry.event < state.set.events.size()) source->second.push_back(&entry);
  }
  const HolidaysByKey holidays(state, list);
  std::vector<Occurrence> added;
  std::unordered_set<std::uint64_t> seen;
  for (const std::uint16_t group : sources) {
    SourceSubstitutes(state, group, entries[group]).add(list, holidays, added, seen);
  }
  sort_by_date(added);
  list.insert(list.end(), added.begin(), added.end());

  std::erase_if(list, [&](const Occurrence& r) { return r.date < from || r.date > to; });
  final_sort(list);
  return list;
}

}  // namespace kelm
