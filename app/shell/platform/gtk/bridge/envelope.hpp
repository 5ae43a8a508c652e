// The bridge envelope: a page's call arrives as {"id", "cmd", "args"} and is
// answered as {"id", "ok", "value"} or {"id", "ok", "error"}. `args` is a JSON
// object (handed on in compact form), or an array of byte values for a raw
// payload; absent or null means an empty object.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/command.hpp"

namespace salvek::platform::gtk {

struct Envelope {
  std::uint64_t id = 0;
  std::string cmd;
  CommandArgs args = std::string("{}");
};

// A failure is "invalid bridge message: " and the reader's text with its place.

std::expected<Envelope, std::string> parse_envelope(std::string_view text);

// `payload` is the value's JSON text when `ok`, else the error text.
std::string answer_json(std::uint64_t id, bool ok, std::string_view payload);

}  // namespace salvek::platform::gtk
