// Assembling the application: plug-ins, the command handler, the setup hook,
// then the build from a context.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/app.hpp"
#include "platform/command.hpp"
#include "platform/context.hpp"
#include "platform/plugins.hpp"
#include "platform/status.hpp"

namespace salvek::platform {

// Handles a page command of the program's own; false when the name is not
// one of them (the shell then answers "Command {} not found"). A handled call
// is answered through the invocation's responder, at once or later.
using CommandHandler = std::function<bool(const AppHandle&, Invocation&)>;

// Runs once on the main thread during the build; its error fails the build.
using SetupHook = std::function<Status(const AppHandle&)>;

class Builder {
 public:
  virtual ~Builder() = default;
  virtual void plugin(Plugin plugin) = 0;
  virtual void command_handler(CommandHandler handler) = 0;
  virtual void setup(SetupHook hook) = 0;
  // Builds in the one start order (AppBuilder in platform/app_builder.hpp):
  // the single-instance rule, the application, the setup hook, then the
  // configured windows marked `create`; the first failure is the result.
  virtual std::expected<AppHandle, std::string> build(Context context) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  virtual std::unique_ptr<Builder> builder() = 0;
};

}  // namespace salvek::platform
