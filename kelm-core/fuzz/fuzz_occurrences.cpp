// Any text loaded as an event package, every holiday source chosen, then
// queried over ranges a caller may ask (a day, a year, a few days at the very
// ends of the day numbers, and up to a year anywhere, placed by the input's
// hash): no crash, leak or undefined behaviour, every record inside its
// range, and the records in the query's order. A range past the query's bound
// gives nothing.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>

#include "kelm/events/event_state.hpp"
#include "kelm/events/query.hpp"

namespace {

void check(const kelm::EventState& state, kelm::Jdn from, kelm::Jdn to) {
  const auto records = kelm::occurrences_in_range(state, from, to);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const kelm::Occurrence& r = records[i];
    if (r.date < from || r.date > to) std::abort();
    if (r.event >= state.set.events.size()) std::abort();
    if (i == 0) continue;
    const kelm::Occurrence& p = records[i - 1];
    const auto key = [](const kelm::Occurrence& o) {
      return std::tuple(o.date, o.level, o.event, o.substitute);
    };
    if (key(r) < key(p)) std::abort();
  }
}

// FNV-1a: where the input's own range lies, and how long it is.
std::uint64_t hash(std::string_view text) {
  std::uint64_t h = 14695981039346656037u;
  for (const char c : text)
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto loaded = kelm::load_events(text);
  if (!loaded) return 0;
  kelm::EventState state = std::move(*loaded);

  kelm::Selection all;
  for (const auto& group : state.set.groups)
    all.groups.push_back(group.key);
  if (!state.set.events.empty()) all.picks.push_back(state.set.events.front().key);
  kelm::build_selection(state, all);

  constexpr kelm::Jdn kMax = std::numeric_limits<kelm::Jdn>::max();
  constexpr kelm::Jdn kMin = std::numeric_limits<kelm::Jdn>::min();
  check(state, 2460311, 2460311);  // 1 January 2024
  check(state, 2460677, 2461041);  // the whole of 2025
  check(state, kMax - 3, kMax);
  check(state, kMin, kMin + 3);
  const std::uint64_t h = hash(text);
  const auto from = static_cast<kelm::Jdn>(static_cast<std::uint32_t>(h));
  const auto days = static_cast<kelm::Jdn>((h >> 32) % 366);
  check(state, from, from > kMax - days ? kMax : from + days);
  if (!kelm::occurrences_in_range(state, kMin, kMax).empty()) std::abort();
  return 0;
}
