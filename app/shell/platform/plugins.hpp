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

// Runs in the first instance with a second start's arguments (program name
// first) and working folder.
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
