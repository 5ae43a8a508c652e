/*
 * Reads the whole file in 64 KiB chunks, with no size limit, retrying interrupted reads; none when
 * it cannot be opened or a read fails.
 */
#include "src/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace salvek {

std::optional<std::string> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace salvek
