// Finding the inline scripts of an HTML page: the text of every <script>
// element without a src attribute, exactly as it stands between the tags,
// which is what a content-security hash covers.
#pragma once

#include <string_view>
#include <vector>

namespace salvek::tools {

std::vector<std::string_view> inline_scripts(std::string_view html);

}  // namespace salvek::tools
