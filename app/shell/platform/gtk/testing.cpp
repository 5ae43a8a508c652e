/*
 * Test helpers that drive the GTK main loop from the test's own thread and reach into a GtkApp.
 * pump_until iterates the default main context until a condition holds or a deadline passes, and
 * run_script waits on it for a script's result. Windows are looked up by label; a missing one
 * gives an error, an empty URI or false.
 */
#include "platform/gtk/testing.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/gtk/gtk_app.hpp"

namespace salvek::platform::gtk::testing {
namespace {

web::WebView* view_of(App& app, std::string_view label) {
  auto window = static_cast<GtkApp&>(app).find_web_window(label);
  return window ? window->view() : nullptr;
}

}  // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // Takes one pending event without blocking; when none was pending it sleeps 1 ms rather than
    // spinning. The condition is checked before the deadline, so a zero timeout still succeeds
    // when the condition already holds.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

std::expected<std::string, std::string> run_script(App& app, std::string_view label,
                                                   std::string_view body,
                                                   std::chrono::milliseconds timeout) {
  web::WebView* view = view_of(app, label);
  if (!view) return std::unexpected(std::string("no window ") + std::string(label));
  using Result = std::optional<std::expected<std::string, std::string>>;
  // Shared so the callback still has a live target if the script answers after a timeout has
  // returned.
  auto result = std::make_shared<Result>();
  view->call_function(std::string(body), [result](std::expected<std::string, std::string> value) {
    *result = std::move(value);
  });
  if (!pump_until([&] { return result->has_value(); }, timeout)) {
    return std::unexpected(std::string("the script did not finish in time"));
  }
  // Either the script's value or the error the view reported.
  return **result;
}

std::string page_uri(App& app, std::string_view label) {
  web::WebView* view = view_of(app, label);
  return view ? view->uri() : "";
}

bool page_loaded(App& app, std::string_view label) {
  web::WebView* view = view_of(app, label);
  // A view that is not loading but has an empty URI has loaded nothing yet, so it counts as not
  // loaded.
  return view && !view->is_loading() && !view->uri().empty();
}
void answer_save_dialogs(App& app, GtkSaveDialog::Presenter presenter) {
  // The app's SaveDialog state must be a GtkSaveDialog for this cast to hold.
  static_cast<GtkSaveDialog&>(state<SaveDialog>(app)).present_with(std::move(presenter));
}

bool restart_requested(App& app) {
  return static_cast<GtkApp&>(app).restart_requested();
}

void cancel_next_dialog(const char* type_name) {
  // Polls every 20 ms until a visible dialog of exactly that type name exists, cancels every such
  // dialog, then removes itself; `type_name` is kept as a pointer, so it must outlive the timer.
  g_timeout_add(
      20,
      [](gpointer type) -> gboolean {
        GList* windows = gtk_window_list_toplevels();
        bool cancelled = false;
        for (GList* item = windows; item; item = item->next) {
          auto* window = GTK_WIDGET(item->data);
          if (GTK_IS_DIALOG(window) && gtk_widget_get_visible(window) &&
              std::string_view(G_OBJECT_TYPE_NAME(window)) == static_cast<const char*>(type)) {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            cancelled = true;
          }
        }
        g_list_free(windows);
        return cancelled ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      const_cast<char*>(type_name));
}

}  // namespace salvek::platform::gtk::testing
