// The primitive reads of a value, from simdjson's DOM or its on-demand
// iterator. Streaming errors carry the byte offset where reading stopped.

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "json/json_value.hpp"

namespace kelm::json::detail {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

ReadError error_at(error_code code, std::size_t offset) {
  return syntax_error(code, offset);
}

std::size_t offset_of(const Frame& frame, const char* at) {
  return frame.base + static_cast<std::size_t>(at - frame.begin);
}

// Where the iterator stands: its next token, or the end of the buffer.
std::size_t current_index(const Frame& frame) {
  const char* at = nullptr;
  if (frame.doc->current_location().get(at) != simdjson::SUCCESS) return frame.size;
  return static_cast<std::size_t>(at - frame.begin);
}

std::size_t current_offset(const Frame& frame) {
  return frame.base + current_index(frame);
}

// Just after an array or object has been read through, the iterator stands
// on the next token; the closing bracket is the last byte before it that is
// not white space.
std::size_t closing_offset(const Frame& frame) {
  std::size_t index = current_index(frame);
  while (index > 0 && is_space(frame.begin[index - 1]))
    --index;
  return frame.base + (index > 0 ? index - 1 : 0);
}

// The scalar getters of the on-demand API report a misspelt literal as a type
// mismatch; name it as the DOM does.
error_code literal_error(char first) {
  switch (first) {
    case 't':
      return simdjson::T_ATOM_ERROR;
    case 'f':
      return simdjson::F_ATOM_ERROR;
    default:
      return simdjson::N_ATOM_ERROR;
  }
}

// On a scalar root, simdjson checks for trailing content while reading it;
// that content starts right after the token.
ReadError root_error(ValueImpl& value, error_code code) {
  if (code != simdjson::TRAILING_CONTENT) return error_at(code, value.start);
  std::string_view token;
  if (value.frame->doc->raw_json_token().get(token) != simdjson::SUCCESS) {
    return error_at(code, value.start);
  }
  return error_at(code, value.start + token.size());
}

Kind kind_from(od::json_type type) {
  switch (type) {
    case od::json_type::array:
      return Kind::Array;
    case od::json_type::object:
      return Kind::Object;
    case od::json_type::number:
      return Kind::Number;
    case od::json_type::string:
      return Kind::String;
    case od::json_type::boolean:
      return Kind::Bool;
    case od::json_type::null:
      break;
  }
  return Kind::Null;
}

Kind kind_from(simdjson::dom::element_type type) {
  using simdjson::dom::element_type;
  switch (type) {
    case element_type::ARRAY:
      return Kind::Array;
    case element_type::OBJECT:
      return Kind::Object;
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
      return Kind::Number;
    case element_type::STRING:
      return Kind::String;
    case element_type::BOOL:
      return Kind::Bool;
    case element_type::NULL_VALUE:
      break;
  }
  return Kind::Null;
}

std::string_view trim_end(std::string_view token) {
  while (!token.empty() && is_space(token.back()))
    token.remove_suffix(1);
  return token;
}

// A literal is decided by its whole token: simdjson 3.0.1's getters let a
// word run on into more letters at the root ("null2") and refuse some valid
// root literals followed by white space. A scalar left unread is passed over
// by the iterator.
error_code read_null(std::string_view token) {
  return trim_end(token) == "null" ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
}

error_code read_bool(std::string_view token, bool& out) {
  const std::string_view word = trim_end(token);
  if (word == "true" || word == "false") {
    out = word == "true";
    return simdjson::SUCCESS;
  }
  return literal_error(token.empty() ? 't' : token[0]);
}

// Whether the token is a JSON integer: an optional "-", then "0" or digits
// not starting with "0", and nothing else.
bool is_integer_token(std::string_view token) {
  if (token.starts_with('-')) token.remove_prefix(1);
  if (token.empty() || (token[0] == '0' && token.size() > 1)) return false;
  return std::ranges::all_of(token, [](char c) { return c >= '0' && c <= '9'; });
}

// simdjson 3.0.1 refuses an integer that does not fit 64 bits, which JSON
// allows; such an integer is held as the nearest double, as a number with a
// fraction would be. One beyond a double's range stays refused.
std::expected<Number, error_code> big_integer(std::string_view token) {
  if (!is_integer_token(token)) return std::unexpected(simdjson::NUMBER_ERROR);
  Number out;
  out.type = Number::Type::Float;
  out.raw = token;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out.d);
  if (ec != std::errc{} || end != token.data() + token.size()) {
    return std::unexpected(simdjson::NUMBER_ERROR);
  }
  return out;
}

