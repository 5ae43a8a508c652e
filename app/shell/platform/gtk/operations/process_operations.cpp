// The process plug-in's page side: restarting the program.
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/operations/shell_operations.hpp"

namespace salvek::platform::gtk {

namespace {

void restart(OperationCall& call) {
  if (Status restarting = call.app.restart(); !restarting) {
    return call.responder.reject(restarting.error());
  }
  // Answered before the main loop lets go; the page goes with the process.
  call.responder.resolve("null");
}

constexpr Operation kProcess[] = {{"restart", restart}};

}  // namespace

std::span<const Operation> process_operations() {
  return kProcess;
}

}  // namespace salvek::platform::gtk
