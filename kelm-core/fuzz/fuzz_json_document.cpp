// The streaming reader's check of skipped values accepts exactly the texts
// that simdjson's DOM parser accepts, so that a value a record skips is held
// to the same rules as the whole document.
#include <simdjson.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kelm/json_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  const bool valid = parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS;
  const auto read = kelm::json::read_document<int>(
      text, [](kelm::json::Value& value, int&) { return value.skip(); },
      kelm::json::detail::Pass::StreamingOnly);
  if (read.has_value() != valid) std::abort();
  return 0;
}
