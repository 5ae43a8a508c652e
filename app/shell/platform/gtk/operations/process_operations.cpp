// The process plug-in's page side: restarting the program.
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/operations/shell_operations.hpp"

namespace salvek::platform::gtk {

namespace {

void restart(OperationCall& call) {
  // Answered before the main loop lets go; the page goes with the process.
  answer_done(call.responder, call.app.restart());
}

constexpr Operation kProcess[] = {{"restart", restart}};

}  // namespace

std::span<const Operation> process_operations() {
  return kProcess;
}

}  // namespace salvek::platform::gtk
