#include "src/store.hpp"

#include "src/write_atomic.hpp"

namespace salvek {

std::shared_ptr<Store> try_store_state(platform::App& app) {
  return platform::try_state<Store>(app);
}

ShellState snapshot_shell_state(platform::App& app) {
  auto& store = platform::state<Store>(app);
  return *store.state.lock();
}

void update_shell_state(platform::App& app, const std::function<void(ShellState&)>& change) {
  auto& store = platform::state<Store>(app);
  auto state = store.state.lock();
  change(*state);
  // The write happens under the lock so two saves never share the
  // temporary file.
  const auto bytes = write_shell_state(*state);
  if (bytes && store.path) (void)write_atomic(*store.path, *bytes);
}

}  // namespace salvek
