/*
 * Checks inline_scripts on one page holding each case it must tell apart: external scripts,
 * upper-case tags, commented-out elements, a quoted '>' in an attribute, a look-alike tag name and
 * src on a new line.
 */
#include "html_scripts.hpp"

#include <gtest/gtest.h>

namespace salvek::tools {
namespace {

TEST(InlineScripts, TakesTheExactTextOfScriptsWithoutSrc) {
  const char* html = R"(<!doctype html><head>
<script src="/a.js"></script>
<SCRIPT type="module">import "/b.js";
</SCRIPT>
<!-- <script>commented()</script> -->
<script data-x='a>b'> one() </script>
<scripts>not a script</scripts>
<script
  src=/c.js defer></script>
<script>two()</script></head>)";
  const auto scripts = inline_scripts(html);
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "import \"/b.js\";\n");
  EXPECT_EQ(scripts[1], " one() ");
  EXPECT_EQ(scripts[2], "two()");
}

TEST(InlineScripts, UnclosedElementsAndPagesWithoutScripts) {
  EXPECT_TRUE(inline_scripts("<p>no scripts</p>").empty());
  // A script whose closing tag never comes yields nothing, not the rest of the page.
  EXPECT_TRUE(inline_scripts("<script>never closed").empty());
  EXPECT_TRUE(inline_scripts("<script").empty());
  EXPECT_TRUE(inline_scripts("<!-- <script>x()</script>").empty());
}

}  // namespace
}  // namespace salvek::tools
