#include "platform/gtk/testing.hpp"

#include <memory>

#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk::testing {
namespace {

WebKitWebView* view_of(App& app, std::string_view label) {
  auto window = static_cast<GtkApp&>(app).find_page_window(label);
  return window ? static_cast<WebWindow&>(*window).view() : nullptr;
}

struct ScriptResult {
  bool done = false;
  std::expected<std::string, std::string> value = std::unexpected(std::string("no result"));
};

}  // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

std::expected<std::string, std::string> run_script(App& app, std::string_view label,
                                                   std::string_view body,
                                                   std::chrono::milliseconds timeout) {
  WebKitWebView* view = view_of(app, label);
  if (!view) return std::unexpected(std::string("no window ") + std::string(label));
  auto result = std::make_shared<ScriptResult>();
  auto* keep = new std::shared_ptr<ScriptResult>(result);
  const std::string text(body);
  webkit_web_view_call_async_javascript_function(
      view, text.c_str(), static_cast<gssize>(text.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::shared_ptr<ScriptResult>> out(
            static_cast<std::shared_ptr<ScriptResult>*>(data));
        GError* raw = nullptr;
        GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), res, &raw));
        GErrorPtr error(raw);
        if (error) {
          (*out)->value = std::unexpected(std::string(error->message));
        } else if (!value || jsc_value_is_undefined(value.get())) {
          (*out)->value = std::string("null");
        } else {
          GCharPtr json(jsc_value_to_json(value.get(), 0));
          (*out)->value = std::string(json ? json.get() : "null");
        }
        (*out)->done = true;
      },
      keep);
  if (!pump_until([&] { return result->done; }, timeout)) {
    return std::unexpected(std::string("the script did not finish in time"));
  }
  return result->value;
}

std::string page_uri(App& app, std::string_view label) {
  WebKitWebView* view = view_of(app, label);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? uri : "";
}

bool page_loaded(App& app, std::string_view label) {
  WebKitWebView* view = view_of(app, label);
  return view && !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view);
}

void answer_save_dialogs(App& app, GtkSaveDialog::Presenter presenter) {
  static_cast<GtkSaveDialog&>(state<SaveDialog>(app)).present_with(std::move(presenter));
}

bool restart_requested(App& app) {
  return static_cast<GtkApp&>(app).restart_requested();
}

void cancel_next_dialog(const char* type_name) {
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
