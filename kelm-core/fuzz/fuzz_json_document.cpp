// The streaming reader's check of skipped values accepts exactly the texts
// that simdjson's DOM parser accepts, so that a value a record skips is held
// to the same rules as the whole document. One known difference: the DOM
// refuses an integer beyond 64 bits, which the reading layer holds as a
// double; so the DOM judges the text with each such integer that a double
// can hold written as 0, and must then agree exactly.
#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelm/json/json_reader.hpp"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a value may start at `at`: at the text's start, or after white
// space or a structural character.
bool value_may_start(std::string_view text, std::size_t at) {
  return at == 0 || std::string_view(" \t\n\r[{,:").find(text[at - 1]) != std::string_view::npos;
}

// The text with every integer of 19 digits or more (so every one beyond 64
// bits) that a double can hold written as 0. Strings are left alone.
std::string with_big_integers_as_zero(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (in_string || c == '"') {
      out += c;
      ++i;
      if (in_string && c == '\\' && i < text.size()) {
        out += text[i++];
      } else if (c == '"') {
        in_string = !in_string;
      }
      continue;
    }
    const bool integer_part =
        c >= '1' && c <= '9' &&
        (value_may_start(text, i) || (text[i - 1] == '-' && value_may_start(text, i - 1)));
    if (!integer_part) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_digit(text[end]))
      ++end;
    const bool fraction_or_exponent =
        end < text.size() && (text[end] == '.' || text[end] == 'e' || text[end] == 'E');
    const std::size_t first = i > 0 && text[i - 1] == '-' ? i - 1 : i;
    double value = 0;
    if (end - i >= 19 && !fraction_or_exponent &&
        std::from_chars(text.data() + first, text.data() + end, value).ec == std::errc{}) {
      out += '0';
    } else {
      out.append(text.substr(i, end - i));
    }
    i = end;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string judged = with_big_integers_as_zero(text);
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  const bool valid = parser.parse(judged.data(), judged.size()).get(root) == simdjson::SUCCESS;
  const auto read = kelm::json::read_document<int>(
      text, [](kelm::json::Value& value, int&) { return value.skip(); },
      kelm::json::detail::Pass::StreamingOnly);
  if (read.has_value() != valid) std::abort();
  return 0;
}
