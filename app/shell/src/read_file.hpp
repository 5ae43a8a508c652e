// Reading a whole state file: its bytes, or none when it cannot be read
// (missing, a folder, no permission, an error while reading).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace salvek {

std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace salvek
