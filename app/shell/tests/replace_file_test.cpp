// The one write-then-rename: the order of its flushes and rename, the mode it
// gives, and what a failure leaves of its temporary file, for both ways of
// naming that file.
#include "platform/replace_file.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/common/write_atomic.hpp"
#include "temp_dir.hpp"

namespace {

// The flushes and renames made by this thread while a test records them, as
// "fsync PATH" and "rename FROM TO"; every call goes on to the system's.
thread_local std::vector<std::string>* recorded = nullptr;

std::string path_of(int fd) {
  char target[4096];
  const ssize_t n =
      ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  return n < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(n));
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  if (recorded) recorded->push_back("fsync " + path_of(fd));
  static const auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

// The parameters carry the system header's names, so that the two
// declarations agree.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int rename(const char* __old, const char* __new) noexcept {
  if (recorded) recorded->push_back(std::string("rename ") + __old + " " + __new);
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(__old, __new);
}

namespace salvek {
namespace {

namespace fs = std::filesystem;
using platform::ReplaceFileOptions;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether `folder` holds these names and nothing else.
bool holds_only(const fs::path& folder, const std::vector<std::string>& names) {
  const auto count = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  return static_cast<std::size_t>(count) == names.size() &&
         std::ranges::all_of(names, [&](const auto& name) { return fs::exists(folder / name); });
}

// Records this thread's flushes and renames while it lives.
class Recording {
 public:
  Recording() { recorded = &calls_; }
  ~Recording() { recorded = nullptr; }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::vector<std::string> calls_;
};

// The self-update's way: a unique name, the target's mode, nothing left over.
const ReplaceFileOptions kProgramFile{.temporary_name = ".salvek.update-XXXXXX",
                                      .naming = ReplaceFileOptions::Naming::unique,
                                      .keep_mode = true,
                                      .remove_on_failure = true};

// The file is on the disk before its name moves, and the new name is on the
// disk before the call returns: the data folder's files and the program file
// alike.
TEST(ReplaceFile, FlushesTheFileThenRenamesThenFlushesTheFolder) {
  testing::TempDir dir;
  const fs::path folder = fs::canonical(dir.path());
  const fs::path target = folder / "notified.json";
  {
    const Recording recording;
    ASSERT_TRUE(write_atomic(target, "[]"));
    const std::string temporary = (folder / "notified.tmp").string();
    EXPECT_EQ(recording.calls(),
              (std::vector<std::string>{"fsync " + temporary,
                                        "rename " + temporary + " " + target.string(),
                                        "fsync " + folder.string()}));
  }
  {
    const Recording recording;
    ASSERT_TRUE(platform::replace_file(target, "[1]", kProgramFile));
    ASSERT_EQ(recording.calls().size(), 3u);
    EXPECT_TRUE(recording.calls()[0].starts_with("fsync " + (folder / ".salvek.update-").string()))
        << recording.calls()[0];
    EXPECT_TRUE(recording.calls()[1].ends_with(" " + target.string())) << recording.calls()[1];
    EXPECT_EQ(recording.calls()[2], "fsync " + folder.string());
  }
  EXPECT_EQ(read(target), "[1]");
  EXPECT_TRUE(holds_only(folder, {"notified.json"}));
}

TEST(ReplaceFile, KeepsTheTargetsModeWhenAsked) {
  testing::TempDir dir;
  const fs::path target = dir.path() / "salvek";
  for (const auto mode : {fs::perms(0750), fs::perms(0755), fs::perms(0600), fs::perms(0444)}) {
    std::ofstream(target, std::ios::binary) << "old";
    fs::permissions(target, mode);
    ASSERT_TRUE(platform::replace_file(target, "new", kProgramFile));
    EXPECT_EQ(fs::status(target).permissions(), mode) << static_cast<int>(mode);
    EXPECT_EQ(read(target), "new");
    EXPECT_TRUE(holds_only(dir.path(), {"salvek"}));
    fs::remove(target);
  }
  const auto missing = platform::replace_file(target, "new", kProgramFile);
  EXPECT_EQ(missing, std::unexpected(std::string("No such file or directory (os error 2)")));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A folder in the target's place makes the rename fail after the write.
TEST(ReplaceFile, AFailureRemovesTheTemporaryFileOnlyWhenAsked) {
  struct Case {
    ReplaceFileOptions options;
    std::vector<std::string> left;
  };
  using Naming = ReplaceFileOptions::Naming;
  const Case cases[] = {
      {{.temporary_name = "state.tmp"}, {"state.json", "state.tmp"}},
      {{.temporary_name = "state.tmp", .remove_on_failure = true}, {"state.json"}},
      {{.temporary_name = ".state.XXXXXX", .naming = Naming::unique, .remove_on_failure = true},
       {"state.json"}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const fs::path target = dir.path() / "state.json";
    fs::create_directories(target / "inside");
    const auto result = platform::replace_file(target, "new", c.options);
    ASSERT_FALSE(result) << c.options.temporary_name;
    EXPECT_TRUE(result.error().ends_with(")")) << result.error();
    EXPECT_TRUE(holds_only(dir.path(), c.left)) << c.options.temporary_name;
    EXPECT_TRUE(fs::is_directory(target / "inside"));
  }
}

}  // namespace
}  // namespace salvek
