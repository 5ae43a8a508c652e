// Crash safety, measured: a child process installs packages in a loop and is
// killed with SIGKILL at random moments. After each kill a fresh reader must
// serve one published package whole (its stored manifest and every file
// byte-identical to what was published, never a mix of two), and never
// nothing once a package was installed.
//
// SALVEK_CRASH_KILLS sets the number of kills (default 200). The test prints
// where the kills landed, judged from what was on disk.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "kelm/packages/package.hpp"
#include "package_site.hpp"
#include "src/packages/package_files.hpp"
#include "temp_dir.hpp"

extern char** environ;

namespace salvek {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Publication n: three files whose bytes tell n apart, of a few MiB in all,
// so that every install step takes measurable time.
std::vector<publish::PackageFile> files_of(std::uint64_t n) {
  const std::string tag = std::to_string(n);
  return {
      {"events.json",
       R"({"n":)" + tag + R"(,"pad":")" + std::string(600'000 + n % 7 * 1000, 'e') + "\"}"},
      {"extra.json", "[" + tag + "]"},
      {"more.json", R"({"n":)" + tag + R"(,"pad":")" + std::string(300'000, 'm') + "\"}"},
  };
}

testing::Publication publication(std::uint64_t n, const std::string& channel) {
  testing::Publication p;
  // The same version and seq for two publications in a row (on the two
  // channels), so that half the installs replace a folder of the same name.
  p.package_version = static_cast<std::uint32_t>(1 + n / 2);
  p.seq = 1 + n / 2;
  p.channel = channel;
  p.created_at = "2027-01-01T00:00:00Z/" + std::to_string(n);
  p.files = files_of(n);
  return p;
}

// The publication number at the end of a created_at text.
std::optional<std::uint64_t> publication_of(std::string_view created_at) {
  const auto slash = created_at.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::stoull(std::string(created_at.substr(slash + 1)));
}

// Which install step publication n had reached when its child was killed:
// from the files it asked for, then from what is on disk.
std::string phase(const fs::path& packages, std::uint64_t n, std::size_t files_asked,
                  const std::optional<Installed>& record) {
  if (files_asked < 3) return "4 fetching and writing file " + std::to_string(files_asked + 1);
  const auto p = publication(n, "stable");
  const std::string name = std::to_string(p.package_version) + "-" + std::to_string(p.seq);
  if (record && publication_of(record->created_at) == n) {
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(packages))
      folders += entry.is_directory() ? 1 : 0;
    return folders > 1 ? "9 recorded, pruning" : "9-10 recorded and pruned";
  }
  const fs::path placed = packages / name / "manifest.json";
  std::error_code ignored;
  if (fs::exists(placed, ignored)) {
    std::ifstream in(placed, std::ios::binary);
    const auto stored = kelm::read_manifest(std::string{std::istreambuf_iterator<char>(in), {}});
    if (stored && publication_of(stored->created_at) == n) return "7-8 moved into place, recording";
  }
  if (fs::exists(packages / (name + ".partial") / "manifest.json", ignored)) {
    return "5-7 staged whole, moving into place";
  }
  return "4-5 writing the last file and the manifest";
}

class PackageCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string keys = "[" + publish::key_list_entry(site_.key()) + "]";
    std::ofstream(dir_.path() / "root.pem") << site_.authority().pem();
    std::ofstream(dir_.path() / "keys.json") << keys;
    // Each manifest request starts the next publication; the files asked
    // for after it are that publication's.
    site_.server().on("/v1/stable/manifest.json",
                      [this](const auto&, auto& r) { next("stable", r); });
    site_.server().on("/v1/preview/manifest.json",
                      [this](const auto&, auto& r) { next("preview", r); });
  }

  void next(const std::string& channel, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    if (published_ == 0) first_request_ = std::chrono::steady_clock::now();
    const std::uint64_t n = published_++;
    files_asked_ = 0;
    lock.unlock();
    requested_.notify_all();
    const auto p = publication(n, channel);
    for (const auto& file : p.files) {
      auto bytes = std::make_shared<const std::string>(file.bytes);
      site_.server().on("/v1/packages/" + std::to_string(p.package_version) + "/" + file.name,
                        [this, bytes](const httplib::Request&, httplib::Response& r) {
                          {
                            std::lock_guard guard(mutex_);
                            ++files_asked_;
                          }
                          r.set_content(*bytes, "application/json");
                        });
    }
    response.set_content(site_.manifest(p), "application/json");
  }

  pid_t spawn_child() {
    const std::string base = site_.base();
    const std::string pem = (dir_.path() / "root.pem").string();
    const std::string keys = (dir_.path() / "keys.json").string();
    const char* argv[] = {SALVEK_CRASH_CHILD, base.c_str(), pem.c_str(), keys.c_str(), nullptr};
    std::vector<std::string> env_text = {"XDG_DATA_HOME=" + data_.path().string()};
    std::vector<char*> env;
    for (auto& e : env_text)
      env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, SALVEK_CRASH_CHILD, &actions, nullptr,
                                  const_cast<char* const*>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    return pid;
  }

  std::uint64_t requests() {
    std::lock_guard lock(mutex_);
    return published_;
  }
  bool wait_for_request(std::uint64_t before) {
    std::unique_lock lock(mutex_);
    return requested_.wait_for(lock, 10s, [&] { return published_ > before; });
  }

  static void kill_child(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }

  // The package a fresh reader serves, checked whole against what was
  // published; its publication number.
  std::optional<std::uint64_t> served_package() {
    const platform::App& app = reader_;
    const auto installed = load_installed(app);
    if (!installed) return std::nullopt;
    const auto stored = read_package_file(app, "events.json");
    EXPECT_TRUE(stored) << "the record names a folder without its events";
    if (!stored) return std::nullopt;
    const std::uint64_t n = std::stoull(stored->substr(5, stored->find(',') - 5));
    std::ifstream in(installed->first / "manifest.json", std::ios::binary);
    const std::string manifest{std::istreambuf_iterator<char>(in), {}};
    const auto read = kelm::read_manifest(manifest);
    EXPECT_TRUE(read) << "stored manifest does not read";
    if (!read) return std::nullopt;
    const auto p = publication(n, read->channel);
    EXPECT_EQ(manifest, site_.manifest(p)) << "manifest of another publication than its files";
    for (const auto& file : p.files) {
      EXPECT_EQ(read_package_file(app, file.name), file.bytes) << file.name << " of " << n;
    }
    return n;
  }

  testing::TempDir data_;
  testing::TempDir dir_;
  testing::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().c_str()};
  testing::PackageSite site_;
  // Reads what the child left; it keeps nothing between reads.
  platform::fake::FakeApp reader_{make_context(), {"salvek"}, dispatch_command};
  std::mutex mutex_;
  std::condition_variable requested_;
  std::uint64_t published_ = 0;  // manifests asked for so far
  std::size_t files_asked_ = 0;  // of the latest publication
  std::chrono::steady_clock::time_point first_request_;
};

TEST_F(PackageCrash, AKilledInstallLeavesTheOldPackageOrTheNewOneWhole) {
  int kills = 200;
  if (const char* text = std::getenv("SALVEK_CRASH_KILLS")) kills = std::atoi(text);
  const fs::path packages = data_.path() / "org.salvek.Salvek" / "packages";

  // A first package, and how long one install takes.
  const pid_t first = spawn_child();
  ASSERT_TRUE(wait_for_request(0));
  while (!fs::exists(packages / "state.json"))
    std::this_thread::sleep_for(1ms);
  const auto first_install = std::chrono::steady_clock::now() - first_request_;
  std::this_thread::sleep_for(3 * first_install);
  kill_child(first);
  ASSERT_TRUE(served_package());
  const std::uint64_t installs_before = requests();
  // A little past one install, so that some kills land after it ends.
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(first_install * 1.2);

  std::mt19937 random(20261213);
  std::uniform_int_distribution<std::int64_t> delay(0, window.count());
  std::map<std::string, int> landed;
  for (int i = 0; i < kills; ++i) {
    const std::uint64_t before = requests();
    const pid_t child = spawn_child();
    // The child's start-up is not part of an install: the random moment is
    // counted from its first request.
    ASSERT_TRUE(wait_for_request(before)) << "the child asked for nothing";
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill_child(child);
    std::uint64_t n = 0;
    std::size_t files_asked = 0;
    {
      std::lock_guard lock(mutex_);
      n = published_ - 1;
      files_asked = files_asked_;
    }
    const auto record = read_installed(reader_);
    ++landed[phase(packages, n, files_asked,
                   record ? std::optional(record->second) : std::nullopt)];
    ASSERT_TRUE(served_package()) << "nothing served after kill " << i;
  }
  std::cout << kills << " kills; " << requests() - installs_before
            << " installs started; where the kills landed:\n";
  for (const auto& [where, count] : landed)
    std::cout << "  " << count << "  " << where << "\n";
}

}  // namespace
}  // namespace salvek
