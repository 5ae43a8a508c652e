/*
 * Collects the bodies of inline script elements from an HTML string, as views into that string.
 * Elements with a src attribute are skipped, as are script tags inside comments and tags whose
 * name only begins with "script". The scan moves forward only and matches tag names without regard
 * to case. Attribute values are skipped with quotes in mind, so a ">" inside a quoted value does
 * not end the tag. An unterminated comment, tag or script element stops the scan, and the scripts
 * found so far are returned.
 */
#include "html_scripts.hpp"

#include <cctype>

namespace salvek::tools {
namespace {

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Position of `needle` (lower case) in `text` from `from`, ignoring case.
std::size_t find_ci(std::string_view text, std::string_view needle, std::size_t from) {
  // Only the text side is lowered, so the needle must already be lower case: "<script" matches
  // "<SCRIPT".
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && lower(text[i + k]) == needle[k])
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// Reads the attributes of a start tag from `i` to its ">"; tells whether one
// is named src and where the tag ends (just past ">", or npos).
std::size_t read_attributes(std::string_view html, std::size_t i, bool& has_src) {
  has_src = false;
  while (i < html.size()) {
    // Slashes are skipped like spaces, so "/>" or a stray slash never becomes an attribute name.
    while (i < html.size() && (space(html[i]) || html[i] == '/'))
      ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') return i + 1;
    const std::size_t name_start = i;
    while (i < html.size() && !space(html[i]) && html[i] != '=' && html[i] != '>' &&
           html[i] != '/') {
      ++i;
    }
    std::string_view name = html.substr(name_start, i - name_start);
    // Only a whole name of "src" counts, in any case, so "data-src" does not.
    if (name.size() == 3 && lower(name[0]) == 's' && lower(name[1]) == 'r' &&
        lower(name[2]) == 'c') {
      has_src = true;
    }
    while (i < html.size() && space(html[i]))
      ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && space(html[i]))
        ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        while (i < html.size() && html[i] != quote)
          ++i;
        // Steps past the closing quote. A ">" inside the quotes was passed over with the rest of
        // the value.
        ++i;
      } else {
        while (i < html.size() && !space(html[i]) && html[i] != '>')
          ++i;
      }
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t comment = html.find("<!--", i);
    const std::size_t tag = find_ci(html, "<script", i);
    if (tag == std::string_view::npos) break;
    // When a comment opens before the next script tag, the scan resumes after its "-->", so a
    // "<script" inside a comment is ignored.
    if (comment != std::string_view::npos && comment < tag) {
      const std::size_t end = html.find("-->", comment + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    // 7 is the length of "<script".
    const std::size_t after_name = tag + 7;
    if (after_name < html.size() && !space(html[after_name]) && html[after_name] != '>' &&
        html[after_name] != '/') {
      i = after_name;  // "<scripts" or the like: not a script element
      continue;
    }
    bool has_src = false;
    const std::size_t content = read_attributes(html, after_name, has_src);
    if (content == std::string_view::npos) break;
    // The end tag is found without regard to case. Everything in between is taken as is, even a
    // "</script" inside a string.
    const std::size_t close = find_ci(html, "</script", content);
    if (close == std::string_view::npos) break;
    if (!has_src) scripts.push_back(html.substr(content, close - content));
    // 8 is the length of "</script". The rest of the end tag is passed over by the next searches.
    i = close + 8;
  }
  return scripts;
}

}  // namespace salvek::tools
