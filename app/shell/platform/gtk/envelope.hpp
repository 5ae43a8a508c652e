// The bridge envelope: a page's call arrives as {"id", "cmd", "args"} and is
// answered as {"id", "ok", "value"} or {"id", "ok", "error"}. `args` is a JSON
// object (handed on in compact form), or an array of byte values for a raw
// payload; absent or null means an empty object.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command.hpp"

namespace salvek::platform::gtk {

struct Envelope {
  std::uint64_t id;
  std::string cmd;
  CommandArgs args;
};

std::expected<Envelope, std::string> parse_envelope(std::string_view text);

// `payload` is the value's JSON text when `ok`, else the error text.
std::string answer_json(std::uint64_t id, bool ok, std::string_view payload);

// Reading the arguments of the shell's own operations: a string member, or
// the compact JSON of any member; none when absent or of another type.
std::optional<std::string> string_member(const CommandArgs& args, std::string_view key);
std::optional<std::string> raw_member(const CommandArgs& args, std::string_view key);

}  // namespace salvek::platform::gtk
