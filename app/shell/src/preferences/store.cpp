#include "src/preferences/store.hpp"

#include "src/common/read_file.hpp"
#include "src/common/write_atomic.hpp"

namespace salvek {

std::shared_ptr<Store> try_store_state(platform::App& app) {
  return platform::try_state<Store>(app);
}

ShellState snapshot_shell_state(platform::App& app) {
  auto& store = platform::state<Store>(app);
  return *store.state.lock();
}

std::expected<void, std::string> update_shell_state(
    platform::App& app, const std::function<void(ShellState&)>& change) {
  auto& store = platform::state<Store>(app);
  auto state = store.state.lock();
  ShellState changed = *state;
  change(changed);
  const auto bytes = write_shell_state(changed);
  if (bytes && bytes->size() > kPreferencesFileCap) {
    return std::unexpected("the preferences would take " + std::to_string(bytes->size()) +
                           " bytes, more than the " + std::to_string(kPreferencesFileCap) +
                           " they may have; nothing was changed");
  }
  *state = std::move(changed);
  // The write happens under the lock so two saves never share the
  // temporary file.
  if (bytes && store.path) (void)write_atomic(*store.path, *bytes);
  return {};
}

}  // namespace salvek
