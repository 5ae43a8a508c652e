#include "platform/gtk/asset_server.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace salvek::platform::gtk {

std::string content_security_policy(const std::vector<CspDirective>& directives,
                                    std::span<const std::string_view> script_hashes) {
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const auto& source : directive.sources)
      policy += ' ' + source;
    if (directive.name == "script-src") {
      for (const auto hash : script_hashes)
        (policy += ' ') += hash;
    }
  }
  return policy;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

std::expected<std::string, std::string> decompress(const Asset& asset) {
  std::string out(asset.size, '\0');
  std::size_t decoded = out.size();
  const auto result = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
    return std::unexpected("embedded asset " + std::string(asset.path) + " is damaged");
  }
  return out;
}

AssetServer::AssetServer(const AssetTable& table, std::vector<std::string> page_routes,
                         std::vector<PlainAsset> plain_assets)
    : table_(table), page_routes_(std::move(page_routes)), plain_assets_(std::move(plain_assets)) {}

const Asset* AssetServer::find(std::string_view path) const {
  const auto it = std::lower_bound(table_.assets.begin(), table_.assets.end(), path,
                                   [](const Asset& a, std::string_view p) { return a.path < p; });
  if (it == table_.assets.end() || it->path != path) return nullptr;
  return &*it;
}

AssetResponse AssetServer::serve(std::string_view path) const {
  const bool is_page = path == "/" || std::ranges::find(page_routes_, path) != page_routes_.end();
  const std::string_view file = is_page ? std::string_view("/index.html") : path;
  const auto plain = std::ranges::find(plain_assets_, file, &PlainAsset::path);
  if (plain != plain_assets_.end()) {
    return {200, std::string(content_type_for(file)), std::string(plain->bytes)};
  }
  if (const Asset* asset = find(file)) {
    if (auto body = decompress(*asset)) {
      return {200, std::string(content_type_for(file)), std::move(*body)};
    }
  }
  return {404, "text/plain; charset=utf-8", "Not Found"};
}

}  // namespace salvek::platform::gtk
