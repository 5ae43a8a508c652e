// A parsed JSON value of any shape, and its canonical text: the form over
// which a package manifest's digest is taken.
//
// The value keeps what the canonical form needs: object members in document
// order with repeated keys included (the canonical form keeps the later one),
// integers apart from numbers with a fraction or an exponent. It is read
// through the one JSON reading layer, so it accepts exactly the JSON the
// other readers accept.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kelm/json/json_reader.hpp"

namespace kelm {

struct JsonMember;

struct JsonValue {
  // A number written with a fraction or an exponent, or an integer beyond 64
  // bits.
  struct Float {
    double value = 0;
    friend bool operator==(const Float&, const Float&) = default;
  };
  using Array = std::vector<JsonValue>;
  using Object = std::vector<JsonMember>;  // document order, repeated keys kept

  // Integers: negative ones as std::int64_t, the others as std::uint64_t.
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, Float, std::string, Array, Object>
      data;

  friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

struct JsonMember {
  std::string key;
  JsonValue value;
  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

// The member that counts for `key`: the last one of that key, or null.
const JsonValue* find_member(const JsonValue::Object& object, std::string_view key);

json::Status read_value(json::Value& value, JsonValue& out);

// The whole text as one value; the reader's message on failure.
std::expected<JsonValue, std::string> parse_json_value(std::string_view text);

// Appends the canonical text: no white space; object members sorted by the
// bytes of their keys, of a repeated key only the later; strings escaped as
// the compact writer escapes them; integers in plain decimal; other numbers in
// the shortest form that reads back as the same double, always with a
// fraction or an exponent.
void write_canonical_json(const JsonValue& value, std::string& out);
// The canonical text of an object as if the members with the keys in
// `leave_out` were not there.
void write_canonical_object(const JsonValue::Object& members, std::string& out,
                            std::span<const std::string_view> leave_out = {});

}  // namespace kelm
