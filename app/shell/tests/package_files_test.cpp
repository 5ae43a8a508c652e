// The installed package's read side over files written by hand: which record
// counts, which files are handed out, the page's answers, and pruning.
#include "src/packages/package_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kelm/json/json_record.hpp"
#include "platform/fake/fake.hpp"
#include "src/commands/dispatch.hpp"
#include "src/start/config.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

namespace fs = std::filesystem;

// The stored manifest lists only events.json and extra.json, so those two names are the only ones
// the reads below may hand out. Its sha256 and bytes fields do not match the files install()
// writes, yet events.json still reads back, so the read side goes by the listing alone and not by
// these fields.
constexpr std::string_view kManifest =
    R"({"schema_version":1,"package_version":7,"channel":"stable","seq":31,)"
    R"("created_at":"2026-11-12T23:52:26Z","min_app_version":"0",)"
    R"("files":[{"name":"events.json","sha256":"00","bytes":2},)"
    R"({"name":"extra.json","sha256":"00","bytes":2}],"key_id":"k","signature":"s"})";

// Each test gets a fresh temporary data folder with XDG_DATA_HOME pointed at it. data_ and xdg_
// are declared before app_, so both exist before the app is built.
class PackageFiles : public ::testing::Test {
 protected:
  // This is the folder the app reads packages from: load_installed returns a path beneath it.
  fs::path packages() const { return data_.path() / "org.salvek.Salvek" / "packages"; }

  // Creates missing parent folders, so a test can drop a file into a folder that does not exist
  // yet. An existing file is overwritten.
  void write(const fs::path& path, std::string_view bytes) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Rewrites state.json as channel stable, seq 31, version 7. dir and created_at are spliced in
  // unescaped, so a value such as "7-31/../x" reaches the JSON exactly as written.
  void record(std::string_view created_at, std::string_view dir = "7-31") const {
    write(packages() / "state.json", R"({"channel":"stable","seq":31,"package_version":7,"dir":")" +
                                         std::string(dir) + R"(","created_at":")" +
                                         std::string(created_at) + "\"}");
  }
  // A package in 7-31 made at the built-in package's time.
  void install() const {
    record("2026-11-12T23:52:26Z");
    write(packages() / "7-31" / "manifest.json", kManifest);
    write(packages() / "7-31" / "events.json", "{\"events\":[]}");
    write(packages() / "7-31" / "extra.json", "[]");
    // Present on disk but absent from the manifest, so it shows that a file merely being in the
    // folder is not enough.
    write(packages() / "7-31" / "unlisted.json", "{}");
  }

  testing::TempDir data_;
  testing::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().c_str()};
  platform::fake::FakeApp app_{make_context(), {"salvek"}, dispatch_command};
};

// With no state.json, every reader gives nullopt rather than an error.
TEST_F(PackageFiles, NothingInstalledGivesNone) {
  EXPECT_EQ(package_info(app_), std::nullopt);
  EXPECT_EQ(read_package_file(app_, "events.json"), std::nullopt);
  EXPECT_EQ(load_installed(app_), std::nullopt);
}

TEST_F(PackageFiles, APackageCountsWhenMadeNoEarlierThanTheBuiltInOne) {
  // The built-in time is pinned so the cases below can sit exactly on it or one second either
  // side.
  EXPECT_EQ(builtin_created_at(), "2026-11-12T23:52:26Z");
  install();
  struct Case {
    const char* created_at;
    bool counts;
  };
  // Every outcome here fits a byte-by-byte comparison of created_at against the built-in time,
  // with no date parsing. The same text counts, one second earlier does not, a missing Z sorts
  // before it and does not count, a trailing extra character counts, "2027" counts, and the empty
  // text does not.
  for (const auto& c : {Case{"2026-11-12T23:52:26Z", true}, Case{"2026-11-12T23:52:25Z", false},
                        Case{"2026-11-12T23:52:26", false}, Case{"2026-11-12T23:52:26Z+", true},
                        Case{"", false}, Case{"2027", true}, Case{"\xC3\xA9", true}}) {
    // Only state.json is rewritten each pass; the 7-31 folder stays as install() left it.
    record(c.created_at);
    EXPECT_EQ(load_installed(app_).has_value(), c.counts) << c.created_at;
    EXPECT_EQ(package_info(app_).has_value(), c.counts) << c.created_at;
    // read_installed ignores the time rule, which only load_installed and package_info apply.
    EXPECT_EQ(read_installed(app_).has_value(), true) << "the raw record reads either way";
  }
  record("2026-11-12T23:52:26Z");
  const auto installed = load_installed(app_);
  ASSERT_TRUE(installed);
  // The first member of the pair is the package folder that the record names.
  EXPECT_EQ(installed->first, packages() / "7-31");
  const auto info = package_info(app_);
  ASSERT_TRUE(info);
  // package_info serializes with camelCase keys and leaves out dir.
  EXPECT_EQ(
      kelm::json::to_json(*info),
      R"({"channel":"stable","packageVersion":7,"seq":31,"createdAt":"2026-11-12T23:52:26Z"})");
}

