// An image handed to the window shell (the tray icon): straight, not
// premultiplied, RGBA bytes, row after row from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace salvek::platform {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4: R, G, B, A

  bool operator==(const RgbaImage&) const = default;
};

}  // namespace salvek::platform
