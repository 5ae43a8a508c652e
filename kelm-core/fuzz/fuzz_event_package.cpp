// Any text read as an event package: no crash, leak or undefined behaviour,
// and the fast reading agrees with the streaming one on the result or on the
// exact error text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kelm/events/display_package.hpp"
#include "kelm/events/event_set.hpp"

namespace {

template <class T, class F>
void check_both_ways(std::string_view text, F read) {
  using kelm::json::detail::Pass;
  const auto fast = kelm::json::read_document<T>(text, read, Pass::ValidateFirst);
  const auto streaming = kelm::json::read_document<T>(text, read, Pass::StreamingOnly);
  if (fast.has_value() != streaming.has_value()) std::abort();
  if (fast && !(*fast == *streaming)) std::abort();
  if (!fast && fast.error().text() != streaming.error().text()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_both_ways<kelm::EventSet>(text, [](kelm::json::Value& value, kelm::EventSet& out) {
    return kelm::read_value(value, out);
  });
  check_both_ways<kelm::DisplayPackage>(text,
                                        [](kelm::json::Value& value, kelm::DisplayPackage& out) {
                                          return kelm::read_value(value, out);
                                        });
  return 0;
}
