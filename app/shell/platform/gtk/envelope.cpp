/*
 * Turns a page's bridge message into an Envelope and builds the answer sent back, reading with
 * simdjson's DOM parser and writing with the kelm JSON writer. parse_envelope checks the outer
 * object and hands `args` to read_args, which keeps an object as compact JSON text and an array as
 * raw bytes. string_member and raw_member later parse that compact text again, each with a parser
 * of its own, to pick single members out of it.
 */
#include "platform/gtk/envelope.hpp"

#include <simdjson.h>

#include <vector>

#include "kelm/json_writer.hpp"

namespace salvek::platform::gtk {
namespace {

namespace dom = simdjson::dom;

std::unexpected<std::string> bad(std::string_view why) {
  return std::unexpected("invalid bridge message: " + std::string(why));
}

// Each array item must be an unsigned integer up to 255: [1, 256] fails at the second item with
// "args byte", and [] gives an empty byte payload.
std::expected<CommandArgs, std::string> read_args(dom::element value) {
  switch (value.type()) {
    case dom::element_type::NULL_VALUE:
      return std::string("{}");
    case dom::element_type::OBJECT:
      return simdjson::minify(value);
    case dom::element_type::ARRAY: {
      std::vector<std::uint8_t> bytes;
      for (dom::element item : dom::array(value)) {
        std::uint64_t byte;
        if (item.get_uint64().get(byte) || byte > 255) return bad("args byte");
        bytes.push_back(static_cast<std::uint8_t>(byte));
      }
      return bytes;
    }
    default:
      return bad("args must be an object");
  }
}

// The member `key` of the arguments object, when there is one.
std::optional<dom::element> member(dom::parser& parser, const CommandArgs& args,
                                   std::string_view key) {
  // A byte payload has no members. The returned element points into the parser's storage, so the
  // caller's parser must outlive it.
  const auto* json = std::get_if<std::string>(&args);
  if (!json) return std::nullopt;
  dom::object object;
  if (parser.parse(*json).get_object().get(object)) return std::nullopt;
  dom::element value;
  if (object.at_key(key).get(value)) return std::nullopt;
  return value;
}

}  // namespace

std::expected<Envelope, std::string> parse_envelope(std::string_view text) {
  dom::parser parser;
  dom::element root;
  if (parser.parse(text.data(), text.size()).get(root)) return bad("not JSON");
  dom::object object;
  if (root.get_object().get(object)) return bad("not an object");

  std::optional<std::uint64_t> id;
  std::optional<std::string> cmd;
  std::optional<CommandArgs> args;
  // Unknown keys are skipped. A key seen twice is refused, as is an id that is not an unsigned
  // integer or a cmd that is not a string.
  for (const auto field : object) {
    if (field.key == "id") {
      std::uint64_t n;
      if (id || field.value.get_uint64().get(n)) return bad("id");
      id = n;
    } else if (field.key == "cmd") {
      std::string_view s;
      if (cmd || field.value.get_string().get(s)) return bad("cmd");
      cmd = std::string(s);
    } else if (field.key == "args") {
      if (args) return bad("args");
      auto read = read_args(field.value);
      if (!read) return std::unexpected(read.error());
      args = std::move(*read);
    }
  }
  if (!id) return bad("no id");
  if (!cmd) return bad("no cmd");
  // With no args key, {"id":1,"cmd":"x"} yields args "{}", the same as "args": null.
  return Envelope{*id, std::move(*cmd), args ? std::move(*args) : CommandArgs(std::string("{}"))};
}

std::string answer_json(std::uint64_t id, bool ok, std::string_view payload) {
  kelm::json::Writer w;
  w.begin_object().key("id").number_u(id).key("ok").boolean(ok);
  if (ok) {
    w.key("value").raw(payload);
  } else {
    w.key("error").string(payload);
  }
  w.end_object();
  return std::move(w).str();
}

std::optional<std::string> string_member(const CommandArgs& args, std::string_view key) {
  dom::parser parser;
  auto value = member(parser, args, key);
  std::string_view s;
  if (!value || value->get_string().get(s)) return std::nullopt;
  return std::string(s);
}

std::optional<std::string> raw_member(const CommandArgs& args, std::string_view key) {
  dom::parser parser;
  auto value = member(parser, args, key);
  if (!value) return std::nullopt;
  return simdjson::minify(*value);
}

}  // namespace salvek::platform::gtk
