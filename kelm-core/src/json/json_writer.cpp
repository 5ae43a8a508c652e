/*
 * Builds compact JSON text. append_string quotes and escapes a string. Writer appends tokens to
 * out_ and uses need_comma_ to put a comma before a value or key that follows another at the same
 * level. begin_object, begin_array and key clear the flag, so the first member and the value after
 * a colon get no comma. Values and closing brackets set it. Callers must pair each begin with its
 * end and alternate key and value inside objects, since Writer checks neither.
 */
#include "kelm/json/json_writer.hpp"

#include <charconv>

namespace kelm::json {

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void Writer::separate() {
  if (need_comma_) out_ += ',';
}

Writer& Writer::begin_object() {
  separate();
  out_ += '{';
  need_comma_ = false;
  return *this;
}

Writer& Writer::end_object() {
  out_ += '}';
  need_comma_ = true;
  return *this;
}

Writer& Writer::begin_array() {
  separate();
  out_ += '[';
  need_comma_ = false;
  return *this;
}

Writer& Writer::end_array() {
  out_ += ']';
  need_comma_ = true;
  return *this;
}

Writer& Writer::key(std::string_view name) {
  separate();
  append_string(out_, name);
  out_ += ':';
  need_comma_ = false;
  return *this;
}

Writer& Writer::null() {
  return raw("null");
}

Writer& Writer::boolean(bool value) {
  return raw(value ? "true" : "false");
}

Writer& Writer::number(std::int64_t value) {
  // 24 bytes hold any 64-bit integer, the longest being INT64_MIN at 20 characters with its sign.
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return raw(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

Writer& Writer::number_u(std::uint64_t value) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return raw(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

Writer& Writer::string(std::string_view text) {
  separate();
  append_string(out_, text);
  need_comma_ = true;
  return *this;
}

Writer& Writer::raw(std::string_view json) {
  separate();
  out_ += json;
  need_comma_ = true;
  return *this;
}

}  // namespace kelm::json
