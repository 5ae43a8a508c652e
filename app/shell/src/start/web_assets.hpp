// The embedded web assets (app/shell/web), generated at build time by
// tools/embed-assets.
#pragma once

#include "platform/assets.hpp"

namespace salvek::assets {

extern const platform::AssetTable web;

}  // namespace salvek::assets
