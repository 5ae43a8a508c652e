#include "platform/gtk/shell_operations.hpp"

#include <gtk/gtk.h>

#include <string>

#include "kelm/json_writer.hpp"
#include "platform/gtk/envelope.hpp"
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

// A required text argument, or the rejection already sent.
std::optional<std::string> required_text(const CommandArgs& args, std::string_view command,
                                         std::string_view key, Responder& responder) {
  if (std::holds_alternative<std::vector<std::uint8_t>>(args)) {
    responder.reject("command " + std::string(command) + " expected a value for key " +
                     std::string(key) + " but the IPC call used a bytes payload");
    return std::nullopt;
  }
  auto value = string_member(args, key);
  if (!value)
    responder.reject("command " + std::string(command) + " missing required key " +
                     std::string(key));
  return value;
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
  const std::string command = "event." + std::string(operation);
  if (operation == "listen" || operation == "unlisten") {
    const auto event = required_text(args, command, "event", r);
    if (!event) return true;
    operation == "listen" ? from.listen(*event) : from.unlisten(*event);
    return r.resolve("null"), true;
  }
  if (operation == "emit" || operation == "emit_to") {
    std::optional<std::string> target;
    if (operation == "emit_to") {
      target = required_text(args, command, "target", r);
      if (!target) return true;
    }
    const auto event = required_text(args, command, "event", r);
    if (!event) return true;
    const std::string payload = raw_member(args, "payload").value_or("null");
    const Status sent = target ? app.emit_to(*target, *event, payload) : app.emit(*event, payload);
    if (!sent) return r.reject(sent.error()), true;
    return r.resolve("null"), true;
  }
  return false;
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
