// The dialogs plug-in's save dialog over GtkFileChooserNative: the desktop
// portal's dialog where there is one, GTK's own elsewhere.
//
// Threads: `choose` runs on a runtime worker and waits, through
// wait_on_main_thread, for the dialog it hands to the main thread. The dialog
// is shown without a loop of its own and answers from its response, so
// several can be open at once, each closing in its own time, and the main
// loop goes on meanwhile. Every waiting save holds one runtime worker; the
// runtime's pool has no thread limit, so they never starve other tasks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/save_dialog.hpp"

namespace salvek::platform::gtk {

class GtkSaveDialog final : public SaveDialog {
 public:
  // What a chooser proposes, read back from the chooser itself; each filter
  // with its patterns ("*.ics").
  struct Shown {
    std::optional<std::string> title;
    bool has_parent = false;
    std::string current_name;
    std::vector<FileFilter> filters;
  };
  // The location chosen, as a URI; none for a cancelled dialog. Main thread.
  using Answer = std::function<void(std::optional<std::string> uri)>;
  using Presenter = std::function<void(const Shown& shown, Answer answer)>;

  // `app` outlives the dialog: the dialog is part of its managed state.
  explicit GtkSaveDialog(App& app) : app_(app) {}

  std::expected<std::optional<std::filesystem::path>, std::string> choose(
      const SaveDialogOptions& options) override;

  // For tests, on the main thread: each later chooser goes to `presenter`
  // instead of the screen.
  void present_with(Presenter presenter) { presenter_ = std::move(presenter); }

 private:
  void show(const SaveDialogOptions& options, MainThreadReply<std::optional<std::string>> reply);

  App& app_;
  Presenter presenter_;  // main thread only
};

}  // namespace salvek::platform::gtk
