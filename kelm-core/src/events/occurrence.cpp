/*
 * Wraps detail::append_span to return a new vector for one event's span of n days from `start`; it
 * reserves one slot when n is 0.
 */
#include "kelm/events/occurrence.hpp"

#include "events/day_math.hpp"

namespace kelm {

std::vector<Occurrence> span_occurrences(std::uint32_t event, Jdn start, std::uint8_t n,
                                         bool holiday) {
  std::vector<Occurrence> out;
  out.reserve(n == 0 ? 1 : n);
  detail::append_span(out, event, start, n, holiday);
  return out;
}

}  // namespace kelm
