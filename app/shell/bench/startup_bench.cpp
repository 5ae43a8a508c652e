// startup_bench: the program's start-up cost, measured on the real shell.
//
// The parent takes the monotonic time, then starts itself again as a child
// that runs the program's start (plug-ins, context thread, build, setup) and
// reports when the main page has finished loading, and the resident memory of
// its process tree: with the main window open, and after a hidden start that
// opens no window. Needs a display (xvfb-run).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/gtk/shell.hpp"
#include "platform/gtk/testing.hpp"
#include "src/lib.hpp"

namespace {

using namespace std::chrono_literals;

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One "Key: N kB" figure of a process from a /proc file, in KiB.
long proc_kib(const std::string& pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + pid + "/" + file);
  std::string word;
  while (in >> word) {
    if (word == key) {
      long value = 0;
      in >> value;
      return value;
    }
    in.ignore(4096, '\n');
  }
  return 0;
}

struct Memory {
  long rss = 0;  // resident, shared library pages counted in full
  long pss = 0;  // resident, shared pages divided among the processes mapping them
  Memory& operator+=(const Memory& o) {
    rss += o.rss;
    pss += o.pss;
    return *this;
  }
};

Memory memory_of(const std::string& pid) {
  return {proc_kib(pid, "status", "VmRSS:"), proc_kib(pid, "smaps_rollup", "Pss:")};
}

// The process itself and every descendant (the web and network processes).
std::pair<Memory, Memory> tree_memory() {
  std::map<std::string, std::string> parent;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    long ppid;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2) {
      parent[pid] = std::to_string(ppid);
    }
  }
  const std::string self = std::to_string(getpid());
  const Memory own = memory_of(self);
  Memory total;
  for (const auto& [pid, ppid] : parent) {
    for (std::string p = pid; !p.empty();) {
      if (p == self) {
        total += memory_of(pid);
        break;
      }
      const auto it = parent.find(p);
      p = it == parent.end() || it->second == "0" ? "" : it->second;
    }
  }
  return {own, total};
}

void report(const char* what, const std::pair<Memory, Memory>& m) {
  std::printf(
      "%s: program RSS %.1f MiB, PSS %.1f MiB; with its web processes RSS %.1f MiB, "
      "PSS %.1f MiB\n",
      what, m.first.rss / 1024.0, m.first.pss / 1024.0, m.second.rss / 1024.0,
      m.second.pss / 1024.0);
}

int child(bool hidden, long long started_ns) {
  char name[] = "salvek";
  char flag[] = "--hidden";
  char* argv[] = {name, flag};
  auto shell = salvek::platform::gtk::make_shell(hidden ? 2 : 1, argv);
  auto app = salvek::start(*shell);
  if (!app) {
    std::fprintf(stderr, "start failed: %s\n", app.error().c_str());
    return 1;
  }
  namespace t = salvek::platform::gtk::testing;
  if (hidden) {
    t::pump_until([] { return false; }, 2s);
    report("hidden start, no window", tree_memory());
    return 0;
  }
  if (!t::pump_until([&] { return t::page_loaded(**app, "main"); }, 60s)) {
    std::fprintf(stderr, "the main page did not load\n");
    return 1;
  }
  const double ms = static_cast<double>(now_ns() - started_ns) / 1e6;
  std::printf("exec to main page loaded: %.0f ms\n", ms);
  t::pump_until([] { return false; }, 2s);
  report("main window open", tree_memory());
  return 0;
}

int run_child(const char* self, const char* mode, const std::string& data) {
  const std::string started = std::to_string(now_ns());
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CACHE_HOME", data.c_str(), 1);
    execl(self, self, "--child", mode, started.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") {
    return child(std::string(argv[2]) == "hidden", std::atoll(argv[3]));
  }
  std::string data = (std::filesystem::temp_directory_path() / "salvek-bench-XXXXXX").string();
  if (!mkdtemp(data.data())) return 1;
  int failures = 0;
  for (int round = 0; round < 3; ++round)
    failures += run_child(argv[0], "window", data) != 0;
  failures += run_child(argv[0], "hidden", data) != 0;
  std::filesystem::remove_all(data);
  return failures == 0 ? 0 : 1;
}
