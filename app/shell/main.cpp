// Composition root: the GTK shell, handed to the program.
#include "platform/gtk/shell.hpp"
#include "src/start/lib.hpp"

int main(int argc, char** argv) {
  auto shell = salvek::platform::gtk::make_shell(argc, argv);
  salvek::run(*shell);
}
