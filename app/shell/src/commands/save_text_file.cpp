/*
 * Asks the user for a path through the managed save dialog, proposing the page's file name, then
 * writes the text there plainly. It reports cancellation as false and dialog or write failures as
 * error text.
 */
#include "src/commands/save_text_file.hpp"

#include "src/common/write_atomic.hpp"

namespace salvek {

// Examples: "year.ics" proposes "year.ics" with one filter "ics". "notes." and "README" get no
// filter. ".ics" still yields "ics", since the dot is at 0 and text follows it.
platform::SaveDialogOptions save_dialog_options(std::string_view file_name) {
  platform::SaveDialogOptions options;
  options.proposed_name = std::string(file_name);
  const auto dot = file_name.rfind('.');
  if (dot != std::string_view::npos && dot + 1 < file_name.size()) {
    const std::string extension(file_name.substr(dot + 1));
    options.filters.push_back({extension, {extension}});
  }
  return options;
}

std::expected<bool, std::string> save_text_file(platform::App& app, std::string_view file_name,
                                                std::string_view contents) {
  const auto chosen =
      platform::state<platform::SaveDialog>(app).choose(save_dialog_options(file_name));
  if (!chosen) return std::unexpected(chosen.error());
  // The dialog succeeded but returned no path, which means the user cancelled.
  if (!*chosen) return false;
  if (auto written = write_file(**chosen, contents); !written) {
    return std::unexpected(written.error());
  }
  return true;
}

}  // namespace salvek
