// The web module's entry point, the one symbol the loader looks up
// (web_module.cpp).
#include "platform/gtk/webkit_engine.hpp"

extern "C" [[gnu::visibility("default")]] salvek::platform::gtk::WebEngine* salvek_make_web_engine(
    salvek::platform::gtk::GtkApp* app) {
  return new salvek::platform::gtk::WebKitEngine(*app);
}
