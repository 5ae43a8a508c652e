// The real program started as a child under the test run's display and
// private session bus, with data folders of its own; every child still
// running at the end is stopped.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.hpp"

namespace salvek::testing {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kWait = 30s;
constexpr char kBusName[] = "org.salvek.Salvek.SingleInstance";

template <class F>
bool eventually_within(F done, std::chrono::milliseconds timeout = kWait) {
  const auto end = SteadyClock::now() + timeout;
  while (!done()) {
    if (SteadyClock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Whether the name has an owner on the session bus.
inline bool name_owned(const char* name = kBusName) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      &error);
  g_object_unref(bus);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

class Instance : public ::testing::Test {
 protected:
  ~Instance() override {
    for (const pid_t pid : started_) {
      if (::waitpid(pid, nullptr, WNOHANG) != 0) continue;
      ::kill(pid, SIGTERM);
      if (!exited(pid, 10s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }

  // `env` entries ("NAME=value") replace the test's own of the same name.
  pid_t start(std::vector<std::string> args, std::vector<std::string> env_override = {},
              const char* program = SALVEK_BINARY) {
    args.insert(args.begin(), program);
    for (const char* name : {"XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_CONFIG_HOME="}) {
      env_override.push_back(name + home_.path().string());
    }
    // Everything the child needs is made before the fork: the bus library
    // runs threads in this process.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      const bool replaced = std::ranges::any_of(env_override, [&](const std::string& o) {
        return entry.starts_with(o.substr(0, o.find('=') + 1));
      });
      if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), env_override.begin(), env_override.end());
    std::vector<char*> argv;
    for (auto& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    started_.push_back(pid);
    return pid;
  }

  // The exit code once the process has ended, or none after the time-out.
  std::optional<int> exit_code(pid_t pid, std::chrono::milliseconds timeout = kWait) {
    std::optional<int> code;
    eventually_within(
        [&] {
          int status = 0;
          if (::waitpid(pid, &status, WNOHANG) != pid) return false;
          code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        timeout);
    return code;
  }

  bool exited(pid_t pid, std::chrono::milliseconds timeout) {
    return exit_code(pid, timeout).has_value();
  }

  static bool running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

  // A first start that has claimed the name and finished its setup: the
  // answer to a second start's hand-over comes from its main loop.
  pid_t start_first(std::vector<std::string> args) {
    EXPECT_FALSE(name_owned()) << "another instance is running on this bus";
    const pid_t first = start(std::move(args));
    EXPECT_TRUE(eventually_within([&] { return name_owned() || !running(first); }));
    EXPECT_TRUE(running(first));
    EXPECT_EQ(exit_code(start({"--hidden"})), 0);
    return first;
  }

  std::filesystem::path state_file() const {
    return home_.path() / "org.salvek.Salvek" / "shell-state.json";
  }
  std::filesystem::path ledger_file() const {
    return home_.path() / "org.salvek.Salvek" / "notified.json";
  }
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  TempDir home_;
  std::vector<pid_t> started_;
};

}  // namespace salvek::testing
