// The program started over the fake shell with a data folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake.hpp"
#include "src/start/lib.hpp"
#include "temp_dir.hpp"

namespace salvek::testing {

class Program : public ::testing::Test {
 protected:
  // Runs the whole start (plug-ins, context, setup) and gives the app.
  std::shared_ptr<platform::fake::FakeApp> launch(std::vector<std::string> args = {"salvek"}) {
    platform::fake::FakeShell shell(std::move(args));
    auto app = start(shell);
    EXPECT_TRUE(app) << (app ? "" : app.error());
    return shell.record().app;
  }

  std::filesystem::path folder() const { return data_.path() / "org.salvek.Salvek"; }
  std::filesystem::path state_file() const { return folder() / "shell-state.json"; }

  void save(std::string_view bytes) const {
    std::filesystem::create_directories(folder());
    std::ofstream(state_file(), std::ios::binary) << bytes;
  }
  // The file's bytes, or none when there is no file.
  std::optional<std::string> saved() const {
    std::ifstream in(state_file(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  TempDir data_;
  ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().c_str()};
};

}  // namespace salvek::testing
