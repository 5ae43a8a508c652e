#include "src/write_atomic.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/status.hpp"

namespace salvek {
namespace {

std::unexpected<std::string> os_error(int code) {
  return std::unexpected(platform::os_error_text(code));
}

// Creates or truncates `path` and writes all of `bytes`, flushed to the disk
// when `durable`.
std::expected<void, std::string> write_to(const std::filesystem::path& path, std::string_view bytes,
                                          bool durable) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return os_error(code);
    }
    written += static_cast<std::size_t>(n);
  }
  if (durable && ::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    return os_error(code);
  }
  if (::close(fd) != 0) return os_error(errno);
  return {};
}

}  // namespace

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  std::filesystem::path sibling = target;
  return sibling.replace_extension("tmp");
}

std::expected<void, std::string> write_atomic(const std::filesystem::path& target,
                                              std::string_view bytes) {
  const std::filesystem::path temporary = temporary_sibling(target);
  // Flushed before the rename so a crash cannot leave an empty target behind.
  if (auto written = write_to(temporary, bytes, true); !written) return written;
  if (std::rename(temporary.c_str(), target.c_str()) != 0) return os_error(errno);
  return {};
}

std::expected<void, std::string> write_file(const std::filesystem::path& target,
                                            std::string_view bytes) {
  return write_to(target, bytes, false);
}

}  // namespace salvek
