// Reading a whole file the program keeps in its data folder: its bytes, or
// none when it cannot be read.
//
// The data folder is the user's, so a name in it may be anything: a FIFO, a
// link to a device, a huge sparse file. Only a regular file (a link to one is
// fine) of at most `cap` bytes is read; anything else counts as unreadable,
// exactly like a missing file, a folder, a file without permission or an
// error while reading. Opening never blocks, and no more than `cap` + 1 bytes
// are ever read, so a file that grows while it is read is refused too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace salvek {

// The preferences ("shell-state.json"): a few records and the personal
// events. Also the most a save may write, so the file is always read back.
inline constexpr std::size_t kPreferencesFileCap = 4 * 1024 * 1024;
// The notification ledger ("notified.json"): at most 400 keys when written.
inline constexpr std::size_t kLedgerFileCap = 4 * 1024 * 1024;
// An installed package's files and its manifest, as big as a download may be.
inline constexpr std::size_t kPackageFileCap = 20 * 1024 * 1024;  // 20,971,520 bytes

// Never throws: a failed allocation is an unreadable file.
std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t cap) noexcept;

}  // namespace salvek
