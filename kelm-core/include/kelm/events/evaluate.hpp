// Rule evaluation: every day of every included event whose shown day lies in
// an inclusive range of day numbers.
#pragma once

#include <vector>

#include "kelm/events/event_state.hpp"
#include "kelm/events/occurrence.hpp"

namespace kelm {

// For each event in package order, walks the years of its rule's loop
// calendar from the year before `from` to the year after `to`, and passes
// each year's records through holiday, valid years, overrides, level and the
// range cut, in that order. The result is grouped by event in package order,
// then by evaluation year, then in the order the kind gave them; `group` is
// absent and `substitute` 0 on every record. Cannot fail; `state` is only
// read, so any number of threads may evaluate one state at once.
//
// Only the years next to the range are walked: a rule whose dates lie more
// than a year from the year that yields them (a `year_offset` beyond 1, an
// offset of more than a year) is found only by ranges that reach that year.
std::vector<Occurrence> evaluate_rules(const EventState& state, Jdn from, Jdn to);

}  // namespace kelm
