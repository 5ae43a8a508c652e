// salvek-publish: makes signed event packages for the data server.
//
//   salvek-publish keygen ID SECRET_FILE
//       new key pair; the secret goes to SECRET_FILE (created, mode 0600,
//       never overwritten); the key list entry is printed.
//   salvek-publish manifest FOLDER --channel C --package-version N --seq N
//                  --created-at TIME --min-app-version V [--rollback-of N]
//       the unsigned manifest of every file in FOLDER, by name.
//   salvek-publish sign MANIFEST_FILE SECRET_FILE
//       the manifest with "key_id" and "signature", in canonical form.
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "signer.hpp"

namespace {

using salvek::publish::SigningKey;

// Exit status 2 marks a malformed command line, unlike the 1 that fail returns when a valid
// command could not be carried out.
int usage() {
  std::cerr << "usage: salvek-publish keygen ID SECRET_FILE\n"
               "       salvek-publish manifest FOLDER --channel C --package-version N --seq N\n"
               "                      --created-at TIME --min-app-version V [--rollback-of N]\n"
               "       salvek-publish sign MANIFEST_FILE SECRET_FILE\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "salvek-publish: " << message << "\n";
  return 1;
}

// Binary mode passes the bytes through unchanged, which the manifest's hashes and sizes depend on;
// nullopt means the file could not be opened.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Accepts only text that is entirely one number of type T: "12x", an empty string, any sign on an
// unsigned type, or "4294967296" for std::uint32_t all give nullopt.
template <class T>
std::optional<T> number(const std::string& text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int keygen(const std::string& id, const std::string& secret_file) {
  const SigningKey key = salvek::publish::generate_key(id);
  const std::string text = salvek::publish::key_file_text(key);
  // O_EXCL makes open fail when SECRET_FILE already exists, so an existing secret is never
  // replaced; mode 0600, narrowed further by the umask, leaves the file to its owner.
  const int fd = ::open(secret_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(secret_file + ": " + std::strerror(errno));
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close is checked as well as write, and the key list entry is printed only after both have
  // succeeded.
  if (::close(fd) != 0 || !written) return fail(secret_file + ": write failed");
  std::cout << salvek::publish::key_list_entry(key) << "\n";
  return 0;
}

int manifest(const std::string& folder, const std::vector<std::string>& options) {
  std::map<std::string, std::string> values;
  // Options are read as name/value pairs; a repeated name keeps its last value, and a trailing
  // name without a value is skipped here and caught just below.
  for (std::size_t i = 0; i + 1 < options.size(); i += 2)
    values[options[i]] = options[i + 1];
  if (options.size() % 2 != 0) return usage();
  kelm::Manifest fields;
  // Each option read is erased, so whatever remains in values afterwards is a name the command
  // does not know.
  const auto take = [&](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    std::string value = it->second;
    values.erase(it);
    return value;
  };
  const auto channel = take("--channel");
  const auto version = take("--package-version");
  const auto seq = take("--seq");
  const auto created_at = take("--created-at");
  const auto min_app = take("--min-app-version");
  const auto rollback_of = take("--rollback-of");
  // Every option except --rollback-of is required.
  if (!values.empty() || !channel || !version || !seq || !created_at || !min_app) return usage();
  const auto version_number = number<std::uint32_t>(*version);
  const auto seq_number = number<std::uint64_t>(*seq);
  if (!version_number || !seq_number) return fail("--package-version and --seq take numbers");
  fields.channel = *channel;
  fields.package_version = *version_number;
  fields.seq = *seq_number;
  fields.created_at = *created_at;
  fields.min_app_version = *min_app;
  if (rollback_of) {
    fields.rollback_of = number<std::uint32_t>(*rollback_of);
    if (!fields.rollback_of) return fail("--rollback-of takes a number");
  }

  std::vector<salvek::publish::PackageFile> files;
  std::error_code error;
  // With the error_code form, a folder that cannot be opened sets error and yields no entries
  // instead of throwing; subfolders and other entries that are not regular files are skipped, not
  // entered.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    auto bytes = read_whole(entry.path());
    if (!bytes) return fail(entry.path().string() + ": cannot be read");
    files.push_back({entry.path().filename().string(), std::move(*bytes)});
  }
  if (error) return fail(folder + ": " + error.message());
  // Directory order is not fixed, so sorting by name makes the same folder give the same manifest;
  // the comparison is byte-wise, so "B.txt" comes before "a.txt".
  std::ranges::sort(files, {}, &salvek::publish::PackageFile::name);
  auto text = salvek::publish::build_manifest(fields, files);
  if (!text) return fail(text.error());
  std::cout << *text << "\n";
  return 0;
}

int sign(const std::string& manifest_file, const std::string& secret_file) {
  const auto manifest_text = read_whole(manifest_file);
  if (!manifest_text) return fail(manifest_file + ": cannot be read");
  const auto key_text = read_whole(secret_file);
  if (!key_text) return fail(secret_file + ": cannot be read");
  const auto key = salvek::publish::parse_key_file(*key_text);
  if (!key) return fail(key.error());
  const auto signed_text = salvek::publish::sign_manifest(*manifest_text, *key);
  if (!signed_text) return fail(signed_text.error());
  std::cout << *signed_text << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // libsodium must be initialised before any key is made or used.
  if (sodium_init() < 0) return fail("libsodium cannot be initialised");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // keygen and sign need exactly two arguments; manifest takes any number after the folder and
  // checks them itself.
  if (args.size() == 3 && args[0] == "keygen") return keygen(args[1], args[2]);
  if (args.size() >= 2 && args[0] == "manifest") {
    return manifest(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (args.size() == 3 && args[0] == "sign") return sign(args[1], args[2]);
  return usage();
}
