/*
 * Checks the GTK asset server over the program's real context. It covers which paths give the
 * page, a script file or the core's bundled events data, each with its content type, and that
 * every other path is a 404 with "Not Found". It also checks that each embedded asset decompresses
 * to its recorded size. Last, it checks that the content security policy keeps its directive order
 * while the script hashes go into script-src.
 */
#include "platform/gtk/asset_server.hpp"

#include <gtest/gtest.h>

#include "kelm/events/builtin_package.hpp"
#include "src/start/config.hpp"
#include "src/start/web_assets.hpp"

namespace salvek::platform::gtk {
namespace {

TEST(AssetServer, ServesPagesFilesAndRoutesAndAnswers404Otherwise) {
  const auto context = make_context();
  const AssetServer server(*context.assets, context.page_routes, context.plain_assets);
  const auto index = server.serve("/index.html");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.content_type, "text/html; charset=utf-8");
  EXPECT_NE(index.body.find("<title>Salvek</title>"), std::string::npos);
  // "/" and "/tray" are page routes, and both answer with the body of index.html.
  EXPECT_EQ(server.serve("/").body, index.body);
  EXPECT_EQ(server.serve("/tray").body, index.body);

  const auto script = server.serve("/app.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.content_type, "text/javascript; charset=utf-8");

  const auto events = server.serve("/data/events.json");
  EXPECT_EQ(events.status, 200);
  EXPECT_EQ(events.content_type, "application/json");
  EXPECT_EQ(events.body, kelm::builtin_package_text()) << "the core's copy, served as it is";

  // Only exact paths match: a trailing slash, a near extension, a ".." segment, a path without the
  // leading slash and the bare data folder all miss.
  for (const char* missing :
       {"/nope", "/tray/", "/index.htm", "/../index.html", "index.html", "/data", "/data/"}) {
    const auto answer = server.serve(missing);
    EXPECT_EQ(answer.status, 404) << missing;
    EXPECT_EQ(answer.body, "Not Found");
  }
}

TEST(AssetServer, EveryEmbeddedFileDecompressesToItsSize) {
  ASSERT_FALSE(assets::web.assets.empty());
  for (const auto& asset : assets::web.assets) {
    const auto body = decompress(asset);
    ASSERT_TRUE(body) << asset.path;
    EXPECT_EQ(body->size(), asset.size);
  }
  // One byte more in the recorded size makes decompress fail, so the output length is checked
  // against `size` rather than assumed.
  Asset damaged = assets::web.assets.front();
  damaged.size += 1;
  EXPECT_FALSE(decompress(damaged));
}

TEST(AssetServer, PolicyKeepsTheDirectiveOrderAndAddsTheScriptHashes) {
  const std::string_view hashes[] = {"'sha256-AAAA'", "'sha256-BBBB'"};
  // The given hashes come after 'wasm-unsafe-eval' in the order given, and every other directive
  // stays as it is.
  EXPECT_EQ(content_security_policy(page_policy(), hashes),
            "default-src 'self' ipc:; "
            "script-src 'self' 'wasm-unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self' data:; "
            "connect-src 'self' ipc:");
  // Each of the page's script files has a hash; the page has no inline script.
  EXPECT_EQ(assets::web.script_hashes.size(), 2u);  // app.js, tray.js
  EXPECT_TRUE(assets::web.script_hashes.front().starts_with("'sha256-"));
}

}  // namespace
}  // namespace salvek::platform::gtk
