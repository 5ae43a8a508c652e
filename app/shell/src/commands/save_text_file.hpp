// Saving text the page exported (a year as an iCalendar file) where the user
// chooses, through the dialogs plug-in's save dialog.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/app.hpp"
#include "platform/save_dialog.hpp"

namespace salvek {

// The dialog for `file_name`: the whole name proposed, and one filter named
// after its extension (the text after the last "."), none when the name has
// no "." or ends with one.
platform::SaveDialogOptions save_dialog_options(std::string_view file_name);

// Shows the save dialog and waits for it: true once `contents` (its bytes
// unchanged) was written plainly to the chosen path, false when the user
// cancelled, or the dialog's or the write's error text. Worker threads only
// (the dialog runs on the main thread). The dialog must be managed state.
std::expected<bool, std::string> save_text_file(platform::App& app, std::string_view file_name,
                                                std::string_view contents);

}  // namespace salvek
