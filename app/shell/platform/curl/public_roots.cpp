// The assembler copies the PEM bundle that the build assembled from Debian's
// ca-certificates (path in SALVEK_PUBLIC_ROOTS_PATH) into read-only data; the
// system's certificate store is never read at run time.
#include <cstddef>
#include <cstdint>

#include "platform/curl/curl_http.hpp"

extern "C" {
[[gnu::visibility("hidden")]] extern const std::uint64_t salvek_public_roots_size;
[[gnu::visibility("hidden")]] extern const char salvek_public_roots_bytes[];
}

asm(".pushsection .rodata.salvek_public_roots, \"a\"\n"
    ".balign 8\n"
    ".globl salvek_public_roots_size\n"
    ".hidden salvek_public_roots_size\n"
    "salvek_public_roots_size:\n"
    ".quad salvek_public_roots_end - salvek_public_roots_bytes\n"
    ".globl salvek_public_roots_bytes\n"
    ".hidden salvek_public_roots_bytes\n"
    "salvek_public_roots_bytes:\n"
    ".incbin \"" SALVEK_PUBLIC_ROOTS_PATH
    "\"\n"
    "salvek_public_roots_end:\n"
    ".popsection\n");

namespace salvek::platform::curl {

std::string_view public_roots_pem() {
  return {salvek_public_roots_bytes, static_cast<std::size_t>(salvek_public_roots_size)};
}

}  // namespace salvek::platform::curl
