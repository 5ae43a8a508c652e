/*
 * Turns an event state's rules into dated occurrences for a range of day numbers. evaluate_rules
 * walks the events in order and asks choice_of whether the selection includes each one and at what
 * level. It takes the event's overrides from OverridesByEvent, then, for each year of the rule's
 * calendar from one before to one after the range, generates that year's records. These go through
 * run_pipeline, and only those whose date lies in [from, to] are kept. OverridesByEvent has to be
 * asked in increasing event order because it only moves forward through the index.
 */
#include "kelm/events/evaluate.hpp"

#include <algorithm>
#include <limits>

#include "events/day_math.hpp"
#include "events/rule_dates.hpp"

namespace kelm {
namespace {

using detail::fits_jdn;

// What the selection says about one event; the defaults are those of an
// event outside the tables.
struct EventChoice {
  // False drops every record of the event before any rule is run.
  bool included = true;
  // The level given to records that end up not being holidays.
  std::uint8_t base_level = 1;
  // When set, the holiday flag comes from these day-off rules instead of the event's own holiday
  // flag.
  const std::vector<DayOff>* day_off = nullptr;  // with tables only
};

EventChoice choice_of(const EventState& state, std::size_t i) {
  const EventDef& event = state.set.events[i];
  // Without tables, every event is included at its own importance.
  EventChoice choice{true, event.importance, nullptr};
  if (!state.tables) return choice;
  const SelectionTables& tables = *state.tables;
  static const std::vector<DayOff> kNone;
  // An event past the end of include is excluded, and one past level keeps its importance; a
  // missing day_off entry gives an empty list, so none of its records is a holiday.
  choice.included = i < tables.include.size() && tables.include[i] == 1;
  if (i < tables.level.size() && tables.level[i] != kNoLevel) choice.base_level = tables.level[i];
  choice.day_off = i < tables.day_off.size() ? &tables.day_off[i] : &kNone;
  return choice;
}

bool in_year(const YearRef& year, Jdn day) {
  return year_of(year.calendar, day) == year.year;
}

void apply_override(const Override& o, std::vector<Occurrence>& records) {
  // An override reaches the records whose observed day falls in its year, counted in that year's
  // calendar.
  const auto matches = [&](const Occurrence& r) { return in_year(o.year, r.observed); };
  switch (o.action) {
    case Action::Move: {
      // A Move without a date, or with a date that does not convert, changes nothing.
      if (!o.date) return;
      const auto target = date_to_jdn(o.date->calendar, o.date->year, o.date->month, o.date->day);
      if (!target) return;
      std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
      for (const Occurrence& r : records) {
        if (matches(r)) earliest = std::min<std::int64_t>(earliest, r.observed);
      }
      if (earliest == std::numeric_limits<std::int64_t>::max()) return;
      // A multi-day occurrence moves as a whole and keeps its eve offset.
      const std::int64_t delta = *target - earliest;
      std::size_t kept = 0;
      for (Occurrence& r : records) {
        if (matches(r)) {
          const std::int64_t date = r.date + delta;
          const std::int64_t observed = r.observed + delta;
          // A record whose shifted day would leave the Jdn range is dropped; the rest are
          // compacted in place.
          if (!fits_jdn(date) || !fits_jdn(observed)) continue;
          r.date = static_cast<Jdn>(date);
          r.observed = static_cast<Jdn>(observed);
          r.moved = 1;
        }
        records[kept++] = r;
      }
      records.resize(kept);
      return;
    }
    case Action::Cancel:
      std::erase_if(records, matches);
      return;
    case Action::SetHoliday:
    case Action::UnsetHoliday:
      for (Occurrence& r : records) {
        if (matches(r)) r.holiday = o.action == Action::SetHoliday ? 1 : 0;
      }
      return;
  }
}

// Holiday, valid years, overrides and level, in that order, on one
// evaluation year's records.
void run_pipeline(const EventDef& event, const EventChoice& choice,
                  const std::vector<const Override*>& overrides, std::vector<Occurrence>& records) {
  for (Occurrence& r : records) {
    // Without tables the event's own flag is copied; with tables the flag is worked out per span
    // day from the day-off rules.
    if (choice.day_off == nullptr) {
      r.holiday = event.holiday ? 1 : 0;
    } else {
      const auto covers = [&](const DayOff& d) { return day_off_covers(d, r.span_index); };
      r.holiday = std::any_of(choice.day_off->begin(), choice.day_off->end(), covers) ? 1 : 0;
    }
  }
  // Records are removed by observed day, with each bound read in its own calendar.
  if (event.valid_from || event.valid_to) {
    std::erase_if(records, [&](const Occurrence& r) {
      const auto& from = event.valid_from;
      const auto& to = event.valid_to;
      return (from && year_of(from->calendar, r.observed) < from->year) ||
             (to && year_of(to->calendar, r.observed) > to->year);
    });
  }
  // Overrides run in document order, so each one acts on what the earlier ones left.
  for (const Override* o : overrides)
    apply_override(*o, records);
  // Level comes last so that holidays set or unset by overrides get level 1, and the rest get the
  // base level.
  for (Occurrence& r : records)
    r.level = r.holiday == 1 ? 1 : choice.base_level;
}

// The overrides that reach events in turn, asked in increasing event order.
class OverridesByEvent {
 public:
  explicit OverridesByEvent(const EventState& state)
      : set_(state.set),
        index_(state.override_index),
        indexed_(index_.events == set_.events.size() && index_.overrides == set_.overrides.size()) {
  }

