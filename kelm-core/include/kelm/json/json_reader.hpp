// The strict JSON reading layer every native reader is built on.
//
// A document is exactly one JSON value with only white space around it, and
// the whole text must be valid JSON, also inside the values a reader skips.
// Readers pull typed values out of a `Value`; every reader gets the same
// rules:
//   - a record is a JSON object (optionally also an array of its values in
//     declared order); its entries are taken in document order; a key the
//     record does not know is skipped with its value; a known key twice fails
//     with "duplicate field `{}`"; a missing required key fails with
//     "missing field `{}`"; a missing optional key keeps the caller's default;
//   - integers are JSON integers only (no fraction, no exponent) within the
//     field's width: "invalid value: integer `{}`, expected u8"; an integer
//     beyond 64 bits is held as the nearest double, like a number with a
//     fraction ("invalid type: floating point `{}`, expected u8"), and one
//     beyond a double's range is not valid JSON here;
//   - null is a value only where the caller reads an optional;
//   - a value of the wrong JSON type fails with "invalid type: {}, expected {}".
// The first failure ends the reading. A failure is one message plus the byte
// offset where reading stopped; `DocumentError` turns the offset into a line
// and a column.
//
// Readers must be plain functions of the value that read every value they
// are given through (`skip()` what they do not want): `read_document` may run
// a reader twice on one text (a fast validating pass, then, only when
// something fails, a streaming pass that finds the first failure in document
// order and its place).
//
// Nothing here throws (short of running out of memory) or keeps state
// between calls; any thread may read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelm::json {

// A failure inside a document: the message and the byte offset of the place
// where reading stopped (the start of the value or key at fault, the closing
// bracket for a missing field, the end of the text for text ending early).
struct ReadError {
  std::string message;
  std::size_t offset = 0;
};

using Status = std::expected<void, ReadError>;

// A failure of a whole document. `line` and `column` are 1-based; the column
// counts characters (Unicode code points) from the start of the line.
struct DocumentError {
  std::string message;
  std::size_t line = 1;
  std::size_t column = 1;

  // "{message} at line {line} column {column}"
  std::string text() const;
};

// A non-owning reference to a callable, for the reader callbacks.
template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
           std::is_invocable_r_v<R, F&, Args...>)
      FunctionRef(F&& f)  // NOLINT(google-explicit-constructor): used like a function parameter
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

// One field of a record: its JSON key, and whether the record fails without it.
struct Field {
  std::string_view key;
  bool required = false;
};

// A record's shape. `name` names it in messages ("struct EventDef").
struct Record {
  std::string_view name;
  std::span<const Field> fields;  // in declared order, at most 64
  // Also accept a JSON array holding the field values in declared order.
  bool array_form = false;
};

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Value;
class TaggedFields;

// Called once per known key, with the field's index in `Record::fields`; it
// must read the value completely.
using FieldVisitor = FunctionRef<Status(std::size_t field, Value& value)>;

namespace detail {
struct ValueImpl;
struct Access;
}  // namespace detail

// One JSON value of a document, read once, front to back. Values are handed
// to reader callbacks by reference and live only during the call.
class Value {
 public:
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  // The value's JSON type, without reading it.
  std::expected<Kind, ReadError> kind();

  Status read(bool& out);
  Status read(std::string& out);
  Status read(std::uint8_t& out);
  Status read(std::int8_t& out);
  Status read(std::uint16_t& out);
  Status read(std::uint32_t& out);
  Status read(std::uint64_t& out);
  Status read(std::int32_t& out);

  // Null reads as none; anything else as T.
  template <class T>
  Status read(std::optional<T>& out);

  // An unsigned 8-bit integer when the value is one: true. Any other valid
  // JSON value is read and skipped: false.
  std::expected<bool, ReadError> try_read(std::uint8_t& out);

  // When the value is null, reads it and answers true; otherwise reads
  // nothing and answers false.
  std::expected<bool, ReadError> take_null();

  // A record (see `Record`). Absent fields keep what the caller put there.
  Status read_record(const Record& record, FieldVisitor visit);

  // Every entry of an object, in document order, duplicates included.
  Status read_entries(FunctionRef<Status(std::string_view key, Value& value)> visit);

  // Every element of an array, in order ("expected a sequence" otherwise).
  Status read_list(FunctionRef<Status(Value& element)> visit);

  // A string that must be one of `names`: its index. Any other string fails
  // with "unknown variant `{}`, expected one of `a`, `b`"; a value that is not
  // a string fails naming `type_name` ("enum Calendar").
  Status read_enum(std::span<const std::string_view> names, std::string_view type_name,
                   std::size_t& index);
  // The same, but a string outside `names` gives `fallback`.
  Status read_enum_or(std::span<const std::string_view> names, std::string_view type_name,
                      std::size_t fallback, std::size_t& index);

