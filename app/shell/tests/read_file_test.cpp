// Reading a data-folder file: regular files up to the cap, and none for
// anything that could hang, exhaust memory or never end.
#include "src/common/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "src/preferences/shell_state.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReadFile, RegularFilesUpToTheCapAndLinksToThem) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "file";
  write(file, "0123456789");
  fs::create_symlink(file, dir.path() / "link");
  write(dir.path() / "empty", "");

  EXPECT_EQ(read_file(file, 10), "0123456789");
  EXPECT_EQ(read_file(file, 9), std::nullopt);
  EXPECT_EQ(read_file(dir.path() / "link", kPreferencesFileCap), "0123456789");
  EXPECT_EQ(read_file(dir.path() / "empty", 0), "");
  EXPECT_EQ(read_file(dir.path() / "missing", kPreferencesFileCap), std::nullopt);
  EXPECT_EQ(read_file(dir.path(), kPreferencesFileCap), std::nullopt);
  EXPECT_EQ(kPackageFileCap, 20'971'520u);
}

// A file whose size says less than it holds (as files under /proc do, like a
// file that grows while it is read) is refused once its bytes pass the cap.
TEST(ReadFile, TheBytesReadDecideNotTheSizeReported) {
  struct stat info {};
  ASSERT_EQ(::stat("/proc/self/status", &info), 0);
  ASSERT_TRUE(S_ISREG(info.st_mode));
  ASSERT_EQ(info.st_size, 0);
  EXPECT_EQ(read_file("/proc/self/status", 16), std::nullopt);
  const auto status = read_file("/proc/self/status", kPreferencesFileCap);
  ASSERT_TRUE(status.has_value());
  EXPECT_GT(status->size(), 16u);
}

// A sparse file of 1 GiB costs no disk; reading it would cost the memory.
TEST(ReadFile, FilesOverTheCapAreNotRead) {
  testing::TempDir dir;
  const fs::path huge = dir.path() / "shell-state.json";
  write(huge, "");
  fs::resize_file(huge, std::uintmax_t{1} << 30);
  EXPECT_EQ(read_file(huge, kPreferencesFileCap), std::nullopt);
  EXPECT_EQ(read_file(huge, kPackageFileCap), std::nullopt);
  EXPECT_EQ(read_shell_state(huge), ShellState{});

  fs::resize_file(huge, kPackageFileCap);
  const auto at_cap = read_file(huge, kPackageFileCap);
  ASSERT_TRUE(at_cap.has_value());
  EXPECT_EQ(at_cap->size(), kPackageFileCap);
}

TEST(ReadFile, DevicesAndLinksToThemAreUnreadable) {
  testing::TempDir dir;
  fs::create_symlink("/dev/zero", dir.path() / "shell-state.json");
  EXPECT_EQ(read_file(dir.path() / "shell-state.json", kPreferencesFileCap), std::nullopt);
  EXPECT_EQ(read_shell_state(dir.path() / "shell-state.json"), ShellState{});
  EXPECT_EQ(read_file("/dev/null", kPreferencesFileCap), std::nullopt);
}

// A FIFO without a writer would block a plain open for ever. Should the read
// hang, the test opens the writer's end and closes it, so that it ends.
TEST(ReadFile, AFifoIsUnreadableAndDoesNotBlock) {
  testing::TempDir dir;
  const fs::path fifo = dir.path() / "shell-state.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [&] {
    return std::pair(read_file(fifo, kPreferencesFileCap), read_shell_state(fifo));
  });
  if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "reading a FIFO blocks";
    for (int i = 0; i < 2; ++i) {
      const int writer = ::open(fifo.c_str(), O_WRONLY);
      ::close(writer);
    }
  }
  const auto [bytes, state] = read.get();
  EXPECT_EQ(bytes, std::nullopt);
  EXPECT_EQ(state, ShellState{});
}

}  // namespace
}  // namespace salvek
