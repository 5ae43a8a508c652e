/*
 * Keeps the notification ledger as a deque of keys, oldest first. load_ledger reads the capped
 * file and parses it, treating any failure as empty. trim_ledger bounds the ledger first by count,
 * then by serialised size, and write_ledger produces the array to save.
 */
#include "src/notifier/ledger.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "kelm/json/json_reader.hpp"
#include "kelm/json/json_record.hpp"
#include "kelm/json/json_writer.hpp"
#include "src/common/read_file.hpp"

namespace salvek {

Ledger parse_ledger(std::string_view text) {
  auto keys = kelm::json::read_document<std::vector<std::string>>(
      text, [](kelm::json::Value& value, std::vector<std::string>& out) {
        return kelm::json::read_value(value, out);
      });
  // Any parse failure gives an empty ledger rather than an error.
  if (!keys) return {};
  return Ledger(std::make_move_iterator(keys->begin()), std::make_move_iterator(keys->end()));
}

Ledger load_ledger(const std::filesystem::path& path) {
  const auto text = read_file(path, kLedgerFileCap);
  return text ? parse_ledger(*text) : Ledger{};
}

bool ledger_contains(const Ledger& ledger, std::string_view key) {
  // Linear search, at most kLedgerKeep keys after a trim.
  return std::ranges::find(ledger, key) != ledger.end();
}

void ledger_push(Ledger& ledger, std::string key) {
  ledger.push_back(std::move(key));
}

void trim_ledger(Ledger& ledger) {
  while (ledger.size() > kLedgerKeep)
    ledger.pop_front();
  // "[", "]" and a "," between keys, and each key as the writer writes it.
  std::size_t bytes = 1;
  std::string written;
  // Walks back from the newest key. Each key costs its escaped length plus one for the following
  // "," or "]". For ["a","b"]: 1 + (3+1) + (3+1) = 9 bytes.
  auto keep = ledger.end();
  while (keep != ledger.begin()) {
    written.clear();
    kelm::json::append_string(written, *std::prev(keep));
    // The first key that does not fit stops the walk, so every older key is dropped too, even a
    // shorter one.
    if (bytes + written.size() + 1 > kLedgerFileCap) break;
    bytes += written.size() + 1;
    --keep;
  }
  ledger.erase(ledger.begin(), keep);
}

std::string write_ledger(const Ledger& ledger) {
  kelm::json::Writer w;
  w.begin_array();
  for (const auto& key : ledger)
    w.string(key);
  w.end_array();
  return std::move(w).str();
}

}  // namespace salvek
