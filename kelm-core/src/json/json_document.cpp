// Reading a whole document: one JSON value with only white space around it,
// and the place of a failure as a line and a column.
//
// The fast way validates the whole text with simdjson's DOM and reads the
// records from it. The DOM knows no byte offsets, and a syntax error found
// up front could hide an earlier failure of the records; so whenever anything
// fails, the document is read again with the on-demand iterator, which stops
// at the first failure in document order and knows where it is. A text the
// DOM refuses for a number is read the streaming way alone: it may hold an
// integer beyond 64 bits, which only that way reads (as a double).

#include <simdjson.h>

#include <span>
#include <string>

#include "json/json_value.hpp"

namespace kelm::json {
namespace detail {
namespace {

namespace od = simdjson::ondemand;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Offset of the first byte that is not part of well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF), or the text's size.
std::size_t first_bad_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t tail = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      tail = 1, code = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      tail = 2, code = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      tail = 3, code = lead & 0x07u, least = 0x10000;
    } else {
      return i;
    }
    if (text.size() - i <= tail) return i;
    for (std::size_t k = 1; k <= tail; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += tail + 1;
  }
  return text.size();
}

// Offset of the first control character inside a string, or the text's size.
std::size_t first_raw_control(std::string_view text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
    } else if (c == '\\') {
      ++i;
    } else if (c == '"') {
      in_string = false;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return i;
    }
  }
  return text.size();
}

// simdjson's first stage rejects some texts before any value is read; find
// the place it means.
std::size_t first_stage_offset(std::string_view text, simdjson::error_code error) {
  switch (error) {
    case simdjson::UTF8_ERROR:
      return first_bad_utf8(text);
    case simdjson::UNESCAPED_CHARS:
      return first_raw_control(text);
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC:
      return 0;
    default:
      return text.size();
  }
}

DocumentError locate(std::string_view text, ReadError error) {
  const std::size_t offset = std::min(error.offset, text.size());
  DocumentError out{std::move(error.message), 1, 1};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++out.line;
      line_start = i + 1;
    }
  }
  for (std::size_t i = line_start; i < offset; ++i) {
    // Continuation bytes do not begin a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++out.column;
  }
  return out;
}

std::expected<void, DocumentError> read_streaming(std::string_view text,
                                                  FunctionRef<Status(Value&)> read) {
  const simdjson::padded_string padded(text.data(), text.size());
  od::parser parser;
  od::document doc;
  auto error = allocate(parser, text.size());
  if (!error) error = parser.iterate(padded).get(doc);
  if (error) {
    return std::unexpected(locate(text, syntax_error(error, first_stage_offset(text, error))));
  }
  Frame frame{&doc, padded.data(), text.size(), 0};
  std::size_t start = 0;
  while (start < text.size() && is_space(text[start]))
    ++start;

  od::json_type type;
  if (auto error = doc.type().get(type)) {
    return std::unexpected(locate(text, syntax_error(error, start)));
  }
  const bool scalar = type != od::json_type::object && type != od::json_type::array;
  ValueImpl root;
  root.frame = &frame;
  root.start = start;
  // A scalar root's token runs up to the next structural character, if any:
  // anything but white space after it is trailing content.
  std::string_view root_token;
  if (scalar) {
    root.source = ValueImpl::Source::StreamRoot;
    if (auto error = doc.raw_json_token().get(root_token)) {
      return std::unexpected(locate(text, syntax_error(error, start)));
    }
  } else {
    root.source = ValueImpl::Source::Stream;
    if (auto error = doc.get_value().get(root.od)) {
      return std::unexpected(locate(text, syntax_error(error, start)));
    }
  }
  Value value = Access::value(root);
  if (auto status = read(value); !status) return std::unexpected(locate(text, status.error()));

  if (scalar) {
    std::size_t after = start + root_token.size();
    while (after < text.size() && is_space(text[after]))
      ++after;
    if (after < text.size()) {
      return std::unexpected(locate(text, syntax_error(simdjson::TRAILING_CONTENT, after)));
    }
    return {};
  }
  const char* after = nullptr;
  if (doc.current_location().get(after) == simdjson::SUCCESS) {
    return std::unexpected(locate(
        text,
        syntax_error(simdjson::TRAILING_CONTENT, static_cast<std::size_t>(after - padded.data()))));
  }
  return {};
}

}  // namespace
}  // namespace detail

std::expected<void, DocumentError> read_document(std::string_view text,
                                                 std::span<const Reader> readers,
                                                 detail::Pass pass) {
  using namespace detail;
  if (readers.empty()) return {};
  std::optional<ReadError> fast_failure;
  std::size_t failed = 0;
  if (pass == Pass::ValidateFirst) {
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    const auto error = parser.parse(text.data(), text.size()).get(element);
    if (error == simdjson::NUMBER_ERROR) {
      // Perhaps an integer beyond 64 bits, which the DOM refuses and the
      // streaming reading holds as a double: the streaming reading decides.
    } else if (error) {
      fast_failure = syntax_error(error, 0);
    } else {
      for (; failed < readers.size(); ++failed) {
        ValueImpl root;
        root.dom = element;
        Value value = Access::value(root);
        auto status = readers[failed](value);
        if (!status) {
          fast_failure = std::move(status.error());
          break;
        }
      }
      if (!fast_failure) return {};
    }
  }
  if (fast_failure) {
    // Only the reader that failed is run again: those before it succeeded.
    auto result = read_streaming(text, readers[failed]);
    // Both readings agree on every text; should they ever not, the failure
    // stands (without a place).
    if (result) return std::unexpected(locate(text, std::move(*fast_failure)));
    return result;
  }
  for (const auto& read : readers) {
    if (auto result = read_streaming(text, read); !result) return result;
  }
  return {};
}

std::string DocumentError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace kelm::json