template <class Source>
std::expected<Number, error_code> number_from(Source& source, std::string_view raw) {
  od::number number;
  if (auto error = source.get_number().get(number)) {
    if (error == simdjson::NUMBER_ERROR) return big_integer(trim_end(raw));
    return std::unexpected(error);
  }
  Number out;
  out.raw = trim_end(raw);
  switch (number.get_number_type()) {
    case od::number_type::signed_integer:
      out.type = Number::Type::Signed;
      out.i = number.get_int64();
      break;
    case od::number_type::unsigned_integer:
      out.type = Number::Type::Unsigned;
      out.u = number.get_uint64();
      break;
    case od::number_type::floating_point_number:
      out.type = Number::Type::Float;
      out.d = number.get_double();
      break;
  }
  return out;
}

// simdjson 3.0.1 reads a root number from a copy of its token that includes
// the white space after it, and refuses a copy over 1,082 bytes: "5" and
// 1,083 blanks, or a valid number of over a thousand digits, which the DOM
// accepts. Inside an array a number is read in place, with no such limit; so
// the token alone is read as the only element of one. As simdjson does, a
// valid number with another token after it is trailing content.
std::expected<Number, error_code> root_number(const Frame& frame, std::size_t start,
                                              std::string_view raw) {
  const std::string_view token = trim_end(raw);
  std::string wrapped;
  wrapped.reserve(token.size() + 2);
  wrapped.append("[").append(token).append("]");
  const simdjson::padded_string text(wrapped);
  od::parser parser;
  od::document doc;
  od::array array;
  auto error = allocate(parser, text.size());
  if (!error) error = parser.iterate(text).get(doc);
  if (!error) error = doc.get_array().get(array);
  if (error) return std::unexpected(error);
  for (auto element_result : array) {
    od::value element;
    if (auto error = std::move(element_result).get(element)) return std::unexpected(error);
    auto number = number_from(element, raw);
    if (!number) return number;
    const std::size_t end = start - frame.base + raw.size();
    if (end < frame.size) return std::unexpected(simdjson::TRAILING_CONTENT);
    return number;
  }
  return std::unexpected(simdjson::NUMBER_ERROR);
}

