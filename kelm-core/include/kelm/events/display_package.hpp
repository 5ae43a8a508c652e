// The event package read for display: each event's key, category and
// titles, in the order of the package's events (entry i describes event i of
// the `EventSet` read from the same text). Every field may be missing and
// reads as empty text.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/json/json_reader.hpp"

namespace kelm {

struct Titles {
  std::string fa;
  std::string en;
  friend bool operator==(const Titles&, const Titles&) = default;
};

struct Display {
  std::string key;
  std::string category;
  Titles title;
  friend bool operator==(const Display&, const Display&) = default;
};

struct DisplayPackage {
  std::vector<Display> events;
  friend bool operator==(const DisplayPackage&, const DisplayPackage&) = default;
};

std::expected<DisplayPackage, std::string> read_display_package(std::string_view text);

// The same reading of a value inside a document, and of its parts.
json::Status read_value(json::Value& value, DisplayPackage& out);
json::Status read_value(json::Value& value, Display& out);
json::Status read_value(json::Value& value, Titles& out);

}  // namespace kelm