  // Those of event i, in document order.
  void of(std::size_t i, std::vector<const Override*>& out) {
    out.clear();
    if (!indexed_) {
      // One override reaches every event bearing its key.
      for (const Override& o : set_.overrides) {
        if (o.event == set_.events[i].key) out.push_back(&o);
      }
      return;
    }
    // Spans are built in increasing event order, so next_ only advances past spans of earlier
    // events.
    while (next_ < index_.spans.size() && index_.spans[next_].event < i)
      ++next_;
    if (next_ == index_.spans.size() || index_.spans[next_].event != i) return;
    const OverrideIndex::Span& span = index_.spans[next_];
    // The end is clamped to order's size and each index is checked against overrides, so nothing
    // outside the set is added.
    const std::size_t end =
        std::min<std::size_t>(std::size_t{span.begin} + span.count, index_.order.size());
    for (std::size_t k = span.begin; k < end; ++k) {
      const std::uint32_t j = index_.order[k];
      if (j < set_.overrides.size()) out.push_back(&set_.overrides[j]);
    }
  }

 private:
  const EventSet& set_;
  const OverrideIndex& index_;
  bool indexed_;
  std::size_t next_ = 0;  // the first span not yet passed
};

}  // namespace

std::vector<Occurrence> evaluate_rules(const EventState& state, Jdn from, Jdn to) {
  std::vector<Occurrence> result;
  // An empty range returns nothing.
  if (from > to) return result;
  std::vector<Occurrence> year_records;
  std::vector<const Override*> overrides;
  OverridesByEvent overrides_by_event(state);
  for (std::size_t i = 0; i < state.set.events.size(); ++i) {
    const EventDef& event = state.set.events[i];
    const EventChoice choice = choice_of(state, i);
    if (!choice.included) continue;
    // An event whose rule has no loop calendar yields no records.
    const std::optional<Calendar> calendar = detail::loop_calendar(event.rule);
    if (!calendar) continue;
    // One extra year on each side catches records dated in a different calendar year from their
    // source year, such as multi-day spans or moves across a year's edge.
    const std::int64_t first = std::int64_t{year_of(*calendar, from)} - 1;
    const std::int64_t last = std::int64_t{year_of(*calendar, to)} + 1;

    overrides_by_event.of(i, overrides);
    const auto index = static_cast<std::uint32_t>(i);
    for (std::int64_t y = first; y <= last; ++y) {
      if (!detail::fits_i32(y)) continue;
      year_records.clear();
      detail::rule_dates(event.rule, index, event.holiday, static_cast<std::int32_t>(y),
                         year_records);
      run_pipeline(event, choice, overrides, year_records);
      for (const Occurrence& r : year_records) {
        // The range test uses date, not observed, so an eve record counts by its date.
        if (r.date >= from && r.date <= to) result.push_back(r);
      }
    }
  }
  return result;
}

}  // namespace kelm