  // An object whose variant is named by the string entry `tag_key`, wherever
  // it stands. First every entry is parsed (a second tag entry fails as a
  // duplicate field, a non-string tag as "expected variant identifier", an
  // object without one as a missing field); then `variant` gets the tag and
  // may read the other entries as the variant's record. A value that is not
  // an object fails naming `type_name` ("internally tagged enum Rule").
  Status read_tagged(std::string_view type_name, std::string_view tag_key,
                     FunctionRef<Status(std::string_view tag, TaggedFields& fields)> variant);

  // Reads and discards the value; it must still be valid JSON.
  Status skip();

  // The value's compact JSON text: objects keep their entries in document
  // order; a number with a fraction or an exponent, or an integer beyond 64
  // bits, is written in the shortest form that reads back as the same double.
  Status read_json(std::string& out);

  // A failure at this value's start.
  ReadError fail(std::string message) const;
  // "invalid type: {what was found}, expected {expected}". Scalars are read to
  // name them; arrays and objects are named without being read.
  ReadError invalid_type(std::string_view expected);

 private:
  friend struct detail::Access;
  explicit Value(detail::ValueImpl& impl) : impl_(&impl) {}
  detail::ValueImpl* impl_;
};

// The entries of a tagged object other than its tag, read as the variant's
// record; read at most once.
class TaggedFields {
 public:
  TaggedFields(const TaggedFields&) = delete;
  TaggedFields& operator=(const TaggedFields&) = delete;

  Status read(const Record& record, FieldVisitor visit);

 private:
  friend struct detail::Access;
  TaggedFields(detail::ValueImpl& object, std::string_view tag_key, std::size_t end)
      : object_(&object), tag_key_(tag_key), end_(end) {}
  detail::ValueImpl* object_;
  std::string_view tag_key_;
  std::size_t end_;  // offset of the object's closing brace
};

template <class T>
Status Value::read(std::optional<T>& out) {
  auto null = take_null();
  if (!null) return std::unexpected(std::move(null.error()));
  if (*null) {
    out.reset();
    return {};
  }
  T value{};
  if (auto status = read(value); !status) return status;
  out = std::move(value);
  return {};
}

// An enumeration stored as its index in `names`.
template <class E, std::size_t N>
Status read_enum(Value& value, const std::array<std::string_view, N>& names,
                 std::string_view type_name, E& out) {
  std::size_t index = 0;
  if (auto status = value.read_enum(names, type_name, index); !status) return status;
  out = static_cast<E>(index);
  return {};
}

// The same with a catch-all value for names outside the list.
template <class E, std::size_t N>
Status read_enum_or(Value& value, const std::array<std::string_view, N>& names,
                    std::string_view type_name, E fallback, E& out) {
  std::size_t index = 0;
  if (auto status = value.read_enum_or(names, type_name, static_cast<std::size_t>(fallback), index);
      !status) {
    return status;
  }
  out = static_cast<E>(index);
  return {};
}

namespace detail {
enum class Pass : std::uint8_t {
  // Validate the whole text first, then read; on any failure read again
  // streaming to find the first failure and its place. The default.
  ValidateFirst,
  // Only the streaming reading. Same results; for tests and fuzzers.
  StreamingOnly,
};
}  // namespace detail

using Reader = FunctionRef<Status(Value& root)>;

// Several readers of one document, in order, each as if it read the text on
// its own; the first failure ends the reading with that reader's error. The
// text is parsed once.
std::expected<void, DocumentError> read_document(std::string_view text,
                                                 std::span<const Reader> readers,
                                                 detail::Pass pass = detail::Pass::ValidateFirst);

// Reads `text` as one document whose root value `read(Value&, T&)` reads
// into a default-constructed T.
template <class T, class F>
std::expected<T, DocumentError> read_document(std::string_view text, F&& read,
                                              detail::Pass pass = detail::Pass::ValidateFirst) {
  T out{};
  auto read_root = [&](Value& root) -> Status {
    out = T{};
    return read(root, out);
  };
  const Reader readers[] = {read_root};
  auto result = read_document(text, readers, pass);
  if (!result) return std::unexpected(std::move(result.error()));
  return out;
}

// As `read_document`, with a failure given as its one text
// ("… at line L column C"), which is all the program's callers keep.
template <class T, class F>
std::expected<T, std::string> read_document_text(std::string_view text, F&& read) {
  auto result = read_document<T>(text, std::forward<F>(read));
  if (!result) return std::unexpected(result.error().text());
  return std::move(*result);
}

}  // namespace kelm::json
