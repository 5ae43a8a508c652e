// startup_bench: the program's start-up cost, measured on the real shell.
//
// The parent plays the desktop's tray host (a StatusNotifierWatcher on the
// session bus), takes the monotonic time, then starts itself again as a child
// that runs the program's start (plug-ins, context thread, build, setup) and
// reports when the main page has finished loading, and the figures of its
// process tree with the main window open and after that window was closed
// (the tray keeps the process). A hidden start is measured on the program
// itself, since this bench links the web engine for its page checks. Each
// line gives resident memory (RSS, PSS), threads, the libraries mapped and
// whether the web engine's are among them. Needs a display and a session bus
// (xvfb-run, dbus-run-session).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gtk/shell.hpp"
#include "platform/gtk/testing.hpp"
#include "src/start/lib.hpp"
#include "test_watcher.hpp"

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
std::pair<Memory, Memory> tree_memory(const std::string& self) {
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

// The shared libraries a process maps, and whether the web engine's (the
// view's or its JavaScript engine's) are among them.
std::pair<std::size_t, bool> libraries_of(const std::string& pid) {
  std::ifstream maps("/proc/" + pid + "/maps");
  std::set<std::string> files;
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      files.insert(line.substr(slash));
    }
  }
  const bool web = std::ranges::any_of(files, [](const std::string& f) {
    return f.find("libwebkit2gtk") != std::string::npos ||
           f.find("libjavascriptcoregtk") != std::string::npos;
  });
  return {files.size(), web};
}

void report(const char* what, const std::string& pid) {
  const auto [own, tree] = tree_memory(pid);
  const auto [libraries, web] = libraries_of(pid);
  std::printf(
      "%s: program RSS %.1f MiB (private %.1f MiB), PSS %.1f MiB, %ld threads, %zu libraries, "
      "web engine %s; with its web processes RSS %.1f MiB, PSS %.1f MiB\n",
      what, own.rss / 1024.0, proc_kib(pid, "status", "RssAnon:") / 1024.0, own.pss / 1024.0,
      proc_kib(pid, "status", "Threads:"), libraries, web ? "mapped" : "not mapped",
      tree.rss / 1024.0, tree.pss / 1024.0);
  std::fflush(stdout);
}

int child(long long started_ns) {
  char name[] = "salvek";
  char* argv[] = {name};
  auto shell = salvek::platform::gtk::make_shell(1, argv);
  auto app = salvek::start(*shell);
  if (!app) {
    std::fprintf(stderr, "start failed: %s\n", app.error().c_str());
    return 1;
  }
  namespace t = salvek::platform::gtk::testing;
  if (!t::pump_until([&] { return t::page_loaded(**app, "main"); }, 60s)) {
    std::fprintf(stderr, "the main page did not load\n");
    return 1;
  }
  const double ms = static_cast<double>(now_ns() - started_ns) / 1e6;
  std::printf("exec to main page loaded: %.0f ms\n", ms);
  t::pump_until([] { return false; }, 2s);
  const std::string self = std::to_string(getpid());
  report("main window open", self);

  const auto window = (*app)->find_window("main");
  if (!window || !window->destroy()) {
    std::fprintf(stderr, "the main window could not be closed\n");
    return 1;
  }
  // Time for the web processes to end.
  t::pump_until([] { return false; }, 5s);
  report("main window closed, tray kept", self);
  return 0;
}

// Starts a child with its own data folders; `argv` is the program and its
// arguments. Its start time goes in through the environment.
pid_t spawn(std::vector<std::string> args, const std::string& data) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CACHE_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    std::vector<char*> argv;
    for (auto& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Serves the tray host's calls until the child ends; its exit status.
int wait_serving(pid_t pid) {
  int status = 0;
  salvek::testing::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5min);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int window_round(const char* self, const std::string& data) {
  return wait_serving(spawn({self, "--child", std::to_string(now_ns())}, data));
}

// The program itself, started hidden: figures once its start has settled.
int hidden_round(const std::string& data, const char* what) {
  const pid_t pid = spawn({SALVEK_BINARY, "--hidden"}, data);
  salvek::testing::wait_until([] { return false; }, 3s);
  if (waitpid(pid, nullptr, WNOHANG) != 0) {
    std::fprintf(stderr, "the hidden start ended early\n");
    return 1;
  }
  report(what, std::to_string(pid));
  kill(pid, SIGTERM);
  (void)wait_serving(pid);  // ended by the signal
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return child(std::atoll(argv[2]));
  // The desktop's tray host, so that closing the window leaves the process
  // running as it does on a desktop with a tray.
  const salvek::testing::TestWatcher host(true);
  if (!host.serving())
    std::fprintf(stderr, "no tray host: the closed-window figures are missing\n");
  std::string data = (std::filesystem::temp_directory_path() / "salvek-bench-XXXXXX").string();
  if (!mkdtemp(data.data())) return 1;
  // GTK checks for GL once per display and keeps the answer on the root
  // window: only the first GTK program on a display maps the GL stack for it.
  int failures = hidden_round(data, "hidden start, first GTK program on the display");
  for (int round = 0; round < 3; ++round)
    failures += window_round(argv[0], data) != 0;
  failures += hidden_round(data, "hidden start, no window");
  std::filesystem::remove_all(data);
  return failures == 0 ? 0 : 1;
}
