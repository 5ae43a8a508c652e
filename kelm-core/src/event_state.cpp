#include "kelm/event_state.hpp"

#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "kelm/builtin_package.hpp"
#include "kelm/event_package.hpp"

namespace kelm {
namespace {

// One pass over the events and one over the overrides: each override is
// listed under the first event bearing its key, in document order; every
// event with that key shares the list.
OverrideIndex index_overrides(const EventSet& set) {
  OverrideIndex index;
  const std::size_t n = set.events.size();
  const std::size_t m = set.overrides.size();
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (n >= kMax || m >= kMax) return index;  // never used: the sizes do not match
  std::unordered_map<std::string_view, std::uint32_t> first;
  first.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    first.try_emplace(set.events[i].key, static_cast<std::uint32_t>(i));
  }
  constexpr std::uint32_t kNobody = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> owner(m, kNobody);
  std::vector<std::uint32_t> start(n + 1, 0);  // counts first, then where each list starts
  for (std::size_t j = 0; j < m; ++j) {
    const auto found = first.find(set.overrides[j].event);
    if (found == first.end()) continue;
    owner[j] = found->second;
    ++start[found->second + 1];
  }
  for (std::size_t i = 0; i < n; ++i)
    start[i + 1] += start[i];
  index.order.resize(start[n]);
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  for (std::size_t j = 0; j < m; ++j) {
    if (owner[j] != kNobody) index.order[next[owner[j]]++] = static_cast<std::uint32_t>(j);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t owner_of_key = first.find(set.events[i].key)->second;
    const std::uint32_t count = start[owner_of_key + 1] - start[owner_of_key];
    if (count > 0) {
      index.spans.push_back({static_cast<std::uint32_t>(i), start[owner_of_key], count});
    }
  }
  index.events = n;
  index.overrides = m;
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
