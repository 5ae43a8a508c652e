#include "platform/gtk/bridge/access.hpp"

#include <algorithm>

#include "platform/dev_server.hpp"
#include "platform/web/web_view.hpp"

namespace salvek::platform::gtk {

bool pattern_matches(std::string_view pattern, std::string_view text) {
  // Greedy match with one backtrack point: the last "*" seen.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

bool url_in_scope(const std::vector<std::string>& scope, std::string_view url) {
  return std::ranges::any_of(
      scope, [&](const std::string& pattern) { return pattern_matches(pattern, url); });
}

const AccessRule* find_access(const std::vector<AccessRule>& rules, std::string_view group,
                              std::string_view operation, std::string_view window) {
  for (const auto& rule : rules) {
    if (rule.group != group) continue;
    const bool op = std::ranges::any_of(
        rule.operations, [&](const std::string& o) { return o == "*" || o == operation; });
    const bool win = std::ranges::find(rule.windows, window) != rule.windows.end();
    if (op && win) return &rule;
  }
  return nullptr;
}

namespace {

bool is_page_of(std::string_view origin, std::string_view uri) {
  // The "/" after the origin keeps "salvek://localhost.example/" and
  // "http://localhost:5193@example.org/" out.
  return !origin.empty() && uri.starts_with(origin) && uri.size() > origin.size() &&
         uri[origin.size()] == '/';
}

}  // namespace

bool is_own_page(std::string_view uri) {
  return is_page_of(web::kOrigin, uri);
}

bool is_dev_server_page(std::string_view uri) {
  return is_page_of(kDevServerOrigin, uri);
}

bool admits_page(std::string_view window_page, std::string_view uri) {
  return is_own_page(uri) || (is_dev_server_page(window_page) && is_dev_server_page(uri));
}

std::string page_address(std::string_view url) {
  if (is_dev_server_page(url)) return std::string(url);
  std::string address(web::kOrigin);
  if (!url.starts_with('/')) address += '/';
  address += url;
  return address;
}

}  // namespace salvek::platform::gtk
