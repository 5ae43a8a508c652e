/*
 * Assembles the shell. start registers the plug-ins, the command handler and the setup hook,
 * builds the context on a thread with its own stack, then builds the application. run turns any
 * start error into a fatal message and enters the main loop.
 */
#include "src/start/lib.hpp"

#include <cstdlib>

#include "platform/fatal.hpp"
#include "src/commands/dispatch.hpp"
#include "src/start/config.hpp"
#include "src/start/setup.hpp"
#include "src/start/stack_thread.hpp"
#include "src/windows/main_window.hpp"

namespace salvek {

std::expected<platform::AppHandle, std::string> start(platform::Shell& shell) {
  auto builder = shell.builder();

  builder->plugin(platform::SingleInstancePlugin{on_second_instance});
  builder->plugin(platform::NotificationPlugin{});
  builder->plugin(platform::ProcessPlugin{});
  builder->plugin(platform::OpenerPlugin{});
  builder->plugin(platform::DialogPlugin{});
  builder->plugin(platform::HttpPlugin{});
  builder->plugin(platform::AutostartPlugin{{"--hidden"}});
  builder->plugin(
      platform::UpdaterPlugin{{std::string(kUpdateEndpoint)}, std::string(kUpdatePublicKey)});

  builder->command_handler(dispatch_command);
  builder->setup(setup);

  // make_context runs on a separate thread, so how deep its stack can grow does not depend on the
  // calling thread's stack limit.
  auto context = compute_with_stack<platform::Context>(kContextStackSize, make_context);
  if (!context) {
    // started false means the thread itself could not be made; true means make_context threw.
    if (!context.error().started) {
      return std::unexpected("unable to create thread with 8MiB stack: " + context.error().reason);
    }
    return std::unexpected(std::string("the Salvek shell context failed during creation"));
  }

  auto app = builder->build(std::move(*context));
  if (!app) return std::unexpected("error while building the Salvek shell: " + app.error());
  return app;
}

void run(platform::Shell& shell) {
  auto app = start(shell);
  if (!app) platform::fatal(app.error());
  (*app)->run();
  // Reached only if run returns anyway; abort keeps the [[noreturn]] promise.
  std::abort();  // run() does not return
}

}  // namespace salvek
