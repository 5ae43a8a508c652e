/*
 * Wraps two ways of writing bytes to a path. One is an atomic replacement through
 * platform::replace_file, using a ".tmp" sibling's name. The other is a direct open, truncate and
 * write for user-chosen files.
 */
#include "src/common/write_atomic.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/replace_file.hpp"

namespace salvek {

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  std::filesystem::path sibling = target;
  // replace_extension changes only the text after the last dot, so "a.b.json" gives "a.b.tmp". The
  // copy keeps target untouched.
  return sibling.replace_extension("tmp");
}

std::expected<void, std::string> write_atomic(const std::filesystem::path& target,
                                              std::string_view bytes) {
  return platform::replace_file(target, bytes,
                                {.temporary_name = temporary_sibling(target).filename().string()});
}

std::expected<void, std::string> write_file(const std::filesystem::path& target,
                                            std::string_view bytes) {
  // Mode 0666 applies only to a new file, and the process umask narrows it.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(platform::os_error_text(errno));
  auto written = platform::write_all(fd, bytes);
  // A close error is reported only when the write itself succeeded, so it never hides the write's
  // own error.
  if (::close(fd) != 0 && written) return std::unexpected(platform::os_error_text(errno));
  return written;
}

}  // namespace salvek
