#include "kelm/events/event_state.hpp"

#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "kelm/events/builtin_package.hpp"
#include "kelm/events/event_package.hpp"

namespace kelm {
namespace {

// One pass over the overrides, then one lookup per event: the overrides are
// listed by key, in document order, and each event takes its key's list.
OverrideIndex index_overrides(const EventSet& set) {
  OverrideIndex index;
  const std::size_t n = set.events.size();
  const std::size_t m = set.overrides.size();
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (n >= kMax || m >= kMax) return index;  // never used: the sizes do not match
  index.events = n;
  index.overrides = m;
  if (m == 0) return index;

  std::unordered_map<std::string_view, std::uint32_t> slot_of_key;
  std::vector<std::uint32_t> slot(m);
  std::vector<std::uint32_t> start;  // counts first, then where each key's list starts
  for (std::size_t j = 0; j < m; ++j) {
    const auto [found, added] =
        slot_of_key.try_emplace(set.overrides[j].event, static_cast<std::uint32_t>(start.size()));
    if (added) start.push_back(0);
    slot[j] = found->second;
    ++start[found->second];
  }
  std::uint32_t sum = 0;
  for (std::uint32_t& s : start) {
    const std::uint32_t count = s;
    s = sum;
    sum += count;
  }
  start.push_back(sum);
  index.order.resize(m);
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  for (std::size_t j = 0; j < m; ++j)
    index.order[next[slot[j]]++] = static_cast<std::uint32_t>(j);

  for (std::size_t i = 0; i < n; ++i) {
    const auto found = slot_of_key.find(set.events[i].key);
    if (found == slot_of_key.end()) continue;
    const std::uint32_t begin = start[found->second];
    index.spans.push_back({static_cast<std::uint32_t>(i), begin, start[found->second + 1] - begin});
  }
  return index;
}

}  // namespace

Selection default_selection() {
  return {{"iran"}, {}};
}

std::expected<EventState, std::string> load_events(std::string_view text) {
  // One parse gives both readings, with the errors in the order the two
  // readings one after the other would give them.
  auto package = read_event_package(text);
  if (!package) return std::unexpected(std::move(package.error()));
  EventState state;
  state.set = std::move(package->set);
  state.display = std::move(package->display.events);
  state.override_index = index_overrides(state.set);
  if (!state.set.groups.empty()) build_selection(state, default_selection());
  return state;
}

EventState load_builtin_events() {
  auto state = load_events(builtin_package_text());
  if (!state) return {};
  return std::move(*state);
}

}  // namespace kelm
