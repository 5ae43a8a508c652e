#include "kelm/event_state.hpp"

#include <utility>

#include "kelm/builtin_package.hpp"
#include "kelm/event_package.hpp"

namespace kelm {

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
  if (!state.set.groups.empty()) build_selection(state, default_selection());
  return state;
}

EventState load_builtin_events() {
  auto state = load_events(builtin_package_text());
  if (!state) return {};
  return std::move(*state);
}

}  // namespace kelm
