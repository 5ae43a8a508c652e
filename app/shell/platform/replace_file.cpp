#include "platform/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace salvek::platform {
namespace {

std::unexpected<std::string> os_error(int code) {
  return std::unexpected(os_error_text(code));
}

// A file descriptor closed when it goes.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The rename itself lasts only once the folder that holds the name is flushed.
void flush_folder(const std::filesystem::path& folder) {
  const Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) (void)::fsync(dir.fd);
}

// The fixed name is in a folder the user owns, so anything may stand there: a
// file left by an interrupted save, but also a FIFO (opening it would wait for
// a reader) or a symbolic link (writing would go to its target). Whatever it
// is goes, and the file is made anew; a name that cannot be cleared, or that
// reappears meanwhile, fails the save.
int create_afresh(const std::string& temporary) {
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return -1;
  return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

}  // namespace

Status write_all(int fd, std::string_view bytes) {
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return os_error(written < 0 ? errno : EIO);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Status replace_file(const std::filesystem::path& target, std::string_view bytes,
                    const ReplaceFileOptions& options) {
  struct stat target_info {};
  if (options.keep_mode && ::stat(target.c_str(), &target_info) != 0) return os_error(errno);
  const std::filesystem::path folder = target.parent_path();
  std::string temporary = (folder / options.temporary_name).string();
  Fd file{options.naming == ReplaceFileOptions::Naming::unique
              ? ::mkostemp(temporary.data(), O_CLOEXEC)
              : create_afresh(temporary)};
  if (file.fd < 0) return os_error(errno);
  const auto fail = [&](Status failure) {
    if (options.remove_on_failure) ::unlink(temporary.c_str());
    return failure;
  };

  if (auto written = write_all(file.fd, bytes); !written) return fail(std::move(written));
  if (options.keep_mode && ::fchmod(file.fd, target_info.st_mode & 0777) != 0) {
    return fail(os_error(errno));
  }
  // Flushed before the rename so that a crash cannot leave an empty target.
  if (::fsync(file.fd) != 0) return fail(os_error(errno));
  if (::close(std::exchange(file.fd, -1)) != 0) return fail(os_error(errno));
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(os_error(errno));
  flush_folder(folder.empty() ? std::filesystem::path(".") : folder);
  return {};
}

}  // namespace salvek::platform
