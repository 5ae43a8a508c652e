/*
 * Tests write_atomic, which saves content by writing a sibling file and putting it in the target's
 * place, and temporary_sibling, which names that sibling. Together the tests fix the sibling's
 * name, that the target is replaced whole with the mode a new file gets, the error text when the
 * folder is missing or the rename fails, what happens to whatever already stands at the sibling's
 * name, and that a reader racing the writes only ever sees one complete version.
 */
#include "src/common/write_atomic.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "temp_dir.hpp"

namespace salvek {
namespace {

// Whole file; empty when it cannot be opened.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the last extension is swapped: archive.tar.gz becomes archive.tar.tmp; a name without one,
// including a dot-file such as .hidden, gets .tmp appended; a dot in a folder name is ignored.
TEST(WriteAtomic, TemporarySiblingReplacesTheLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/shell-state.json", "/d/shell-state.tmp"},
      {"/d/notified.json", "/d/notified.tmp"},
      {"/d/packages/state.json", "/d/packages/state.tmp"},
      {"/d/archive.tar.gz", "/d/archive.tar.tmp"},
      {"/d/noextension", "/d/noextension.tmp"},
      {"/d/.hidden", "/d/.hidden.tmp"},
      {"/d/.hidden.json", "/d/.hidden.tmp"},
      {"/d.dir/plain", "/d.dir/plain.tmp"},
  };
  for (const auto& [target, sibling] : cases) {
    EXPECT_EQ(temporary_sibling(target), std::filesystem::path(sibling)) << target;
  }
}

TEST(WriteAtomic, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
  testing::TempDir dir;
  const auto target = dir.path() / "shell-state.json";
  // Ten thousand bytes first, then far fewer, so a later read shows the old content did not
  // survive past the new end.
  ASSERT_TRUE(write_atomic(target, std::string(10000, 'a')));
  ASSERT_TRUE(write_atomic(target, "{\"tray\":null}"));
  EXPECT_EQ(read(target), "{\"tray\":null}");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "shell-state.tmp"));

  // Empty content still replaces the file, leaving zero bytes.
  ASSERT_TRUE(write_atomic(target, ""));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);

  // 0666 less the file-creation mask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // With the common mask 022 this is 0644.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(WriteAtomic, MissingFolderFailsWithTheSystemMessageAndCreatesNothing) {
  testing::TempDir dir;
  const auto target = dir.path() / "absent" / "notified.json";
  const auto result = write_atomic(target, "[]");
  ASSERT_FALSE(result);
  // The system's text for errno 2 with the number appended; nothing, not even the sibling, is
  // created.
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WriteAtomic, FailedRenameKeepsTheOldTargetAndIsOverwrittenNextTime) {
  testing::TempDir dir;
  // A folder in the target's place makes the rename fail after the write.
  const auto target = dir.path() / "state.json";
  // A folder that is not empty cannot be renamed over, so the write succeeds and the rename fails.
  std::filesystem::create_directories(target / "inside");
  const auto result = write_atomic(target, "new");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().ends_with(")")) << result.error();
  // The failed save leaves its sibling with the new content; the next save overwrites it.
  EXPECT_EQ(read(dir.path() / "state.tmp"), "new");
  EXPECT_TRUE(std::filesystem::is_directory(target));

  std::filesystem::remove_all(target);
  ASSERT_TRUE(write_atomic(target, "newer"));
  EXPECT_EQ(read(target), "newer");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "state.tmp"));
}

// The data folder is the user's: the temporary name may hold a file left by an
// interrupted save, a FIFO, a link or a folder. A FIFO must not make the save
// wait for a reader, a link must not be followed, and what cannot be cleared
// fails the save with the old file whole.
TEST(WriteAtomic, WhateverStandsAtTheTemporaryNameIsReplacedNotFollowed) {
  testing::TempDir dir;
  const auto target = dir.path() / "shell-state.json";
  const auto temporary = dir.path() / "shell-state.tmp";
  const auto outside = dir.path() / "outside";
  // Clears both names first, then plants one kind of thing at the sibling's name.
  const auto put = [&](std::string_view what) {
    std::filesystem::remove_all(temporary);
    std::filesystem::remove_all(outside);
    // Longer than "new", so a save that did not truncate would leave a tail.
    if (what == "file") std::ofstream(temporary) << "left by an interrupted save, longer than new";
    if (what == "fifo") {
      ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
    }
    if (what == "link") {
      std::ofstream(outside) << "someone else's";
      std::filesystem::create_symlink(outside, temporary);
    }
    if (what == "dangling link") std::filesystem::create_symlink(outside, temporary);
    if (what == "folder") std::filesystem::create_directories(temporary / "inside");
  };

  for (const char* what : {"file", "fifo", "link", "dangling link"}) {
    std::filesystem::remove(temporary);
    ASSERT_TRUE(write_atomic(target, "old"));
    put(what);
    // Run on a thread with a 10-second limit, because opening a FIFO for writing blocks until a
    // reader appears.
    auto saving = std::async(std::launch::async, [&] { return write_atomic(target, "new"); });
    if (saving.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << what << ": the save waited";
      // Hand the waiting save a reader so that the test can end.
      const std::ifstream reader(temporary);
      saving.wait();
    }
    const auto saved = saving.get();
    EXPECT_TRUE(saved) << what << ": " << (saved ? "" : saved.error());
    EXPECT_EQ(read(target), "new") << what;
    // symlink_status, so a link left at the target would be seen as a link, not followed.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target))) << what;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary))) << what;
    if (std::string_view(what) == "link") {
      // The link was replaced, not written through.
      EXPECT_EQ(read(outside), "someone else's");
    } else if (std::string_view(what) == "dangling link") {
      EXPECT_FALSE(std::filesystem::exists(outside));
    }
  }

  // A folder with something inside cannot be cleared, so the save fails and the target keeps its
  // previous content.
  put("folder");
  const auto refused = write_atomic(target, "newer");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().ends_with(")")) << refused.error();
  EXPECT_EQ(read(target), "new");
}

TEST(WriteAtomic, ReaderNeverSeesAMixture) {
  testing::TempDir dir;
  const auto target = dir.path() / "notified.json";
  // The two sizes differ, so a read that caught a half-written file would not equal either.
  const std::string old_content(256 * 1024UL, 'o');
  const std::string new_content(300 * 1024UL, 'n');
  ASSERT_TRUE(write_atomic(target, old_content));

  std::atomic<bool> stop = false;
  std::thread writer([&] {
    // The first write puts new content over old; the loop alternates until 40 writes or stop.
    for (int i = 0; i < 40 && !stop; ++i) {
      (void)write_atomic(target, i % 2 ? old_content : new_content);
    }
    stop = true;
  });
  int reads = 0;
  while (!stop) {
    const std::string seen = read(target);
    ASSERT_TRUE(seen == old_content || seen == new_content) << "size " << seen.size();
    ++reads;
  }
  writer.join();
  // At least one read took place while the writer ran.
  EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace salvek
