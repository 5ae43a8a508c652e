// The table of embedded files that a build step compiles into the binary:
// each file brotli-compressed under its path from the web root, plus the
// content-security hash sources of the scripts among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace salvek::platform {

struct Asset {
  std::string_view path;                 // "/index.html"
  std::span<const std::uint8_t> brotli;  // the file, compressed
  std::size_t size;                      // the file's size uncompressed
};

struct AssetTable {
  std::span<const Asset> assets;                    // sorted by path
  std::span<const std::string_view> script_hashes;  // "'sha256-…'" sources
};

// A file served as it is from bytes the program holds anyway, so that they
// are not compiled in a second time.
struct PlainAsset {
  std::string path;        // "/data/events.json"
  std::string_view bytes;  // live as long as the program
};

}  // namespace salvek::platform
