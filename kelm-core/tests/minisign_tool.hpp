// Keys and signatures made by Debian's minisign tool, the real peer for the
// format: a key pair without a password in a folder of the tool's own,
// removed with it.
#pragma once

#include <sodium.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelm::testing {

class MinisignTool {
 public:
  MinisignTool() {
    std::string pattern = (std::filesystem::temp_directory_path() / "minisign-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    run("minisign -G -W -p " + path("key.pub") + " -s " + path("key.secret"));
  }
  ~MinisignTool() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  MinisignTool(const MinisignTool&) = delete;
  MinisignTool& operator=(const MinisignTool&) = delete;

  // Base64 of the whole public key file, as the program carries its key.
  std::string public_key_base64() const {
    const std::string file = read(path("key.pub"));
    std::string out(sodium_base64_ENCODED_LEN(file.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(file.data()),
                      file.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
  }

  // The key line alone ("RW…"), as `minisign -P` takes it.
  std::string public_key_line() const {
    const std::string file = read(path("key.pub"));
    const auto start = file.find('\n') + 1;
    return file.substr(start, file.find('\n', start) - start);
  }

  // The signature file of `bytes`: prehashed ("ED") unless `legacy` ("Ed").
  std::string sign(std::string_view bytes, bool legacy = false,
                   const std::string& trusted_comment = "salvek update") const {
    std::ofstream(path("signed"), std::ios::binary) << bytes;
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + path("key.secret") + " -m " +
        path("signed") + " -x " + path("signed.minisig") + " -t '" + trusted_comment + "'");
    return read(path("signed.minisig"));
  }

  // Whether the tool itself verifies `signature` (a whole signature file) for
  // `bytes` with the public key.
  bool verifies(std::string_view bytes, std::string_view signature) const {
    std::ofstream(path("checked"), std::ios::binary) << bytes;
    std::ofstream(path("checked.minisig"), std::ios::binary) << signature;
    const std::string command = "minisign -V -q -p " + path("key.pub") + " -m " + path("checked") +
                                " -x " + path("checked.minisig") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

 private:
  std::string path(const char* name) const { return (dir_ / name).string(); }

  static void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
      throw std::runtime_error("failed: " + command);
    }
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
};

}  // namespace kelm::testing
