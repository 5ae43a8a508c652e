// Any text: reading never fails the process, and whatever is read comes back
// the same after it is written and read again, written the same way.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/preferences/shell_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = salvek::parse_shell_state(text);
  if (!state) return 0;
  const auto written = salvek::write_shell_state(*state);
  if (!written) std::abort();
  const auto back = salvek::parse_shell_state(*written);
  if (!back || !(*back == *state)) std::abort();
  if (salvek::write_shell_state(*back) != written) std::abort();
  return 0;
}
