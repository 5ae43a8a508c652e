// Serving the embedded assets to the web views: path lookup, decompression,
// content type, and the page policy that goes with every answer. No toolkit
// types here; the scheme handler wraps it.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.hpp"
#include "platform/context.hpp"
#include "platform/web/web_view.hpp"

namespace salvek::platform::gtk {

using AssetResponse = web::Served;

// The policy header: the directives in their order, "; " between them, the
// script hashes after the sources of "script-src".
std::string content_security_policy(const std::vector<CspDirective>& directives,
                                    std::span<const std::string_view> script_hashes);

std::string_view content_type_for(std::string_view path);

std::expected<std::string, std::string> decompress(const Asset& asset);

class AssetServer {
 public:
  AssetServer(const AssetTable& table, std::vector<std::string> page_routes,
              std::vector<PlainAsset> plain_assets = {});

  // `path` is the request's path ("/", "/tray", "/app.js"); the query and
  // fragment are not part of it.
  AssetResponse serve(std::string_view path) const;
  const Asset* find(std::string_view path) const;

 private:
  const AssetTable& table_;
  std::vector<std::string> page_routes_;
  std::vector<PlainAsset> plain_assets_;
};

}  // namespace salvek::platform::gtk
