// The PEM bundle that the build assembled from Debian's ca-certificates (path
// in SALVEK_PUBLIC_ROOTS_PATH) is built into the program; the system's
// certificate store is never read at run time.
#include <cstddef>

#include "kelm/embedded_file.hpp"
#include "platform/curl/curl_http.hpp"

KELM_EMBEDDED_FILE(salvek_public_roots, SALVEK_PUBLIC_ROOTS_PATH, 1);

namespace salvek::platform::curl {

std::string_view public_roots_pem() {
  return {salvek_public_roots_bytes, static_cast<std::size_t>(salvek_public_roots_size)};
}

}  // namespace salvek::platform::curl
