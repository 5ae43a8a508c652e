#include "platform/gtk/shell_operations.hpp"

#include <gtk/gtk.h>

#include <string>

#include "kelm/json_writer.hpp"
#include "platform/command_args.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/web_window.hpp"

namespace salvek::platform::gtk {
namespace {

std::string json_string(std::string_view text) {
  std::string out;
  kelm::json::append_string(out, text);
  return out;
}

std::string json_bool(bool value) {
  return value ? "true" : "false";
}

std::string_view title_of(GtkWindow* window) {
  const char* title = gtk_window_get_title(window);
  return title ? title : "";
}

bool application(GtkApp& app, std::string_view operation, Responder& r) {
  const AppConfig& config = app.config();
  if (operation == "name") return r.resolve(json_string(config.product_name)), true;
  if (operation == "version") return r.resolve(json_string(config.version)), true;
  if (operation == "identifier") return r.resolve(json_string(config.identifier)), true;
  return false;
}

bool events(GtkApp& app, WebWindow& from, std::string_view operation, const CommandArgs& args,
            Responder& r) {
  const bool listen = operation == "listen";
  const bool emit_to = operation == "emit_to";
  if (!listen && operation != "unlisten" && !emit_to && operation != "emit") return false;

  ArgReader read("event." + std::string(operation), args);
  std::string target;
  std::string event;
  std::optional<kelm::json::RawJson> payload;
  if (emit_to) read.required("target", target);
  read.required("event", event);
  if (!listen && operation != "unlisten") read.optional("payload", payload);
  if (read.error()) return r.reject(*read.error()), true;

  if (listen) {
    from.listen(event);
  } else if (operation == "unlisten") {
    from.unlisten(event);
  } else {
    const std::string json = payload ? payload->text : "null";
    const Status sent = emit_to ? app.emit_to(target, event, json) : app.emit(event, json);
    if (!sent) return r.reject(sent.error()), true;
  }
  return r.resolve("null"), true;
}

bool window(WebWindow& from, std::string_view operation, Responder& r) {
  GtkWindow* w = from.gtk_window();
  if (!w) return r.reject(kWindowClosed), true;
  if (operation == "title") return r.resolve(json_string(title_of(w))), true;
  if (operation == "scale_factor") {
    return r.resolve(std::to_string(gtk_widget_get_scale_factor(GTK_WIDGET(w)))), true;
  }
  if (operation == "is_visible") {
    return r.resolve(json_bool(gtk_widget_get_visible(GTK_WIDGET(w)))), true;
  }
  if (operation == "is_maximized") return r.resolve(json_bool(gtk_window_is_maximized(w))), true;
  if (operation == "toggle_maximize") {
    gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
    return r.resolve("null"), true;
  }
  return false;
}

}  // namespace

bool run_shell_operation(GtkApp& app, WebWindow& from, std::string_view group,
                         std::string_view operation, const CommandArgs& args,
                         Responder& responder) {
  if (group == "app") return application(app, operation, responder);
  if (group == "event") return events(app, from, operation, args, responder);
  if (group == "window") return window(from, operation, responder);
  return false;
}

}  // namespace salvek::platform::gtk
