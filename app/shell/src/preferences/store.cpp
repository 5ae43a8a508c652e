/*
 * Holds the shell state under its lock and keeps the file in step: a change is made on a copy,
 * refused when its bytes exceed kPreferencesFileCap, committed, and saved before the lock is
 * released.
 */
#include "src/preferences/store.hpp"

#include <system_error>

#include "src/common/read_file.hpp"
#include "src/common/write_atomic.hpp"

namespace salvek {

namespace {

// Writes the file, first moving aside one the start could not read; while
// that fails, nothing is written.
void save(Store& store, std::string_view bytes) {
  const std::filesystem::path& path = *store.path;
  if (store.unreadable_file) {
    std::filesystem::path aside = path;
    aside += kUnreadableSuffix;
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    // A file that has vanished since the start counts as moved; any other rename error keeps the
    // flag and skips this write, so the next save tries again.
    if (error && error != std::errc::no_such_file_or_directory) return;
    store.unreadable_file = false;
  }
  (void)write_atomic(path, bytes);
}

}  // namespace

std::shared_ptr<Store> load_store(std::optional<std::filesystem::path> path) {
  if (!path) return std::make_shared<Store>(std::nullopt, ShellState{});
  auto loaded = load_shell_state(*path);
  std::error_code ignored;
  // symlink_status makes a dangling link count as present, so only a path with nothing at it is
  // treated as a fresh start.
  const bool unreadable =
      !loaded && std::filesystem::exists(std::filesystem::symlink_status(*path, ignored));
  return std::make_shared<Store>(std::move(path), std::move(loaded).value_or(ShellState{}),
                                 unreadable);
}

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
  if (!store.path) {
    change(*state);
    return {};
  }
  // Working on a copy lets a refusal leave memory as it was.
  ShellState changed = *state;
  change(changed);
  const auto bytes = write_shell_state(changed);
  // When serialization fails there is no size to check, so the change is kept in memory and
  // nothing is saved.
  if (bytes && bytes->size() > kPreferencesFileCap) {
    return std::unexpected("the preferences would take " + std::to_string(bytes->size()) +
                           " bytes, more than the " + std::to_string(kPreferencesFileCap) +
                           " they may have; nothing was changed");
  }
  *state = std::move(changed);
  // The write happens under the lock so two saves never share the
  // temporary file.
  if (bytes) save(store, *bytes);
  return {};
}

}  // namespace salvek
