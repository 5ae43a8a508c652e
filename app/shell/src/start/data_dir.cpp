/*
 * Finds the per-user data folder on a POSIX system. data_base_dir prefers an absolute
 * XDG_DATA_HOME, then HOME, then the home folder from the account database; app_data_dir appends
 * the configured identifier. With HOME=/home/a and no XDG_DATA_HOME, the result is
 * /home/a/.local/share/ followed by the identifier.
 */
#include "src/start/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace salvek {
namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so HOME="" falls back to the account database.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> account_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the limit is unknown; the buffer then gets 16384 bytes.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || !*found->pw_dir) {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> data_base_dir() {
  // A relative XDG_DATA_HOME is ignored, as if it were unset.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && xdg->starts_with('/')) return *xdg;
  std::optional<std::filesystem::path> home;
  if (auto value = env("HOME")) {
    home = *value;
  } else {
    home = account_home();
  }
  if (!home) return std::nullopt;
  return *home / ".local/share";
}

std::optional<std::filesystem::path> app_data_dir(const platform::App& app) {
  auto base = data_base_dir();
  if (!base) return std::nullopt;
  return *base / app.config().identifier;
}

}  // namespace salvek
