#include "platform/gtk/bridge/envelope.hpp"

#include <utility>
#include <vector>

#include "kelm/json/json_record.hpp"

namespace salvek::platform::gtk {
namespace {

using kelm::json::field;
using kelm::json::required;
using kelm::json::Status;
using kelm::json::Value;

// An object is handed on as its compact text, an array as the bytes of a raw
// payload; null stands for no arguments.
Status read_args(Value& value, CommandArgs& out) {
  auto kind = value.kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  switch (*kind) {
    case kelm::json::Kind::Null:
      out = std::string("{}");
      return value.skip();
    case kelm::json::Kind::Object: {
      std::string text;
      if (auto status = value.read_json(text); !status) return status;
      out = std::move(text);
      return {};
    }
    case kelm::json::Kind::Array: {
      std::vector<std::uint8_t> bytes;
      if (auto status = read_value(value, bytes); !status) return status;
      out = std::move(bytes);
      return {};
    }
    default:
      return std::unexpected(value.invalid_type("an arguments object or a byte array"));
  }
}

// clang-format off
constexpr auto kEnvelope = kelm:: json::record<Envelope>("struct Envelope",
                                                         field<&Envelope::id>("id", required),
                                                         field<&Envelope::cmd>("cmd", required),
                                                         field<&Envelope::args, read_args>("args"));
// clang-format on

}  // namespace

std::expected<Envelope, std::string> parse_envelope(std::string_view text) {
  auto envelope = kelm::json::read_document_text<Envelope>(
      text, [](Value& value, Envelope& out) { return kEnvelope.read(value, out); });
  if (!envelope) return std::unexpected("invalid bridge message: " + envelope.error());
  return envelope;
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

}  // namespace salvek::platform::gtk
