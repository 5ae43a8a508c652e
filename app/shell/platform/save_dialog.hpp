// The save-file dialog of the dialogs plug-in. The shell offers it to the
// program as managed state of this type when the program registers the
// plug-in; pages never reach it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace salvek::platform {

// A named choice of file types; each extension without its dot ("ics").
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  bool operator==(const FileFilter&) const = default;
};

// What the dialog proposes: a file name and the filters, in order. Nothing
// else is set: no title, no starting folder, no parent window.
struct SaveDialogOptions {
  std::string proposed_name;
  std::vector<FileFilter> filters;
  bool operator==(const SaveDialogOptions&) const = default;
};

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;

  // Shows a save dialog and waits until the user closes it: the chosen path,
  // none when the user cancelled, or an error (the dialog could not be shown,
  // or the chosen location is not a local path: the conversion's text).
  // Worker threads only: it waits for the main thread, where the dialog
  // runs, and several may be open and waiting at once.
  virtual std::expected<std::optional<std::filesystem::path>, std::string> choose(
      const SaveDialogOptions& options) = 0;
};

}  // namespace salvek::platform
