// The plug-ins of the shell and the settings the program gives each. The
// builder initialises them in registration order while it builds the
// application; a plug-in offers its native side to the program as managed
// state of its own type and its page side as operations of its access group.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace salvek::platform {

class App;
using AppHandle = std::shared_ptr<App>;

// The single-instance rule: one running program per user session. Its pieces:
// - the order: the claim, the second start's hand-over and exit, the first
//   start's serving, in AppBuilder::build (platform/app_builder.hpp);
// - the service on the session bus: platform/gtk/single_instance.hpp (the fake
//   shell is always the first start; FakeApp::start_again plays a later one);
// - what the program does with a later start: `on_second_instance` in
//   src/windows/main_window.hpp.

// What the claim found: this start serves later ones (`first`), another
// start already does (`second`), or there is no session bus and the program
// runs without the rule (`alone`).
enum class InstanceRole { first, second, alone };

// Runs in the first instance, on the main thread, with a second start's
// arguments (program name first) and working folder.
using SecondInstanceCallback =
    std::function<void(const AppHandle&, std::vector<std::string> args, std::string cwd)>;

struct SingleInstancePlugin {
  SecondInstanceCallback on_second_instance;
};
struct NotificationPlugin {};
struct ProcessPlugin {};
struct OpenerPlugin {};
struct DialogPlugin {};
struct HttpPlugin {};
struct AutostartPlugin {
  std::vector<std::string> args;  // given to the program when started at login
};
struct UpdaterPlugin {
  std::vector<std::string> endpoints;  // update manifest addresses
  std::string pubkey;                  // Base64 of a minisign public key file
};

using Plugin = std::variant<SingleInstancePlugin, NotificationPlugin, ProcessPlugin, OpenerPlugin,
                            DialogPlugin, HttpPlugin, AutostartPlugin, UpdaterPlugin>;

}  // namespace salvek::platform
