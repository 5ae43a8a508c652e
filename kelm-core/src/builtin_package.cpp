// The assembler copies the package file into read-only data at build time
// (the build passes its path as KELM_BUILTIN_EVENTS_PATH and rebuilds this
// file when the package changes), so nothing is read at run time. The size is
// computed by the assembler too.
#include "kelm/builtin_package.hpp"

#include <cstddef>
#include <cstdint>

extern "C" {
[[gnu::visibility("hidden")]] extern const std::uint64_t kelm_builtin_events_size;
[[gnu::visibility("hidden")]] extern const char kelm_builtin_events_bytes[];
}

asm(".pushsection .rodata.kelm_builtin_events, \"a\"\n"
    ".balign 8\n"
    ".globl kelm_builtin_events_size\n"
    ".hidden kelm_builtin_events_size\n"
    "kelm_builtin_events_size:\n"
    ".quad kelm_builtin_events_end - kelm_builtin_events_bytes\n"
    ".globl kelm_builtin_events_bytes\n"
    ".hidden kelm_builtin_events_bytes\n"
    "kelm_builtin_events_bytes:\n"
    ".incbin \"" KELM_BUILTIN_EVENTS_PATH
    "\"\n"
    "kelm_builtin_events_end:\n"
    ".popsection\n");

namespace kelm {

std::string_view builtin_package_text() {
  return {kelm_builtin_events_bytes, static_cast<std::size_t>(kelm_builtin_events_size)};
}

}  // namespace kelm
