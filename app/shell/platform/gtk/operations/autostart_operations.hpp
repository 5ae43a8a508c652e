// Launch at login: the program's XDG autostart entry, a desktop entry named
// after the application in the user's autostart folder. Nothing else in that
// folder is read, written or removed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/context.hpp"
#include "platform/status.hpp"

namespace salvek::platform::gtk {

// $XDG_CONFIG_HOME/autostart when XDG_CONFIG_HOME is an absolute path, else
// ".config/autostart" under the home folder ($HOME, else the account's); none
// without either. Read afresh on each call.
std::optional<std::filesystem::path> autostart_folder();

// "{identifier}.desktop" in `folder`.
std::filesystem::path autostart_file(const std::filesystem::path& folder,
                                     const std::string& identifier);

// A command as a desktop entry's Exec value: each argument quoted where the
// format needs it, every "%" doubled.
std::string exec_line(const std::vector<std::string>& command);

// The entry that starts `command` at login, with the application's name and
// icon.
std::string autostart_entry(const AppConfig& config, const std::vector<std::string>& command);

// Writes the entry atomically (a temporary file of its own beside it, flushed,
// renamed over it), making the folder when there is none.
Status write_autostart(const std::filesystem::path& file, const std::string& entry);
// Removes the entry; no entry is not an error.
Status remove_autostart(const std::filesystem::path& file);
// True when the entry exists and the desktop would start it (not marked
// hidden or disabled).
bool autostart_enabled(const std::filesystem::path& file);

}  // namespace salvek::platform::gtk
