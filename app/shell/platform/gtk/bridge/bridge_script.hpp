// The page side of the bridge (bridge.js), embedded by the asset generator.
#pragma once

#include "platform/assets.hpp"

namespace salvek::platform::gtk {

extern const AssetTable bridge_assets;

}  // namespace salvek::platform::gtk
