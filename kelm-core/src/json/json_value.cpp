// What reading a value means, the same for every reader and both sources:
// records, integers of each width, enumerations, tagged objects and the
// messages they fail with.

#include <charconv>
#include <limits>
#include <string>

#include "json/json_value.hpp"
#include "kelm/json/json_writer.hpp"

namespace kelm::json {
namespace detail {
namespace {

// std::to_chars gives the shortest text that reads back exactly for a double. 32 bytes hold any
// 64-bit integer and any such double, so the result's error code is not looked at.
template <class T>
std::string decimal(T number) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
  return std::string(buf, end);
}

std::string backticked(std::string_view text) {
  return "`" + std::string(text) + "`";
}

// How a found value is named in "invalid type" and "invalid value" messages.
std::string describe(const Number& number) {
  // A float is named by its text as written when the streaming source kept it, otherwise by the
  // shortest form of the double. For example, "1.50" read by streaming gives "floating point
  // `1.50`", while the DOM gives "floating point `1.5`".
  switch (number.type) {
    case Number::Type::Signed:
      return "integer " + backticked(decimal(number.i));
    case Number::Type::Unsigned:
      return "integer " + backticked(decimal(number.u));
    case Number::Type::Float:
      break;
  }
  return "floating point " + backticked(number.raw.empty() ? decimal(number.d) : number.raw);
}

// Names the value; scalars are read (and so checked) to do it.
std::expected<std::string, ReadError> describe(ValueImpl& value) {
  // Scalars are consumed by being read, so a broken scalar yields its read error in place of a
  // name. Arrays and objects are named by kind alone and left unread.
  auto kind = kind_of(value);
  if (!kind) return std::unexpected(kind.error());
  switch (*kind) {
    case Kind::Null: {
      if (auto status = get_null(value); !status) return std::unexpected(status.error());
      return "null";
    }
    case Kind::Bool: {
      bool flag = false;
      if (auto status = get_bool(value, flag); !status) return std::unexpected(status.error());
      return flag ? "boolean `true`" : "boolean `false`";
    }
    case Kind::Number: {
      auto number = get_number(value);
      if (!number) return std::unexpected(number.error());
      return describe(*number);
    }
    case Kind::String: {
      auto text = get_string(value);
      if (!text) return std::unexpected(text.error());
      std::string out = "string ";
      append_string(out, *text);
      return out;
    }
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      break;
  }
  return "map";
}

// When the value cannot even be described, that read error is returned instead of the type
// message. The offset is value.start, which only the streaming source fills.
ReadError invalid_type(ValueImpl& value, std::string_view expected) {
  auto found = describe(value);
  if (!found) return std::move(found.error());
  return ReadError{"invalid type: " + *found + ", expected " + std::string(expected), value.start};
}

// Copies the number into `out` only when T holds it, leaving `out` untouched otherwise. A negative
// Signed is checked against the minimum; a non-negative one is compared as unsigned against the
// maximum. For uint8_t, -1 fails the first test and 300 the second. A Float never fits, even 3.0.
template <class T>
bool fits(const Number& number, T& out) {
  using Limits = std::numeric_limits<T>;
  switch (number.type) {
    case Number::Type::Signed:
      if (number.i < static_cast<std::int64_t>(Limits::min())) return false;
      if (number.i >= 0 && static_cast<std::uint64_t>(number.i) > std::uint64_t{Limits::max()}) {
        return false;
      }
      out = static_cast<T>(number.i);
      return true;
    case Number::Type::Unsigned:
      if (number.u > std::uint64_t{Limits::max()}) return false;
      out = static_cast<T>(number.u);
      return true;
    case Number::Type::Float:
      break;
  }
  return false;
}

// A non-number fails with the type message. A float fails as "invalid type" and an integer out of
// range as "invalid value". For u8, 2.5 gives "invalid type: floating point `2.5`, expected u8"
// and 300 gives "invalid value: integer `300`, expected u8".
template <class T>
Status read_integer(ValueImpl& value, T& out, std::string_view width) {
  auto kind = kind_of(value);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::Number) return std::unexpected(invalid_type(value, width));
  auto number = get_number(value);
  if (!number) return std::unexpected(number.error());
  if (fits(*number, out)) return {};
  const std::string_view problem =
      number->type == Number::Type::Float ? "invalid type: " : "invalid value: ";
  return std::unexpected(ReadError{
      std::string(problem) + describe(*number) + ", expected " + std::string(width), value.start});
}

// "expected one of `a`, `b`", as the list of accepted names is usually put.
std::string expected_names(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0:
      return "there are no variants";
    case 1:
      return backticked(names[0]);
    case 2:
      return backticked(names[0]) + " or " + backticked(names[1]);
    default:
      break;
  }
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += backticked(names[i]);
  }
  return out;
}

