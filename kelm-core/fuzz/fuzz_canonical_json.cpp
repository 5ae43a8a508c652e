// The canonical form is a fixed point: reading it back and writing it again
// gives the same bytes, for any JSON text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelm/json/package_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = kelm::parse_json_value(text);
  if (!value) return 0;
  std::string canonical;
  kelm::write_canonical_json(*value, canonical);
  const auto again = kelm::parse_json_value(canonical);
  if (!again) std::abort();
  std::string twice;
  kelm::write_canonical_json(*again, twice);
  if (twice != canonical) std::abort();
  return 0;
}
