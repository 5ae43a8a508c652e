// Installs packages in a loop until it is killed: the victim of the crash
// test. Arguments: the data server's base address, a PEM file of the test's
// root authority, a file with the key list. The data folder comes from
// XDG_DATA_HOME, as the program's does.
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "kelm/events/builtin_package.hpp"
#include "platform/curl/curl_http.hpp"
#include "platform/fake/fake.hpp"
#include "src/commands/dispatch.hpp"
#include "src/notifier/notifier.hpp"
#include "src/packages/packages.hpp"
#include "src/start/config.hpp"

namespace {

std::string read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: package_crash_child BASE_ADDRESS ROOT_PEM KEYS_JSON\n";
    return 2;
  }
  auto app = std::make_shared<salvek::platform::fake::FakeApp>(
      salvek::make_context(), std::vector<std::string>{"salvek"}, salvek::dispatch_command);
  salvek::platform::manage(*app, std::make_shared<salvek::PackageService>(salvek::PackageConfig{
                                     argv[1], std::chrono::seconds(30), read_whole(argv[3])}));
  salvek::platform::manage(*app, salvek::platform::curl::make_http(read_whole(argv[2])));
  // Each install hands its events to the notifier, as in the program.
  salvek::platform::manage(
      *app, salvek::make_notifier(std::string(kelm::builtin_package_text()),
                                  "/nonexistent/notified.json", salvek::ShellState{}));
  for (unsigned i = 0;; ++i) {
    // Alternating channels: every check installs, and every other one
    // replaces a folder of the same name.
    const auto result = salvek::check_package(app, i % 2 == 0 ? "stable" : "preview");
    if (!result) std::cerr << result.error() << "\n";
  }
}