// The index of `name` in `names`, or names.size().
std::size_t find_name(std::span<const std::string_view> names, std::string_view name) {
  std::size_t i = 0;
  while (i < names.size() && names[i] != name)
    ++i;
  return i;
}

// Works as find_name does, over field keys: the first match wins, and fields.size() is returned
// when the key is absent.
std::size_t find_field(std::span<const Field> fields, std::string_view key) {
  std::size_t i = 0;
  while (i < fields.size() && fields[i].key != key)
    ++i;
  return i;
}

// Only strings are accepted. An unknown name takes `fallback` when one is given, with no check
// against names.size(). Otherwise it fails listing the accepted names, and `index` is left at
// names.size().
Status read_enum(ValueImpl& value, std::span<const std::string_view> names,
                 std::string_view type_name, const std::size_t* fallback, std::size_t& index) {
  auto kind = kind_of(value);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::String) return std::unexpected(invalid_type(value, type_name));
  auto name = get_string(value);
  if (!name) return std::unexpected(name.error());
  index = find_name(names, *name);
  if (index < names.size()) return {};
  if (fallback != nullptr) {
    index = *fallback;
    return {};
  }
  return std::unexpected(ReadError{
      "unknown variant " + backticked(*name) + ", expected " + expected_names(names), value.start});
}

// A record written as an array of its values in declared order.
Status read_record_array(ValueImpl& value, const Record& record, FieldVisitor visit) {
  const std::size_t count = record.fields.size();
  std::size_t given = 0;
  std::size_t end = 0;
  auto status = for_each_element(
      value,
      [&](ValueImpl& element) -> Status {
        if (given == count) {
          return std::unexpected(ReadError{"invalid length " + decimal(given + 1) + ", expected " +
                                               std::string(record.name) + " with " +
                                               decimal(count) + " elements",
                                           element.start});
        }
        Value field = Access::value(element);
        return visit(given++, field);
      },
      end);
  if (!status) return status;
  // Only the fields not given are checked, so trailing optional fields may be omitted.
  for (std::size_t i = given; i < count; ++i) {
    if (record.fields[i].required) {
      return std::unexpected(ReadError{"invalid length " + decimal(given) + ", expected " +
                                           std::string(record.name) + " with " + decimal(count) +
                                           " elements",
                                       end});
    }
  }
  return {};
}

// Appends the value's compact text to `out`.
Status write_json(ValueImpl& value, std::string& out) {
  auto kind = kind_of(value);
  if (!kind) return std::unexpected(kind.error());
  std::size_t end = 0;
  bool first = true;
  const auto separate = [&] {
    if (!first) out += ',';
    first = false;
  };
  switch (*kind) {
    case Kind::Null:
      out += "null";
      return get_null(value);
    case Kind::Bool: {
      bool flag = false;
      if (auto status = get_bool(value, flag); !status) return status;
      out += flag ? "true" : "false";
      return {};
    }
    case Kind::Number: {
      auto number = get_number(value);
      if (!number) return std::unexpected(number.error());
      switch (number->type) {
        case Number::Type::Signed:
          out += decimal(number->i);
          break;
        case Number::Type::Unsigned:
          out += decimal(number->u);
          break;
        case Number::Type::Float: {
          // Both sources give the same text: the shortest form that reads
          // back exactly, still a number with a fraction ("15.0", not "15").
          const std::string text = decimal(number->d);
          out += text;
          // A whole double such as 15 prints as "15" and so gets ".0"; "1e+21" already has an
          // exponent and is left alone.
          if (text.find_first_of(".eE") == std::string::npos) out += ".0";
          break;
        }
      }
      return {};
    }
    case Kind::String: {
      auto text = get_string(value);
      if (!text) return std::unexpected(text.error());
      append_string(out, *text);
      return {};
    }
    case Kind::Array: {
      out += '[';
      auto status = for_each_element(
          value,
          [&](ValueImpl& element) -> Status {
            separate();
            return write_json(element, out);
          },
          end);
      out += ']';
      return status;
    }
    case Kind::Object:
      break;
  }
  out += '{';
  auto status = for_each_entry(
      value,
      [&](std::string_view key, std::size_t, ValueImpl& entry) -> Status {
        separate();
        append_string(out, key);
        out += ':';
        return write_json(entry, out);
      },
      end);
  out += '}';
  return status;
}

}  // namespace

