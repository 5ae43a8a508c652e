/*
 * Turns JSON text into a JsonValue tree and writes such a tree back in a canonical form.
 * read_value walks the layer's Value recursively by kind, and numbers go through their compact
 * text to choose between Float, int64 and uint64. write_canonical_json visits the variant with
 * CanonicalWriter. Its objects go through write_canonical_object, which sorts keys bytewise, keeps
 * only the last of a repeated key, and at the top level leaves chosen keys out. find_member
 * follows the same last-wins rule.
 */
#include "kelm/json/package_json.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "kelm/json/json_record.hpp"
#include "kelm/json/json_writer.hpp"

namespace kelm {
namespace {

// The layer writes a number with a fraction or an exponent in its shortest
// exact form and always with one of them ("15.0"), an integer in plain
// decimal; that text tells them apart and gives the value.
json::Status read_number(json::Value& value, JsonValue& out) {
  // The text decides the type: "15.0" becomes Float 15, "-3" an int64 and "7" a uint64, so a
  // non-negative integer is always stored unsigned.
  std::string text;
  if (auto status = value.read_json(text); !status) return status;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (text.find_first_of(".eE") != std::string::npos) {
    double number = 0;
    std::from_chars(first, last, number);
    out.data = JsonValue::Float{number};
  } else if (text.starts_with('-')) {
    std::int64_t number = 0;
    std::from_chars(first, last, number);
    out.data = number;
  } else {
    std::uint64_t number = 0;
    std::from_chars(first, last, number);
    out.data = number;
  }
  return {};
}

// Uses the same rule as the reading layer's compact text, so a float is written exactly as
// read_number saw it: 15.0 is written "15.0" and 1e21 as "1e+21".
void write_float(double value, std::string& out) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

// 24 bytes hold any 64-bit integer in decimal, sign included.
template <class T>
void write_integer(T value, std::string& out) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

}  // namespace

// Keys named in leave_out are dropped before sorting and compared exactly. For example, members
// b:1, a:2, b:3 sort to a, b:1, b:3; b:1 is followed by the same key and skipped, giving
// {"a":2,"b":3}. Nested objects are written through CanonicalWriter, which passes no leave_out.
void write_canonical_object(const JsonValue::Object& members, std::string& out,
                            std::span<const std::string_view> leave_out) {
  // Sorted through pointers, so no value is copied. The sort is stable, so
  // of a repeated key the last in the run is the later one.
  std::vector<const JsonMember*> order;
  order.reserve(members.size());
  for (const auto& member : members) {
    if (std::ranges::find(leave_out, member.key) == leave_out.end()) order.push_back(&member);
  }
  std::ranges::stable_sort(order, [](const JsonMember* a, const JsonMember* b) {
    // std::string compares as unsigned bytes (char_traits<char>::lt).
    return a->key < b->key;
  });
  out += '{';
  bool first = true;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Only the last entry of a run of equal keys is written.
    if (i + 1 < order.size() && order[i + 1]->key == order[i]->key) continue;
    if (!first) out += ',';
    first = false;
    json::append_string(out, order[i]->key);
    out += ':';
    write_canonical_json(order[i]->value, out);
  }
  out += '}';
}

namespace {

struct CanonicalWriter {
  std::string& out;
  void operator()(std::nullptr_t) const { out += "null"; }
  void operator()(bool value) const { out += value ? "true" : "false"; }
  void operator()(std::int64_t value) const { write_integer(value, out); }
  void operator()(std::uint64_t value) const { write_integer(value, out); }
  void operator()(const JsonValue::Float& value) const { write_float(value.value, out); }
  void operator()(const std::string& value) const { json::append_string(out, value); }
  void operator()(const JsonValue::Array& values) const {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ',';
      write_canonical_json(values[i], out);
    }
    out += ']';
  }
  void operator()(const JsonValue::Object& members) const { write_canonical_object(members, out); }
};

}  // namespace

// Searches from the end so a repeated key yields its last value, matching the canonical writer.
const JsonValue* find_member(const JsonValue::Object& object, std::string_view key) {
  for (auto it = object.rbegin(); it != object.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

// Each element or member is appended before its value is read, so a failed read leaves a partly
// built tree in `out`.
json::Status read_value(json::Value& value, JsonValue& out) {
  auto kind = value.kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  switch (*kind) {
    case json::Kind::Null:
      out.data = nullptr;
      return value.skip();
    case json::Kind::Bool: {
      bool flag = false;
      if (auto status = value.read(flag); !status) return status;
      out.data = flag;
      return {};
    }
    case json::Kind::Number:
      return read_number(value, out);
    case json::Kind::String:
      return value.read(out.data.emplace<std::string>());
    case json::Kind::Array: {
      auto& elements = out.data.emplace<JsonValue::Array>();
      return value.read_list([&](json::Value& element) -> json::Status {
        return read_value(element, elements.emplace_back());
      });
    }
    case json::Kind::Object:
      break;
  }
  // Most objects of a manifest are file entries of three members: room for
  // them from the start spares the growing.
  auto& members = out.data.emplace<JsonValue::Object>();
  members.reserve(4);
  return value.read_entries([&](std::string_view key, json::Value& entry) -> json::Status {
    // The key is copied into the member. Members keep document order and any duplicates; ordering
    // is left to the canonical writer.
    return read_value(entry, members.emplace_back(JsonMember{std::string(key), {}}).value);
  });
}

std::expected<JsonValue, std::string> parse_json_value(std::string_view text) {
  return json::read_document_text<JsonValue>(
      text, [](json::Value& value, JsonValue& out) { return read_value(value, out); });
}

// Dispatches on the held alternative; arrays and objects recurse back through this function.
void write_canonical_json(const JsonValue& value, std::string& out) {
  std::visit(CanonicalWriter{out}, value.data);
}

}  // namespace kelm
