// Any bytes as a manifest: no crash, leak or undefined behaviour; a manifest
// that verifies is for the channel asked for, signed by the one key, and names
// only allowed files, and it verifies again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kelm/packages/package.hpp"

namespace {

// The public half of the key the seeds were signed with.
constexpr std::string_view kKeys =
    R"([{"id":"fuzz","public":"6kpsY+KcUgq+9VB7Ey7F+ZVHdq6+vnuSQh7qaRRG0iw="}])";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto keys = kelm::parse_trusted_keys(kKeys).value();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = kelm::verify_manifest(text, keys, "stable", "1.0.0");
  if (!manifest) {
    if (manifest.error().text().empty()) std::abort();
    return 0;
  }
  if (manifest->channel != "stable" || manifest->key_id != "fuzz" ||
      manifest->schema_version != 1) {
    std::abort();
  }
  for (const auto& file : manifest->files) {
    if (!kelm::is_allowed_file_name(file.name)) std::abort();
  }
  const auto stored = kelm::read_manifest(text);
  if (!stored || !(*stored == *manifest)) std::abort();
  return 0;
}
