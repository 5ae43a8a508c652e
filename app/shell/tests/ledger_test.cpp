/*
 * Checks the notifier's ledger of shown-notification keys. Parsing accepts only one flat JSON
 * array of strings and gives an empty ledger for any other text. Writing gives compact escaped
 * JSON that parses back to the same keys. Trimming drops the oldest keys until both the count
 * limit and the file-size cap hold. Loading from disk gives an empty ledger for a path that is
 * missing, not a regular file, or over 10 MB.
 */
#include "src/notifier/ledger.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "src/common/read_file.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

TEST(Ledger, ReadsOnlyAnArrayOfStrings) {
  EXPECT_EQ(parse_ledger(R"( ["h:nowruz@2460756", "p:\u00e9@1"] )"),
            (Ledger{"h:nowruz@2460756", "p:\xC3\xA9@1"}));
  EXPECT_EQ(parse_ledger("[]"), Ledger{});
  // Each text here fails in one way: it is not an array of strings, not a single complete value,
  // not valid UTF-8, or nested 100000 deep. Each must give the empty ledger, never a partial one.
  const std::string hostile[] = {
      "",
      R"(["a", 1])",
      R"(["a", null])",
      R"(["a", ["b"]])",
      R"({"keys": ["a"]})",
      R"("a")",
      R"(["a"] ["b"])",
      R"(["a"],)",
      R"(["a")",
      "[\"\xFF\"]",
      std::string(100000, '[') + std::string(100000, ']'),
      "[" + std::string(100000, '[') + "\"a\"" + std::string(100001, ']'),
  };
  for (const auto& text : hostile) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(parse_ledger(text), Ledger{});
  }
}

TEST(Ledger, WritesCompactJsonThatReadsBack) {
  const Ledger keys{"a", "quote \" backslash \\ tab \t", "p:\xD8\xB3@1"};
  const std::string bytes = write_ledger(keys);
  // Only the quote, the backslash and the tab are escaped; the non-ASCII bytes of the last key
  // pass through as they are.
  EXPECT_EQ(bytes, "[\"a\",\"quote \\\" backslash \\\\ tab \\t\",\"p:\xD8\xB3@1\"]");
  EXPECT_EQ(parse_ledger(bytes), keys);
  EXPECT_EQ(write_ledger({}), "[]");
}

TEST(Ledger, TrimKeepsTheNewest) {
  Ledger keys;
  for (int i = 0; i < 403; ++i)
    ledger_push(keys, std::to_string(i));
  // 403 pushes trimmed to kLedgerKeep leave "3" to "402", so 400 keys stay and the three oldest, 0
  // to 2, are dropped.
  trim_ledger(keys);
  ASSERT_EQ(keys.size(), kLedgerKeep);
  EXPECT_EQ(keys.front(), "3");
  EXPECT_EQ(keys.back(), "402");
  EXPECT_TRUE(ledger_contains(keys, "3"));
  EXPECT_FALSE(ledger_contains(keys, "2"));
  // "4020" starts with the kept key "402", so containment must match whole keys only.
  EXPECT_FALSE(ledger_contains(keys, "4020"));
}

// Long keys (escaped control characters take six bytes each) must not make a
// file the next start refuses: the oldest go first until the rest fit.
TEST(Ledger, TrimKeepsTheNewestThatFitTheFileTheReaderTakes) {
  // Each long key escapes to about a third of the cap (cap/6/3 control bytes at six bytes each).
  // All three together with the short keys overflow the cap, so "old" and then the "a" key are
  // dropped.
  const std::string long_key = "p:" + std::string(kLedgerFileCap / 6 / 3, '\x01') + "@1";
  Ledger keys{"old", long_key + "a", long_key + "b", long_key + "c", "new"};
  trim_ledger(keys);
  const std::string bytes = write_ledger(keys);
  EXPECT_LE(bytes.size(), kLedgerFileCap);
  EXPECT_EQ(keys, (Ledger{long_key + "b", long_key + "c", "new"}));

  // The two one-letter keys take 3 bytes each with their quotes. The brackets, the two commas and
  // the long key's quotes add 6 more. So cap - 12 characters make exactly the cap, and a file at
  // the cap is kept whole.
  Ledger fits{"a", std::string(kLedgerFileCap - 12, 'k'), "b"};  // exactly the cap
  trim_ledger(fits);
  EXPECT_EQ(write_ledger(fits).size(), kLedgerFileCap);
  EXPECT_EQ(fits.size(), 3u);
}

TEST(Ledger, UnreadableOrOversizedFilesAreEmpty) {
  testing::TempDir folder;
  const auto file = folder.path() / "notified.json";
  EXPECT_EQ(load_ledger(file), Ledger{});
  // A folder at the path, and then a FIFO, must both load as empty, just as a missing file does.
  std::filesystem::create_directory(file);
  EXPECT_EQ(load_ledger(file), Ledger{});
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // nobody writes: reading must not wait
  EXPECT_EQ(load_ledger(file), Ledger{});
  std::filesystem::remove(file);

  // A valid array of over 10 MB is not a ledger this program wrote.
  {
    std::ofstream out(file, std::ios::binary);
    out << '[';
    const std::string key = "\"" + std::string(1000, 'k') + "\"";
    // 11 * 1024 keys of 1002 bytes each, plus commas, come to over 11 MB, past the 10 MB the
    // assert below checks.
    for (int i = 0; i < 11 * 1024; ++i)
      out << (i ? "," : "") << key;
    out << ']';
  }
  ASSERT_GT(std::filesystem::file_size(file), 10u * 1024 * 1024);
  EXPECT_EQ(load_ledger(file), Ledger{});

  // A small valid file at the same path shows that loading works normally once the path holds an
  // ordinary file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << R"(["a","b"])";
  EXPECT_EQ(load_ledger(file), (Ledger{"a", "b"}));
}

}  // namespace
}  // namespace salvek
