// The process plug-in's page side: restarting the program.
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/shell_operations.hpp"

namespace salvek::platform::gtk {

bool process_operation(OperationCall& call) {
  if (call.operation != "restart") return false;
  if (Status restarting = call.app.restart(); !restarting) {
    return call.responder.reject(restarting.error()), true;
  }
  // Answered before the main loop lets go; the page goes with the process.
  return call.responder.resolve("null"), true;
}

}  // namespace salvek::platform::gtk