// An array is accepted only for a record marked array_form; otherwise only an object is. Entries
// are matched to fields by key. Unknown keys and skip_key are read through and dropped, and a key
// met twice fails at that key. After the object, the first required field in declared order that
// was never seen fails at the closing brace.
Status read_record(ValueImpl& value, const Record& record, FieldVisitor visit) {
  auto kind = kind_of(value);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == Kind::Array && record.array_form) return read_record_array(value, record, visit);
  if (*kind != Kind::Object) return std::unexpected(invalid_type(value, record.name));

  // One bit per field; a larger record is a mistake in its reader.
  if (record.fields.size() > 64) {
    return std::unexpected(
        ReadError{std::string(record.name) + " has more than 64 fields", value.start});
  }
  std::uint64_t seen = 0;
  std::size_t end = 0;
  auto status = for_each_entry(
      value,
      [&](std::string_view key, std::size_t key_offset, ValueImpl& entry) -> Status {
        const std::size_t index = find_field(record.fields, key);
        // Passed-over entries are still read through by skip_value, so bad JSON inside them still
        // fails.
        if (index == record.fields.size() || (!value.skip_key.empty() && key == value.skip_key)) {
          return skip_value(entry);
        }
        // index is below fields.size() here, and so below 64, which keeps the shift defined.
        const std::uint64_t bit = std::uint64_t{1} << index;
        if ((seen & bit) != 0) {
          return std::unexpected(ReadError{"duplicate field " + backticked(key), key_offset});
        }
        seen |= bit;
        Value field = Access::value(entry);
        return visit(index, field);
      },
      end);
  if (!status) return status;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (record.fields[i].required && (seen & (std::uint64_t{1} << i)) == 0) {
      return std::unexpected(ReadError{"missing field " + backticked(record.fields[i].key), end});
    }
  }
  return {};
}

}  // namespace detail

using detail::Access;
using detail::ValueImpl;

std::expected<Kind, ReadError> Value::kind() {
  return detail::kind_of(*impl_);
}

// The kind is checked first so a wrong type fails with the shared message, e.g. "invalid type:
// integer `1`, expected a boolean".
Status Value::read(bool& out) {
  auto kind = detail::kind_of(*impl_);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::Bool) return std::unexpected(detail::invalid_type(*impl_, "a boolean"));
  return detail::get_bool(*impl_, out);
}

// The text is copied out because get_string's view lasts only until the reading of the document
// ends.
Status Value::read(std::string& out) {
  auto kind = detail::kind_of(*impl_);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::String) return std::unexpected(detail::invalid_type(*impl_, "a string"));
  auto text = detail::get_string(*impl_);
  if (!text) return std::unexpected(text.error());
  out.assign(text->data(), text->size());
  return {};
}

// The width name ends the error message, as in "expected u8"; the range and float rules are
// read_integer's.
Status Value::read(std::uint8_t& out) {
  return detail::read_integer(*impl_, out, "u8");
}
Status Value::read(std::int8_t& out) {
  return detail::read_integer(*impl_, out, "i8");
}
Status Value::read(std::uint16_t& out) {
  return detail::read_integer(*impl_, out, "u16");
}
Status Value::read(std::uint32_t& out) {
  return detail::read_integer(*impl_, out, "u32");
}
Status Value::read(std::uint64_t& out) {
  return detail::read_integer(*impl_, out, "u64");
}
Status Value::read(std::int32_t& out) {
  return detail::read_integer(*impl_, out, "i32");
}

// A value that is not a number is read through and reported as false, not as an error. A float or
// an out-of-range integer also gives false and leaves `out` unchanged. Only failures of reading
// the JSON itself are errors.
std::expected<bool, ReadError> Value::try_read(std::uint8_t& out) {
  auto kind = detail::kind_of(*impl_);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::Number) {
    if (auto status = detail::skip_value(*impl_); !status) return std::unexpected(status.error());
    return false;
  }
  auto number = detail::get_number(*impl_);
  if (!number) return std::unexpected(number.error());
  return detail::fits(*number, out);
}

// A value that is not null is left unread, so the caller can go on to read it as something else; a
// null is consumed.
std::expected<bool, ReadError> Value::take_null() {
  auto kind = detail::kind_of(*impl_);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::Null) return false;
  if (auto status = detail::get_null(*impl_); !status) return std::unexpected(status.error());
  return true;
}

Status Value::read_record(const Record& record, FieldVisitor visit) {
  return detail::read_record(*impl_, record, visit);
}

