// The HTTPS client over libcurl (OpenSSL). TLS 1.2 or later, the server
// checked against the root authorities compiled into the program, redirects
// followed by hand so that each one is checked to stay on HTTPS.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/http.hpp"

namespace salvek::platform::curl {

// The root authorities every client trusts: Debian's ca-certificates set, as
// PEM, taken when the program was built.
std::string_view public_roots_pem();

// Redirects one request follows at most.
inline constexpr int kMaxRedirects = 3;

// A client factory trusting the built-in roots and, for tests that run their
// own authority, the PEM certificates in `extra_roots_pem`.
std::shared_ptr<Http> make_http(std::string extra_roots_pem = {});

}  // namespace salvek::platform::curl
