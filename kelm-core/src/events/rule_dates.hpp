// The records each rule kind gives for one evaluation year, before the
// evaluator's pipeline.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kelm/calendars/jalali.hpp"
#include "kelm/events/occurrence.hpp"
#include "kelm/events/rule.hpp"

namespace kelm::detail {

// The calendar in which a rule's evaluation years are counted; nothing for
// `Rule::Unknown`.
std::optional<Calendar> loop_calendar(const Rule& rule);

// Appends the records of `rule` for evaluation year `year` to `out`, with
// `holiday` as given and level 1.
void rule_dates(const Rule& rule, std::uint32_t event, bool holiday, std::int32_t year,
                std::vector<Occurrence>& out);

}  // namespace kelm::detail
