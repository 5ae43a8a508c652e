// Any text through the Base64 decoder: no crash or undefined behaviour, and
// what decodes has three bytes per group less one per "=".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kelm/packages/package.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = kelm::decode_base64(text);
  if (!bytes) return 0;
  std::size_t characters = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (c == '=') ++padding;
    const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    if (base64) ++characters;
  }
  if (characters % 4 != 0 || bytes->size() != characters / 4 * 3 - padding) std::abort();
  return 0;
}
