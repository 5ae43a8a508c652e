#include "src/common/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>

namespace salvek {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::optional<std::string> read_capped(const std::filesystem::path& path, std::size_t cap) {
  // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
  // waiting for one. O_NOCTTY: a terminal device never becomes ours.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > cap) return std::nullopt;

  // The size is only a hint (it may change, and some files report 0): the
  // bytes actually read decide, and one byte past the cap is enough to know.
  const std::size_t limit = cap < SIZE_MAX ? cap + 1 : cap;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
    const ssize_t n = ::read(fd.get(), buffer, want);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes.size() > cap) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t cap) noexcept {
  try {
    return read_capped(path, cap);
  } catch (const std::exception&) {
    return std::nullopt;  // bad_alloc, or a length beyond what a string holds
  }
}

}  // namespace salvek
