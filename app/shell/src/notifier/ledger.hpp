// The ledger of notifications already shown: their keys, oldest first, and
// the file "notified.json" that keeps the newest of them across restarts.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

namespace salvek {

using Ledger = std::deque<std::string>;

inline constexpr std::string_view kLedgerFile = "notified.json";
// How many keys a save keeps: a few days of notifications, so a restart does
// not repeat any that is still due.
inline constexpr std::size_t kLedgerKeep = 400;

// The keys of a JSON array of strings, in order and without a limit; any
// other text (bad JSON or UTF-8, other values, trailing text) is empty.
Ledger parse_ledger(std::string_view text);

// Never fails: a missing, unreadable, oversized or damaged file is empty.
Ledger load_ledger(const std::filesystem::path& path);

// Byte-for-byte comparison.
bool ledger_contains(const Ledger& ledger, std::string_view key);
void ledger_push(Ledger& ledger, std::string key);

// Drops the oldest keys until at most `kLedgerKeep` remain and the file
// they make fits what load_ledger reads (kLedgerFileCap): a ledger the next
// start could not read would repeat every notification.
void trim_ledger(Ledger& ledger);

// The file's bytes: a compact JSON array of the keys, oldest first.
std::string write_ledger(const Ledger& ledger);

}  // namespace salvek
