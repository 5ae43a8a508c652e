// The living copy of the saved preferences, managed by type, and the two ways
// every reader and writer of it goes: a snapshot, and a change that is saved.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/app.hpp"
#include "src/common/named_mutex.hpp"
#include "src/preferences/shell_state.hpp"

namespace salvek {

struct Store {
  Store(std::optional<std::filesystem::path> file, ShellState saved, bool file_unreadable = false)
      : path(std::move(file)),
        state("shell state lock", std::move(saved)),
        unreadable_file(file_unreadable) {}

  // "shell-state.json" in the data folder; none when the data folder was not
  // known at start, and then nothing is saved.
  const std::optional<std::filesystem::path> path;
  NamedMutex<ShellState> state;
  // The start found a file at `path` that it could not read. Rather than
  // replace what the user had, the first save moves it to kUnreadableSuffix
  // beside it. Touched only under `state`'s lock.
  bool unreadable_file;
};

// Appended to the name of a preferences file that could not be read, where
// the first save keeps it ("shell-state.json.unreadable"), one copy.
inline constexpr std::string_view kUnreadableSuffix = ".unreadable";

// The store of the file at `path`: its preferences, or the defaults when
// there is no path or the file is missing, unreadable or damaged.
std::shared_ptr<Store> load_store(std::optional<std::filesystem::path> path);

// The registered store, or null.
std::shared_ptr<Store> try_store_state(platform::App& app);

// A copy of the state taken under its lock; fatal when no store is managed.
ShellState snapshot_shell_state(platform::App& app);

// Applies `change` under the lock, then saves the whole state there, before
// the lock is released. A failed save is dropped: memory keeps the new values
// and the file its previous content. A change whose file would be larger than
// the reader takes (kPreferencesFileCap) is refused, with the reason, and
// neither memory nor the file changes: a start must never find preferences
// it cannot read. Without a path nothing is written, so no change is refused.
// Fatal when no store is managed.
std::expected<void, std::string> update_shell_state(platform::App& app,
                                                    const std::function<void(ShellState&)>& change);

}  // namespace salvek
