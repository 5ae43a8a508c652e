#include "src/start/config.hpp"

#include <string>

#include "kelm/events/builtin_package.hpp"
#include "platform/dev_server.hpp"
#include "src/start/web_assets.hpp"

namespace salvek {

const std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOEM4QUM5M0ZFREQxMTA4MApSV1NBRU5IdFA4bUtqQlJI"
    "NnE0Yk95V1VpRkFueDkrMFdTQW1relJvS3pOYmFBR0dPMCs5RWtzYwo=";

namespace {

// The product web site: the only origin the page's HTTP fetch may reach.
constexpr std::string_view kSiteOrigin = "https://salvek.org";

}  // namespace

platform::AppConfig app_config() {
  platform::WindowConfig main;
  main.label = std::string(kMainWindowLabel);
  // A development build shows the development server's pages instead.
  main.url = platform::kDevServerOrigin.empty() ? std::string("index.html")
                                                : std::string(platform::kDevServerOrigin) + "/";
  main.title = std::string(kProductName);
  main.width = 1100;
  main.height = 720;
  main.min_width = 380;
  main.min_height = 520;
  main.create = false;  // setup or a later request opens it

  platform::AppConfig config;
  config.product_name = std::string(kProductName);
  config.version = std::string(kAppVersion);
  config.identifier = std::string(kAppIdentifier);
  config.windows = {main};
  // Unless a tray host shows the icon, nothing is left to reach once the
  // last window is closed.
  config.exit_when_last_window_closes = true;
  return config;
}

platform::WindowConfig popover_window_config() {
  platform::WindowConfig popover;
  popover.label = std::string(kPopoverWindowLabel);
  popover.url = std::string(kPopoverWindowLabel);
  popover.title = std::string(kProductName);
  popover.width = kPopoverWidth;
  popover.height = kPopoverHeight;
  popover.create = false;
  popover.visible = false;
  popover.resizable = false;
  popover.decorations = false;
  popover.always_on_top = true;
  popover.skip_taskbar = true;
  return popover;
}

std::vector<platform::CspDirective> page_policy() {
  // The shell's command channel is a script message handler, not a loopback
  // HTTP origin, so no channel origin follows "ipc:".
  return {
      {"default-src", {"'self'", "ipc:"}},
      {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:"}},
      {"font-src", {"'self'", "data:"}},
      {"connect-src", {"'self'", "ipc:"}},
  };
}

std::vector<platform::AccessRule> access_rules() {
  using platform::Offered;
  const std::vector<std::string> both = {"main", "tray"};
  const std::vector<std::string> main_only = {"main"};
  // The rows marked Offered::no grant what this shell does not offer; such a
  // call is answered "… is not supported by this shell".
  return {
      {"app",
       {"name", "version", "identifier", "shell_version", "supports_multiple_windows"},
       both,
       {}},
      {"app", {"bundle_type", "listen", "unlisten"}, both, {}, Offered::no},
      {"event", {"emit", "emit_to", "listen", "unlisten"}, both, {}},
      {"image", {"from_bytes", "from_path", "from_rgba", "rgba", "size"}, both, {}, Offered::no},
      {"menu", {"*"}, both, {}, Offered::no},
      {"path",
       {"basename", "dirname", "extname", "join", "normalize", "resolve", "resolve_directory"},
       both,
       {},
       Offered::no},
      {"resources", {"close"}, both, {}, Offered::no},
      {"tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
       both,
       {},
       Offered::no},
      {"webview", {"list", "position", "size", "toggle_devtools"}, both, {}, Offered::no},
      {"window",
       {"position",
        "inner_position",
        "size",
        "inner_size",
        "current_monitor",
        "primary_monitor",
        "monitor_from_point",
        "available_monitors",
        "cursor_position",
        "scale_factor",
        "is_visible",
        "is_focused",
        "is_maximized",
        "is_minimized",
        "is_fullscreen",
        "is_resizable",
        "is_decorated",
        "is_always_on_top",
        "theme",
        "title",
        "toggle_maximize"},
       both,
       {}},
      {"http", {"fetch"}, both, {std::string(kSiteOrigin) + "/*"}},
      {"http", {"fetch_read_body", "fetch_cancel"}, both, {}, Offered::no},
      {"autostart", {"enable", "disable", "is_enabled"}, main_only, {}},
      {"notification", {"show", "is_permission_granted", "request_permission"}, main_only, {}},
      {"notification", {"*"}, main_only, {}, Offered::no},
      {"opener", {"open_url"}, main_only, {"mailto:*", "tel:*", "http://*", "https://*"}},
      {"opener", {"reveal_item"}, main_only, {}, Offered::no},
      {"process", {"restart"}, main_only, {}},
      {"updater", {"check", "download_and_install"}, main_only, {}},
      {"updater", {"download", "install"}, main_only, {}, Offered::no},
  };
}

platform::Context make_context() {
  platform::Context context;
  context.config = app_config();
  context.assets = &assets::web;
  // The pages read the built-in package from the core's copy.
  context.plain_assets = {{"/data/events.json", kelm::builtin_package_text()}};
  context.page_routes = {"/" + std::string(kPopoverWindowLabel)};
  context.csp = page_policy();
  context.access = access_rules();
  context.command_windows = {std::string(kMainWindowLabel), std::string(kPopoverWindowLabel)};
  return context;
}

}  // namespace salvek