TEST_F(PackageFiles, HandsOutOnlyFilesTheStoredManifestLists) {
  install();
  EXPECT_EQ(read_package_file(app_, "events.json"), "{\"events\":[]}");
  EXPECT_EQ(read_package_file(app_, "extra.json"), "[]");
  // Refused: a name on disk but not listed, state.json, a path out of the folder, the manifest
  // itself, a "./" prefix, a case change, and the empty name. Together they show names are matched
  // exactly against the listing.
  for (const char* name : {"unlisted.json", "state.json", "../state.json", "manifest.json",
                           "./events.json", "EVENTS.json", ""}) {
    EXPECT_EQ(read_package_file(app_, name), std::nullopt) << name;
  }

  fs::remove(packages() / "7-31" / "extra.json");
  // A name that is listed but missing from disk gives nullopt rather than an error.
  EXPECT_EQ(read_package_file(app_, "extra.json"), std::nullopt);
  write(packages() / "7-31" / "extra.json", "[\"\xFF\"]");
  EXPECT_EQ(read_package_file(app_, "extra.json"), std::nullopt) << "not UTF-8";

  // A stored manifest that no longer reads: no files, but the record stands.
  write(packages() / "7-31" / "manifest.json", R"({"files":[]})");
  // Without the required members the manifest no longer reads, so no file is handed out.
  EXPECT_EQ(read_package_file(app_, "events.json"), std::nullopt);
  // package_info still answers because it comes from state.json, not from the manifest.
  EXPECT_TRUE(package_info(app_));
}

TEST_F(PackageFiles, ARecordMustNameOneFolderOfItsOwn) {
  install();
  write(packages() / "x" / "manifest.json", kManifest);
  write(packages() / "x" / "events.json", "{}");
  // x holds a valid manifest, yet a dir that climbs out through ".." is refused.
  record("2026-11-12T23:52:26Z", "7-31/../x");
  EXPECT_EQ(read_installed(app_), std::nullopt);
  // The parent, the folder itself, the empty name and an absolute path are each refused.
  for (const char* dir : {"..", ".", "", "/tmp"}) {
    record("2026-11-12T23:52:26Z", dir);
    EXPECT_EQ(read_installed(app_), std::nullopt) << dir;
  }
  // seq appears twice with the same value; the duplicate key alone makes the record unreadable.
  write(packages() / "state.json", R"({"channel":"stable","seq":31,"package_version":7,)"
                                   R"("dir":"7-31","created_at":"2026-11-12T23:52:26Z","seq":31})");
  EXPECT_EQ(read_installed(app_), std::nullopt) << "a repeated key";
}

TEST_F(PackageFiles, PruningKeepsOneFolderAndEveryFile) {
  install();
  // The setup gives pruning four kinds of entry: an older version folder, a staging folder for the
  // kept name, a plain file, and below a symlink to a folder outside.
  write(packages() / "6-20" / "events.json", "{}");
  write(packages() / "7-31.partial" / "events.json", "{}");
  write(packages() / "notes.txt", "");
  testing::TempDir outside;
  write(outside.path() / "keep.json", "{}");
  fs::create_directory_symlink(outside.path(), packages() / "link");
  // Only the named folder survives among folders and links; plain files such as notes.txt and
  // state.json stay.
  prune_package_dirs(packages(), "7-31");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(packages()))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"7-31", "notes.txt", "state.json"}));
  // The link is removed without following it, so the folder it points at keeps its contents.
  EXPECT_TRUE(fs::exists(outside.path() / "keep.json")) << "a link goes, not what it points at";
  prune_package_dirs(data_.path() / "missing", "7-31");  // nothing to list: nothing happens
}

}  // namespace
}  // namespace salvek
