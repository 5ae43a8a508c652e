/*
 * Parses one event package text into both the event set and its display data, running a reader for
 * each over the same document. On failure, only the error's text is returned.
 */
#include "kelm/events/event_package.hpp"

#include <utility>

namespace kelm {

std::expected<EventPackage, std::string> read_event_package(std::string_view text) {
  EventPackage package;
  auto read_set = [&](json::Value& root) { return read_value(root, package.set); };
  auto read_display = [&](json::Value& root) { return read_value(root, package.display); };
  const json::Reader readers[] = {read_set, read_display};
  if (auto result = json::read_document(text, readers); !result) {
    return std::unexpected(result.error().text());
  }
  return package;
}

}  // namespace kelm
