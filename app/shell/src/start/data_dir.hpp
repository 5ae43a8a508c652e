// The per-user data folder: the XDG data base folder joined with the
// application identifier. Neither created nor checked here.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/app.hpp"

namespace salvek {

// $XDG_DATA_HOME when set and absolute, else $HOME (or the account's home
// folder) joined with ".local/share"; none without a home folder.
std::optional<std::filesystem::path> data_base_dir();

std::optional<std::filesystem::path> app_data_dir(const platform::App& app);

}  // namespace salvek
