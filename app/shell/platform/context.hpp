// What the program hands the shell to build the application from: the
// configuration, the embedded assets, the page policy and the access tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/assets.hpp"

namespace salvek::platform {

struct WindowConfig {
  std::string label;
  // A page of the embedded assets, relative to the root; in a development
  // build, also an address on the development server (dev_server.hpp).
  std::string url;
  std::string title;
  double width = 800;  // logical pixels
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool create = true;  // opened by the shell when the application starts
  bool visible = true;
  bool resizable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  // Whether the process ends when its last open window is closed while no
  // tray host shows a tray icon of the program.
  bool exit_when_last_window_closes = true;
};

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

// Whether the shell offers what an access row grants. A row of what it does
// not offer still allows the call, which is answered "{group.operation} is
// not supported by this shell".
enum class Offered : bool { no, yes };

// One row of the access tables: the operations of one shell or plug-in group
// that pages in the listed windows may call. "*" allows every operation of the
// group; `scope`, when not empty, lists the address patterns the group may
// reach ("*" matches any run of characters).
struct AccessRule {
  std::string group;
  std::vector<std::string> operations;
  std::vector<std::string> windows;
  std::vector<std::string> scope;
  Offered offered = Offered::yes;
};

struct Context {
  AppConfig config;
  const AssetTable* assets = nullptr;
  // Served besides the table, uncompressed; none of them is a script.
  std::vector<PlainAsset> plain_assets;
  // Paths that answer with "/index.html" besides "/" itself ("/tray").
  std::vector<std::string> page_routes;
  // The policy of every served page, in this order; the shell adds the
  // table's script hashes to "script-src".
  std::vector<CspDirective> csp;
  std::vector<AccessRule> access;
  // Windows whose pages may call the program's own commands.
  std::vector<std::string> command_windows;
};

}  // namespace salvek::platform
