// Keys and signatures made by Debian's minisign tool, the real peer for the
// format: a key pair without a password in a folder of the test's own.
#pragma once

#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "temp_dir.hpp"

namespace salvek::testing {

class MinisignTool {
 public:
  MinisignTool() { run("minisign -G -W -p " + path("key.pub") + " -s " + path("key.secret")); }

  // Base64 of the whole public key file, as the program carries its key.
  std::string public_key_base64() const {
    const std::string file = read(path("key.pub"));
    std::string out(sodium_base64_ENCODED_LEN(file.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(file.data()),
                      file.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
  }

  // The signature file of `bytes`: prehashed ("ED") unless `legacy` ("Ed").
  std::string sign(std::string_view bytes, bool legacy = false,
                   const std::string& trusted_comment = "salvek update") const {
    std::ofstream(path("signed")) << bytes;
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + path("key.secret") + " -m " +
        path("signed") + " -x " + path("signed.minisig") + " -t '" + trusted_comment + "'");
    return read(path("signed.minisig"));
  }

 private:
  std::string path(const char* name) const { return (dir_.path() / name).string(); }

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

  TempDir dir_;
};

}  // namespace salvek::testing
