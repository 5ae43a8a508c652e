// Inside the JSON reading layer: what a `Value` stands for, and the handful of
// primitive operations each of the two sources provides.
//
// A value comes either from simdjson's DOM (the whole text already parsed and
// validated; no byte offsets are known) or from its on-demand iterator (read
// front to back, every offset known). The semantics of records, integers,
// enumerations and tags are written once, in json_value.cpp, over these
// primitives.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

#include "kelm/json/json_reader.hpp"

namespace kelm::json::detail {

// Arrays and objects nest at most this deep, as in simdjson's DOM.
inline constexpr std::size_t kMaxDepth = 1024;

// One on-demand iteration over a padded buffer.
struct Frame {
  simdjson::ondemand::document* doc = nullptr;
  const char* begin = nullptr;  // first byte of the iterated buffer
  std::size_t size = 0;         // its length, padding excluded
  std::size_t base = 0;         // offset of `begin` in the document text
};

struct ValueImpl {
  enum class Source : std::uint8_t {
    Dom,         // `dom`
    Stream,      // `od`, inside `frame`
    StreamRoot,  // the scalar root of `frame`'s document (simdjson reads it off the document)
  };
  Source source = Source::Dom;
  std::size_t depth = 1;  // 1 for the root; arrays and objects count
  std::size_t start = 0;  // offset of the first byte (streaming only)
  Frame* frame = nullptr;
  simdjson::dom::element dom{};
  simdjson::ondemand::value od{};
  // Set on a tagged object read a second time: the tag's key, to be passed over.
  std::string_view skip_key{};
};

struct Number {
  enum class Type : std::uint8_t { Signed, Unsigned, Float };
  Type type = Type::Signed;
  std::int64_t i = 0;    // Signed
  std::uint64_t u = 0;   // Unsigned (2^63 and more)
  double d = 0;          // Float
  std::string_view raw;  // the number as written (streaming only)
};

// Readies an on-demand parser for a text of `size` bytes. Its own depth limit
// is set above ours, which is the one that speaks.
simdjson::error_code allocate(simdjson::ondemand::parser& parser, std::size_t size);

// A failure simdjson reports, in its own words.
ReadError syntax_error(simdjson::error_code code, std::size_t offset);

std::expected<Kind, ReadError> kind_of(ValueImpl& value);
Status get_null(ValueImpl& value);
Status get_bool(ValueImpl& value, bool& out);
std::expected<Number, ReadError> get_number(ValueImpl& value);
// The unescaped text; valid until the reading of the document ends.
std::expected<std::string_view, ReadError> get_string(ValueImpl& value);

using EntryVisitor =
    FunctionRef<Status(std::string_view key, std::size_t key_offset, ValueImpl& value)>;
// `end` receives the offset of the closing bracket.
Status for_each_entry(ValueImpl& object, EntryVisitor visit, std::size_t& end);
Status for_each_element(ValueImpl& array, FunctionRef<Status(ValueImpl& element)> visit,
                        std::size_t& end);

// Reads the value through, checking that it is valid JSON.
Status skip_value(ValueImpl& value);

// Runs `read` on a fresh streaming iteration of an object that was already
// read through once; `end` is the offset of its closing brace.
Status reread_object(const ValueImpl& object, std::size_t end,
                     FunctionRef<Status(ValueImpl& object)> read);

// What callers of the layer may not see.
struct Access {
  static Value value(ValueImpl& impl) { return Value(impl); }
  static ValueImpl& impl(Value& value) { return *value.impl_; }
  static TaggedFields tagged(ValueImpl& object, std::string_view tag_key, std::size_t end) {
    return TaggedFields(object, tag_key, end);
  }
};

Status read_record(ValueImpl& value, const Record& record, FieldVisitor visit);

}  // namespace kelm::json::detail
