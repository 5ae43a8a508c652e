// The living copy of the saved preferences, managed by type, and the two ways
// every reader and writer of it goes: a snapshot, and a change that is saved.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/app.hpp"
#include "src/common/named_mutex.hpp"
#include "src/preferences/shell_state.hpp"

namespace salvek {

struct Store {
  Store(std::optional<std::filesystem::path> file, ShellState saved)
      : path(std::move(file)), state("shell state lock", std::move(saved)) {}

  // "shell-state.json" in the data folder; none when the data folder was not
  // known at start, and then nothing is saved.
  const std::optional<std::filesystem::path> path;
  NamedMutex<ShellState> state;
};

// The registered store, or null.
std::shared_ptr<Store> try_store_state(platform::App& app);

// A copy of the state taken under its lock; fatal when no store is managed.
ShellState snapshot_shell_state(platform::App& app);

// Applies `change` under the lock, then saves the whole state there, before
// the lock is released. A failed save is dropped: memory keeps the new values
// and the file its previous content. A change whose file would be larger than
// the reader takes (kPreferencesFileCap) is refused, with the reason, and
// neither memory nor the file changes: a start must never find preferences
// it cannot read. Fatal when no store is managed.
std::expected<void, std::string> update_shell_state(platform::App& app,
                                                    const std::function<void(ShellState&)>& change);

}  // namespace salvek
