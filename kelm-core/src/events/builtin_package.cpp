// The package file is built into the program (its path comes from the build
// as KELM_BUILTIN_EVENTS_PATH), so nothing is read at run time.
#include "kelm/events/builtin_package.hpp"

#include <cstddef>

#include "kelm/embedded_file.hpp"

KELM_EMBEDDED_FILE(kelm_builtin_events, KELM_BUILTIN_EVENTS_PATH, 1);

namespace kelm {

std::string_view builtin_package_text() {
  return {kelm_builtin_events_bytes, static_cast<std::size_t>(kelm_builtin_events_size)};
}

}  // namespace kelm
