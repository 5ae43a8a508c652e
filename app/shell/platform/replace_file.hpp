// Replacing a file whole: the bytes go to a temporary file in the target's
// folder, which is flushed to the disk and then renamed over the target, and
// the folder is flushed after the rename. A reader sees the old content or
// the new, never a mixture, and after a crash or a power cut the target is
// the one or the other, never empty or cut short.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/status.hpp"

namespace salvek::platform {

struct ReplaceFileOptions {
  enum class Naming : std::uint8_t {
    exact,   // `temporary_name` itself, made anew (0666 less the umask) after whatever
             // stood at that name (a file, a FIFO, a link) is removed
    unique,  // a new file (0600) whose name is `temporary_name` with its trailing
             // "XXXXXX" made unique, as mkstemp makes it
  };
  // A name in the target's folder, so that the rename stays on one file system.
  std::string temporary_name;
  Naming naming = Naming::exact;
  // The temporary file takes the target's permission bits; the target must exist.
  bool keep_mode = false;
  // A failure removes the temporary file; otherwise it is left as far as it got.
  bool remove_on_failure = false;
};

// The error is the system's message followed by " (os error N)". Never creates
// folders. The folder's flush is the last step and its failure is ignored: the
// target is replaced by then.
Status replace_file(const std::filesystem::path& target, std::string_view bytes,
                    const ReplaceFileOptions& options);

// Writes all of `bytes` to the open file `fd`, going on after short writes and
// interruptions. The error as replace_file's.
Status write_all(int fd, std::string_view bytes);

}  // namespace salvek::platform