// Validating skip of a streamed value, kept apart from the callback machinery
// so that deep nesting costs little stack.
error_code skip_stream(od::value& value, std::size_t depth, const Frame& frame,
                       std::size_t& where) {
  const char* start = value.raw_json_token().data();
  where = offset_of(frame, start);
  od::json_type type;
  if (auto error = value.type().get(type)) {
    where = current_offset(frame);
    return error;
  }
  switch (type) {
    case od::json_type::null:
      return read_null(value.raw_json_token());
    case od::json_type::boolean: {
      bool flag = false;
      return read_bool(value.raw_json_token(), flag);
    }
    case od::json_type::number: {
      auto number = number_from(value, value.raw_json_token());
      return number ? simdjson::SUCCESS : number.error();
    }
    case od::json_type::string: {
      std::string_view text;
      return value.get_string().get(text);
    }
    case od::json_type::array: {
      if (depth > kMaxDepth) return simdjson::DEPTH_ERROR;
      od::array array;
      if (auto error = value.get_array().get(array)) return error;
      for (auto element_result : array) {
        od::value element;
        if (auto error = std::move(element_result).get(element)) {
          where = current_offset(frame);
          return error;
        }
        if (auto error = skip_stream(element, depth + 1, frame, where)) return error;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::object: {
      if (depth > kMaxDepth) return simdjson::DEPTH_ERROR;
      od::object object;
      if (auto error = value.get_object().get(object)) return error;
      for (auto field_result : object) {
        od::field field;
        if (auto error = std::move(field_result).get(field)) {
          where = current_offset(frame);
          return error;
        }
        // Reading the key gives it up: take its place first.
        const char* key_start = field.key().raw() - 1;
        std::string_view key;
        if (auto error = field.unescaped_key().get(key)) {
          where = offset_of(frame, key_start);
          return error;
        }
        if (auto error = skip_stream(field.value(), depth + 1, frame, where)) return error;
      }
      return simdjson::SUCCESS;
    }
  }
  return simdjson::SUCCESS;
}

}  // namespace

error_code allocate(od::parser& parser, std::size_t size) {
  return parser.allocate(std::max<std::size_t>(size, 1), kMaxDepth + 2);
}

ReadError syntax_error(error_code code, std::size_t offset) {
  // The messages are sentences; the place is appended to them.
  std::string_view message = simdjson::error_message(code);
  if (message.ends_with('.')) message.remove_suffix(1);
  return ReadError{std::string(message), offset};
}

std::expected<Kind, ReadError> kind_of(ValueImpl& value) {
  switch (value.source) {
    case ValueImpl::Source::Dom:
      return kind_from(value.dom.type());
    case ValueImpl::Source::StreamRoot: {
      od::json_type type;
      if (auto error = value.frame->doc->type().get(type)) {
        return std::unexpected(error_at(error, value.start));
      }
      return kind_from(type);
    }
    case ValueImpl::Source::Stream:
      break;
  }
  od::json_type type;
  if (auto error = value.od.type().get(type)) {
    return std::unexpected(error_at(error, current_offset(*value.frame)));
  }
  const Kind kind = kind_from(type);
  if ((kind == Kind::Array || kind == Kind::Object) && value.depth > kMaxDepth) {
    return std::unexpected(error_at(simdjson::DEPTH_ERROR, value.start));
  }
  return kind;
}

Status get_null(ValueImpl& value) {
  error_code error = simdjson::SUCCESS;
  switch (value.source) {
    case ValueImpl::Source::Dom:
      return {};
    case ValueImpl::Source::StreamRoot: {
      std::string_view token;
      error = value.frame->doc->raw_json_token().get(token);
      if (!error) error = read_null(token);
      if (error) return std::unexpected(root_error(value, error));
      return {};
    }
    case ValueImpl::Source::Stream:
      error = read_null(value.od.raw_json_token());
      break;
  }
  if (error) return std::unexpected(error_at(error, value.start));
  return {};
}

Status get_bool(ValueImpl& value, bool& out) {
  error_code error = simdjson::SUCCESS;
  switch (value.source) {
    case ValueImpl::Source::Dom:
      out = value.dom.get_bool().value_unsafe();
      return {};
    case ValueImpl::Source::StreamRoot: {
      std::string_view token;
      error = value.frame->doc->raw_json_token().get(token);
      if (!error) error = read_bool(token, out);
      if (error) return std::unexpected(root_error(value, error));
      return {};
    }
    case ValueImpl::Source::Stream:
      error = read_bool(value.od.raw_json_token(), out);
      break;
  }
  if (error) return std::unexpected(error_at(error, value.start));
  return {};
}

std::expected<Number, ReadError> get_number(ValueImpl& value) {
  switch (value.source) {
    case ValueImpl::Source::Dom: {
      Number out;
      switch (value.dom.type()) {
        case simdjson::dom::element_type::UINT64:
          out.type = Number::Type::Unsigned;
          out.u = value.dom.get_uint64().value_unsafe();
          break;
        case simdjson::dom::element_type::DOUBLE:
          out.type = Number::Type::Float;
          out.d = value.dom.get_double().value_unsafe();
          break;
        default:
          out.i = value.dom.get_int64().value_unsafe();
          break;
      }
      return out;
    }
    case ValueImpl::Source::StreamRoot: {
      std::string_view raw;
      if (value.frame->doc->raw_json_token().get(raw) != simdjson::SUCCESS) raw = {};
      auto number = root_number(*value.frame, value.start, raw);
      if (!number) return std::unexpected(root_error(value, number.error()));
      return *number;
    }
    case ValueImpl::Source::Stream:
      break;
  }
  auto number = number_from(value.od, value.od.raw_json_token());
  if (!number) return std::unexpected(error_at(number.error(), value.start));
  return *number;
}

std::expected<std::string_view, ReadError> get_string(ValueImpl& value) {
  std::string_view text;
  switch (value.source) {
    case ValueImpl::Source::Dom:
      return value.dom.get_string().value_unsafe();
    case ValueImpl::Source::StreamRoot:
      if (auto error = value.frame->doc->get_string().get(text)) {
        return std::unexpected(root_error(value, error));
      }
      return text;
    case ValueImpl::Source::Stream:
      break;
  }
  if (auto error = value.od.get_string().get(text)) {
    return std::unexpected(error_at(error, value.start));
  }
  return text;
}

Status for_each_entry(ValueImpl& object, EntryVisitor visit, std::size_t& end) {
  if (object.source == ValueImpl::Source::Dom) {
    const simdjson::dom::object entries = object.dom.get_object().value_unsafe();
    const auto last = entries.end();
    for (auto entry = entries.begin(); entry != last;) {
      auto next = entry;
      ++next;
      // Keys lie far apart in the parsed strings when long texts sit between
      // them; fetching the next one early hides most of the wait.
      if (next != last) __builtin_prefetch(next.key_c_str());
      ValueImpl child;
      child.depth = object.depth + 1;
      child.dom = entry.value();
      if (auto status = visit(entry.key(), 0, child); !status) return status;
      entry = next;
    }
    end = 0;
    return {};
  }
  Frame& frame = *object.frame;
  od::object entries;
  if (auto error = object.od.get_object().get(entries)) {
    return std::unexpected(error_at(error, object.start));
  }
  for (auto field_result : entries) {
    od::field field;
    if (auto error = std::move(field_result).get(field)) {
      return std::unexpected(error_at(error, current_offset(frame)));
    }
    // Reading the key gives it up: take its place first.
    const std::size_t key_offset = offset_of(frame, field.key().raw() - 1);
    std::string_view key;
    if (auto error = field.unescaped_key().get(key)) {
      return std::unexpected(error_at(error, key_offset));
    }
    ValueImpl child;
    child.source = ValueImpl::Source::Stream;
    child.depth = object.depth + 1;
    child.frame = &frame;
    child.od = field.value();
    child.start = offset_of(frame, child.od.raw_json_token().data());
    if (auto status = visit(key, key_offset, child); !status) return status;
  }
  end = closing_offset(frame);
  return {};
}

Status for_each_element(ValueImpl& array, FunctionRef<Status(ValueImpl& element)> visit,
                        std::size_t& end) {
  if (array.source == ValueImpl::Source::Dom) {
    const simdjson::dom::array elements = array.dom.get_array().value_unsafe();
    for (const auto element : elements) {
      ValueImpl child;
      child.depth = array.depth + 1;
      child.dom = element;
      if (auto status = visit(child); !status) return status;
    }
    end = 0;
    return {};
  }
  Frame& frame = *array.frame;
  od::array elements;
  if (auto error = array.od.get_array().get(elements)) {
    return std::unexpected(error_at(error, array.start));
  }
  for (auto element_result : elements) {
    ValueImpl child;
    if (auto error = std::move(element_result).get(child.od)) {
      return std::unexpected(error_at(error, current_offset(frame)));
    }
    child.source = ValueImpl::Source::Stream;
    child.depth = array.depth + 1;
    child.frame = &frame;
    child.start = offset_of(frame, child.od.raw_json_token().data());
    if (auto status = visit(child); !status) return status;
  }
  end = closing_offset(frame);
  return {};
}

Status skip_value(ValueImpl& value) {
  switch (value.source) {
    case ValueImpl::Source::Dom:
      return {};
    case ValueImpl::Source::StreamRoot: {
      // A scalar: reading it is checking it.
      auto kind = kind_of(value);
      if (!kind) return std::unexpected(kind.error());
      switch (*kind) {
        case Kind::Null:
          return get_null(value);
        case Kind::Bool: {
          bool flag = false;
          return get_bool(value, flag);
        }
        case Kind::Number: {
          auto number = get_number(value);
          if (!number) return std::unexpected(number.error());
          return {};
        }
        default: {
          auto text = get_string(value);
          if (!text) return std::unexpected(text.error());
          return {};
        }
      }
    }
    case ValueImpl::Source::Stream:
      break;
  }
  std::size_t where = value.start;
  if (auto error = skip_stream(value.od, value.depth, *value.frame, where)) {
    return std::unexpected(error_at(error, where));
  }
  return {};
}

Status reread_object(const ValueImpl& object, std::size_t end,
                     FunctionRef<Status(ValueImpl& object)> read) {
  const Frame& outer = *object.frame;
  const char* first = outer.begin + (object.start - outer.base);
  const std::size_t size = end - object.start + 1;
  const simdjson::padded_string text(first, size);
  od::parser parser;
  od::document doc;
  auto error = allocate(parser, size);
  if (!error) error = parser.iterate(text).get(doc);
  if (error) {
    return std::unexpected(error_at(error, object.start));
  }
  Frame frame{&doc, text.data(), size, object.start};
  ValueImpl root;
  root.source = ValueImpl::Source::Stream;
  root.depth = object.depth;
  root.start = object.start;
  root.frame = &frame;
  if (auto error = doc.get_value().get(root.od)) {
    return std::unexpected(error_at(error, object.start));
  }
  return read(root);
}

}  // namespace kelm::json::detail
