// Both readings of one event package text, as loading a package needs them:
// the same values and the same error text as `read_event_set` followed by
// `read_display_package`, for the cost of one parse of the text.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "kelm/events/display_package.hpp"
#include "kelm/events/event_set.hpp"

namespace kelm {

struct EventPackage {
  EventSet set;
  DisplayPackage display;
  friend bool operator==(const EventPackage&, const EventPackage&) = default;
};

std::expected<EventPackage, std::string> read_event_package(std::string_view text);

}  // namespace kelm
