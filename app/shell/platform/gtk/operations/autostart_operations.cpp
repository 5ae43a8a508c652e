/*
 * Reads, writes and removes the program's XDG autostart desktop entry, and offers these to pages
 * as the enable, disable and is_enabled operations. The folder comes from XDG_CONFIG_HOME or the
 * home folder. exec_line and quoted turn the program's own file plus each AutostartPlugin's
 * arguments into an Exec value, which autostart_entry puts into a GKeyFile whose text
 * write_autostart saves. Each operation finds the file through entry_of, which answers the call
 * itself when there is no folder.
 */
#include "platform/gtk/operations/autostart_operations.hpp"

#include <glib/gstdio.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/operations/shell_operations.hpp"

namespace salvek::platform::gtk {
namespace {

using GKeyFilePtr = GPtr<GKeyFile, g_key_file_unref>;

constexpr char kGroup[] = "Desktop Entry";
// Characters that make an Exec argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::optional<std::filesystem::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
  // Without HOME, the account's home comes from the password database; when sysconf gives no size
  // hint (-1), a 16384-byte buffer is used.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || !*found->pw_dir) {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}

std::string quoted(const std::string& argument) {
  // An argument is left bare only when it is non-empty and holds no reserved character; an empty
  // one becomes "" so it still counts as an argument.
  const bool plain = !argument.empty() && argument.find_first_of(kReserved) == std::string::npos;
  std::string out = plain ? "" : "\"";
  for (const char c : argument) {
    // A percent sign is doubled whether quoted or not, since Exec reads % as a field code:
    // /opt/a%b stays bare as /opt/a%%b, while a b$ becomes "a b\$".
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (!plain) out += '"';
  return out;
}

std::string error_text(GError* raw) {
  // Takes ownership of the error so it is freed on return; a null error gives a generic message.
  GErrorPtr error(raw);
  return error ? error->message : "unknown error";
}

}  // namespace

std::optional<std::filesystem::path> autostart_folder() {
  // A relative XDG_CONFIG_HOME is ignored and the home folder is used instead.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return std::filesystem::path(config) / "autostart";
  }
  const auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / ".config" / "autostart";
}

std::filesystem::path autostart_file(const std::filesystem::path& folder,
                                     const std::string& identifier) {
  return folder / (identifier + ".desktop");
}

std::string exec_line(const std::vector<std::string>& command) {
  std::string line;
  for (const auto& argument : command) {
    if (!line.empty()) line += ' ';
    line += quoted(argument);
  }
  return line;
}

std::string autostart_entry(const AppConfig& config, const std::vector<std::string>& command) {
  GKeyFilePtr file(g_key_file_new());
  // Set as strings, so the key file escapes what its own format needs.
  g_key_file_set_string(file.get(), kGroup, "Type", "Application");
  g_key_file_set_string(file.get(), kGroup, "Name", config.product_name.c_str());
  g_key_file_set_string(file.get(), kGroup, "Exec", exec_line(command).c_str());
  g_key_file_set_string(file.get(), kGroup, "Icon", config.identifier.c_str());
  g_key_file_set_string(file.get(), kGroup, "Terminal", "false");
  g_key_file_set_string(file.get(), kGroup, "X-GNOME-Autostart-enabled", "true");
  gsize length = 0;
  GCharPtr text(g_key_file_to_data(file.get(), &length, nullptr));
  return std::string(text.get(), length);
}

Status write_autostart(const std::filesystem::path& file, const std::string& entry) {
  const std::string folder = file.parent_path().string();
  // A missing folder is made private (0700); an existing folder's mode is left as it is.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return std::unexpected(folder + ": " + std::strerror(errno));
  }
  GError* raw = nullptr;
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                        G_FILE_SET_CONTENTS_DURABLE);
  // GLib writes a temporary file beside the target and renames it over, so a reader sees either
  // the old entry or the whole new one; the error it sets is freed in error_text.
  if (!g_file_set_contents_full(file.c_str(), entry.data(), static_cast<gssize>(entry.size()),
                                flags, 0644, &raw)) {
    return std::unexpected(error_text(raw));
  }
  return {};
}

Status remove_autostart(const std::filesystem::path& file) {
  // A missing file counts as removed, so disabling twice succeeds.
  if (g_unlink(file.c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(file.string() + ": " + std::strerror(errno));
  }
  return {};
}

bool autostart_enabled(const std::filesystem::path& file) {
  GKeyFilePtr entry(g_key_file_new());
  if (!g_key_file_load_from_file(entry.get(), file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    return false;
  }
  // A key that is absent or not a boolean reads as false.
  const bool hidden = g_key_file_get_boolean(entry.get(), kGroup, "Hidden", nullptr);
  // Only a present key that does not read as true switches the entry off, so a key holding a
  // non-boolean value also counts as disabled; an unreadable file counts as not enabled.
  const bool switched_off =
      g_key_file_has_key(entry.get(), kGroup, "X-GNOME-Autostart-enabled", nullptr) &&
      !g_key_file_get_boolean(entry.get(), kGroup, "X-GNOME-Autostart-enabled", nullptr);
  return !hidden && !switched_off;
}

namespace {

// The program's autostart entry, or the call refused.
std::optional<std::filesystem::path> entry_of(OperationCall& call) {
  const auto folder = autostart_folder();
  if (!folder) {
    call.responder.reject("no home folder for the autostart entry");
    return std::nullopt;
  }
  return autostart_file(*folder, call.app.config().identifier);
}

void is_enabled(OperationCall& call) {
  if (const auto file = entry_of(call))
    call.responder.resolve(autostart_enabled(*file) ? "true" : "false");
}

void disable(OperationCall& call) {
  if (const auto file = entry_of(call)) answer_done(call.responder, remove_autostart(*file));
}

void enable(OperationCall& call) {
  const auto file = entry_of(call);
  if (!file) return;
  const GtkApp& app = call.app;
  if (app.executable().empty()) return call.responder.reject("the program's own file is not known");
  // The command is the program file followed by the arguments of every AutostartPlugin, in plugin
  // order.
  std::vector<std::string> command{app.executable()};
  for (const auto& plugin : app.plugins()) {
    if (const auto* autostart = std::get_if<AutostartPlugin>(&plugin)) {
      command.insert(command.end(), autostart->args.begin(), autostart->args.end());
    }
  }
  answer_done(call.responder, write_autostart(*file, autostart_entry(app.config(), command)));
}

// clang-format off
constexpr Operation kAutostart[] = {
    {"enable", enable},
    {"disable", disable},
    {"is_enabled", is_enabled},
};
// clang-format on

}  // namespace

std::span<const Operation> autostart_operations() {
  return kAutostart;
}

}  // namespace salvek::platform::gtk