// Each entry is wrapped as a Value for the visitor in document order, and a repeated key is
// visited each time it appears.
Status Value::read_entries(FunctionRef<Status(std::string_view key, Value& value)> visit) {
  auto kind = detail::kind_of(*impl_);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::Object) return std::unexpected(detail::invalid_type(*impl_, "a map"));
  std::size_t end = 0;
  return detail::for_each_entry(
      *impl_,
      [&](std::string_view key, std::size_t, ValueImpl& entry) -> Status {
        Value value = Access::value(entry);
        return visit(key, value);
      },
      end);
}

// Anything but an array fails with "expected a sequence"; each element is wrapped as a Value
// before `visit` sees it.
Status Value::read_list(FunctionRef<Status(Value& element)> visit) {
  auto kind = detail::kind_of(*impl_);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::Array) return std::unexpected(detail::invalid_type(*impl_, "a sequence"));
  std::size_t end = 0;
  return detail::for_each_element(
      *impl_,
      [&](ValueImpl& element) -> Status {
        Value value = Access::value(element);
        return visit(value);
      },
      end);
}

// Unknown names are errors here, whereas read_enum_or maps them to its fallback.
Status Value::read_enum(std::span<const std::string_view> names, std::string_view type_name,
                        std::size_t& index) {
  return detail::read_enum(*impl_, names, type_name, nullptr, index);
}

Status Value::read_enum_or(std::span<const std::string_view> names, std::string_view type_name,
                           std::size_t fallback, std::size_t& index) {
  return detail::read_enum(*impl_, names, type_name, &fallback, index);
}

// A first pass finds the tag. Only then does `variant` read the fields, through TaggedFields,
// which goes over the object a second time with the tag key passed over.
Status Value::read_tagged(std::string_view type_name, std::string_view tag_key,
                          FunctionRef<Status(std::string_view tag, TaggedFields& fields)> variant) {
  auto kind = detail::kind_of(*impl_);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::Object) return std::unexpected(detail::invalid_type(*impl_, type_name));

  // Every entry is parsed before any is converted, so that a second tag or
  // bad JSON anywhere in the object is found first.
  std::optional<std::string_view> tag;
  std::size_t end = 0;
  auto status = detail::for_each_entry(
      *impl_,
      [&](std::string_view key, std::size_t key_offset, ValueImpl& entry) -> Status {
        // Other entries are read through here, so bad JSON anywhere in the object fails before the
        // variant is chosen.
        if (key != tag_key) return detail::skip_value(entry);
        if (tag) {
          return std::unexpected(
              ReadError{"duplicate field " + detail::backticked(tag_key), key_offset});
        }
        auto entry_kind = detail::kind_of(entry);
        if (!entry_kind) return std::unexpected(entry_kind.error());
        // The tag must be a string: with tag key "type", {"type": 1} fails as "invalid type:
        // integer `1`, expected variant identifier".
        if (*entry_kind != Kind::String) {
          return std::unexpected(detail::invalid_type(entry, "variant identifier"));
        }
        auto text = detail::get_string(entry);
        if (!text) return std::unexpected(text.error());
        tag = *text;
        return {};
      },
      end);
  if (!status) return status;
  // A missing tag is reported at the closing brace, whose offset for_each_entry left in `end`.
  if (!tag) return std::unexpected(ReadError{"missing field " + detail::backticked(tag_key), end});
  // `end` lets the streaming source find the object's text again. `tag` is still valid when
  // `variant` runs, since get_string's views last until the document's reading ends.
  TaggedFields fields = Access::tagged(*impl_, tag_key, end);
  return variant(*tag, fields);
}

Status Value::skip() {
  return detail::skip_value(*impl_);
}

// `out` is cleared so that it holds only this value's text.
Status Value::read_json(std::string& out) {
  out.clear();
  return detail::write_json(*impl_, out);
}

// The error is placed at the value's first byte.
ReadError Value::fail(std::string message) const {
  return ReadError{std::move(message), impl_->start};
}

ReadError Value::invalid_type(std::string_view expected) {
  return detail::invalid_type(*impl_, expected);
}

// Both branches set tag_key_ as skip_key, so read_record never hands the tag to `visit`, even when
// the record has a field of that name. The DOM value is copied, so the mark is not left on object_
// itself.
Status TaggedFields::read(const Record& record, FieldVisitor visit) {
  if (object_->source == ValueImpl::Source::Dom) {
    ValueImpl object = *object_;
    object.skip_key = tag_key_;
    return detail::read_record(object, record, visit);
  }
  // The streaming iterator cannot go back: read the object's text again.
  return detail::reread_object(*object_, end_, [&](ValueImpl& object) -> Status {
    object.skip_key = tag_key_;
    return detail::read_record(object, record, visit);
  });
}

}  // namespace kelm::json
