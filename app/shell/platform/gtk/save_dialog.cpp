/*
 * Shows a save chooser on the main thread while `choose` blocks on a runtime worker, then turns
 * the chosen URI into a local path. `choose` hands `show` to wait_on_main_thread. `show` builds a
 * GtkFileChooserNative from the options and then either passes a read-back of it to the test
 * presenter or connects on_response and shows it. In both cases the Reply is called with a URI or
 * none, and the chooser's reference is dropped afterwards: by on_response's unref, or by the
 * shared_ptr once the presenter's answer is released.
 */
#include "platform/gtk/save_dialog.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "platform/gtk/glib_ptr.hpp"

namespace salvek::platform::gtk {
namespace {

using Reply = MainThreadReply<std::optional<std::string>>;

// The chooser's answer: the chosen location's URI, or none when cancelled.
std::optional<std::string> chosen_uri(GtkFileChooser* chooser, int response) {
  // A closed or cancelled dialog gives a response other than ACCEPT, so it yields none, as a
  // missing URI does.
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  GCharPtr uri(gtk_file_chooser_get_uri(chooser));
  if (!uri) return std::nullopt;
  return std::string(uri.get());
}

// Reads the proposal from GTK rather than from the options, so a test presenter sees what the
// chooser actually holds.
GtkSaveDialog::Shown read_back(GtkFileChooserNative* native) {
  GtkSaveDialog::Shown shown;
  auto* dialog = GTK_NATIVE_DIALOG(native);
  if (const char* title = gtk_native_dialog_get_title(dialog)) shown.title = title;
  shown.has_parent = gtk_native_dialog_get_transient_for(dialog) != nullptr;
  auto* chooser = GTK_FILE_CHOOSER(native);
  if (GCharPtr name(gtk_file_chooser_get_current_name(chooser)); name) {
    shown.current_name = name.get();
  }
  // Only the list cells are freed below; the filters stay owned by the chooser.
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* item = filters; item; item = item->next) {
    // (name, [(kind, pattern or MIME type)])
    GVariantPtr described(
        g_variant_ref_sink(gtk_file_filter_to_gvariant(GTK_FILE_FILTER(item->data))));
    const char* name = nullptr;
    GVariantIter* rules = nullptr;
    // "&s" borrows the name from `described`, so it is copied into the filter before `described`
    // goes; `rules` is allocated here and freed after the loop.
    g_variant_get(described.get(), "(&sa(us))", &name, &rules);
    FileFilter filter{name ? name : "", {}};
    guint32 kind = 0;
    const char* pattern = nullptr;
    // The rule's kind is dropped and its text kept, so a filter made by `show` reads back as
    // patterns such as "*.ics".
    while (g_variant_iter_loop(rules, "(u&s)", &kind, &pattern))
      filter.extensions.emplace_back(pattern);
    g_variant_iter_free(rules);
    shown.filters.push_back(std::move(filter));
  }
  g_slist_free(filters);
  return shown;
}

// The reply runs before the unref, because the unref disconnects this handler and its destroy
// notify deletes the Reply.
void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  (*static_cast<Reply*>(data))(chosen_uri(GTK_FILE_CHOOSER(dialog), response));
  // The chooser's last reference; its handlers, this one's reply among them,
  // go with it.
  g_object_unref(dialog);
}

}  // namespace

std::expected<std::optional<std::filesystem::path>, std::string> GtkSaveDialog::choose(
    const SaveDialogOptions& options) {
  // `options` outlives the wait, which ends only once the dialog answered.
  const auto uri = wait_on_main_thread<std::optional<std::string>>(
      app_, [this, &options](Reply reply) { show(options, std::move(reply)); });
  // The wait itself failed; no dialog answer exists.
  if (!uri) return std::unexpected(uri.error());
  // A cancelled dialog is a success holding no path.
  if (!*uri) return std::nullopt;
  GError* raw = nullptr;
  // A URI with no local file behind it fails here and becomes an error, not a cancel.
  GCharPtr path(g_filename_from_uri((*uri)->c_str(), nullptr, &raw));
  GErrorPtr error(raw);
  if (!path) return std::unexpected(std::string(error ? error->message : "not a local path"));
  return std::filesystem::path(path.get());
}

void GtkSaveDialog::show(const SaveDialogOptions& options, Reply reply) {
  // No title, no parent, no starting folder: the desktop's defaults.
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_current_name(chooser, options.proposed_name.c_str());
  for (const auto& filter : options.filters) {
    GtkFileFilter* made = gtk_file_filter_new();
    gtk_file_filter_set_name(made, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(made, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(chooser, made);  // takes the floating reference
  }

  if (presenter_) {
    // `owned` rides in the answer, so the chooser lives as long as the presenter keeps the answer;
    // the Reply is shared so that the lambda stays copyable.
    auto owned = std::shared_ptr<GtkFileChooserNative>(native, g_object_unref);
    auto shared = std::make_shared<Reply>(std::move(reply));
    presenter_(read_back(native),
               [owned, shared](std::optional<std::string> uri) { (*shared)(std::move(uri)); });
    return;
  }
  // The heap Reply is deleted by the destroy notify when the handler is disconnected, which
  // happens once on_response drops the last reference.
  g_signal_connect_data(
      native, "response", G_CALLBACK(on_response), new Reply(std::move(reply)),
      [](gpointer data, GClosure*) { delete static_cast<Reply*>(data); }, GConnectFlags{});
  // Returns at once; the answer comes later through on_response.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace salvek::platform::gtk
