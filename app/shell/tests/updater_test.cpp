// The self-update against a real HTTPS server on loopback, with keys and
// signatures made by the minisign tool: a copy of a program file in a
// folder of the test's own is replaced only by a download that verifies.
#include "platform/plugins/updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "https_server.hpp"
#include "kelm/packages/minisign.hpp"
#include "minisign_tool.hpp"
#include "platform/curl/curl_http.hpp"
#include "src/start/config.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

namespace fs = std::filesystem;
using platform::plugins::check_update;
using platform::plugins::install_update;
using platform::plugins::UpdateSettings;
using platform::plugins::write_update_check;

using Installed = std::expected<std::optional<std::string>, std::string>;

// Reads the whole file as raw bytes, so the copied executable can be compared byte for byte.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sorted so the comparison does not depend on directory order; the tests use it to prove no
// temporary or downloaded file is left beside the program.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::ranges::sort(names);
  return names;
}

// Each test gets its own folder with a program copy, a loopback HTTPS server whose certificate
// comes from a test authority, a curl client that trusts only that authority, and a minisign key
// whose public half is in the settings.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of a real program file (this test's own), never the build's.
    fs::copy_file("/proc/self/exe", program_);
    // Owner-writable and executable; the install refuses files this user cannot change, and a good
    // install must keep these bits.
    fs::permissions(program_, fs::perms(0755));
    // Baseline for every check that a refused update left the program untouched.
    old_bytes_ = read_bytes(program_);
  }

  void TearDown() override {
    // Folders a test made read-only must be removable again.
    fs::permissions(folder_.path(), fs::perms(0755));
  }

  // Publishes `bytes` as version `version` with the given signature file.
  void publish(const std::string& version, const std::string& bytes, const std::string& signature,
               const std::string& extra = R"(,"notes":"Faster.")") {
    // The signature file spans lines; each newline becomes the two characters \n so it fits inside
    // a JSON string.
    std::string escaped;
    for (const char c : signature)
      escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    // `extra` is pasted verbatim before the closing brace, so the default adds notes and a test
    // can add a second "signature" key.
    server_.serve("/desktop/latest.json", R"({"version":")" + version + R"(","url":")" +
                                              server_.origin() +
                                              R"(/desktop/salvek-new",)"
                                              R"("signature":")" +
                                              escaped + "\"" + extra + "}");
    // The download is served whatever version the manifest names, so only verification decides
    // what is installed.
    server_.serve("/desktop/salvek-new", bytes);
  }

  // The relaunch callback counts its calls and returns relaunch_, which only AFailedRelaunch sets
  // to an error.
  Installed install() {
    return install_update(*http_, settings_, program_, [this]() -> platform::Status {
      ++relaunches_;
      return relaunch_;
    });
  }

  // Members initialise in declaration order: the authority before the server and client that use
  // it, key_ and server_ before settings_, folder_ before program_.
  testing::TestAuthority authority_{"Salvek Test Root"};
  testing::HttpsServer server_{authority_};
  std::shared_ptr<platform::Http> http_ = platform::curl::make_http(authority_.pem());
  // A program file signed as its publisher signs it: the version in the
  // trusted comment.
  std::string sign(const std::string& bytes, const std::string& version = "0.3.19",
                   bool legacy = false) const {
    // The publisher's trusted comment carries the version; the updater compares it with the
    // manifest's version.
    return key_.sign(bytes, legacy, "timestamp:1765670400 file:salvek version:" + version);
  }

  kelm::testing::MinisignTool key_;
  testing::TempDir folder_;
  fs::path program_ = folder_.path() / "salvek";
  std::string old_bytes_;
  UpdateSettings settings_{
      {server_.origin() + "/desktop/latest.json"}, key_.public_key_base64(), "0.3.18"};
  int relaunches_ = 0;
  platform::Status relaunch_;
  // A short script, unlike the copied binary, so a replaced file is easy to tell.
  const std::string new_bytes_ = "#!/bin/sh\necho 0.3.19\n";
};

TEST_F(Updater, CheckTellsWhetherTheManifestNamesALaterVersion) {
  struct Case {
    const char* version;
    bool available;
  };
  // Versions compare by number, not text: 0.3.9 is older than 0.3.18, and 0.3.18+1 counts as the
  // same version, not a later one.
  for (const auto& c : {Case{"0.3.19", true}, Case{"0.4", true}, Case{"1.0.0-beta", true},
                        Case{"0.3.18", false}, Case{"0.3.9", false}, Case{"0.3.18+1", false}}) {
    publish(c.version, new_bytes_, sign(new_bytes_, c.version));
    const auto check = check_update(*http_, settings_);
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(write_update_check(*check),
              c.available ? std::string(R"({"available":true,"current":"0.3.18","version":")") +
                                c.version + R"(","notes":"Faster."})"
                          : R"({"available":false,"current":"0.3.18","version":null,"notes":null})")
        << c.version;
  }

  // A manifest with a duplicate "signature" key is rejected by the check itself.
  publish("0.3.19", new_bytes_, sign(new_bytes_), R"(,"signature":"again")");
  EXPECT_FALSE(check_update(*http_, settings_));
  settings_.manifest_addresses = {server_.origin() + "/desktop/missing.json"};
  EXPECT_EQ(check_update(*http_, settings_),
            std::unexpected("the update manifest could not be read: " + server_.origin() +
                            "/desktop/missing.json: 404 Not Found"));
}

TEST_F(Updater, AGoodUpdateReplacesTheProgramAndAsksForTheRelaunch) {
  // Both signature forms the key can make must install.
  for (const bool legacy : {false, true}) {
    // Each round starts from the original program, since the previous round replaced it.
    fs::copy_file("/proc/self/exe", program_, fs::copy_options::overwrite_existing);
    publish("0.3.19", new_bytes_, sign(new_bytes_, "0.3.19", legacy));
    relaunches_ = 0;
    EXPECT_EQ(install(), Installed(std::optional<std::string>("0.3.19"))) << legacy;
    EXPECT_EQ(read_bytes(program_), new_bytes_);
    // The new file keeps the old file's mode, not the download's.
    EXPECT_EQ(fs::status(program_).permissions(), fs::perms(0755));
    EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"salvek"}) << "nothing left over";
    EXPECT_EQ(relaunches_, 1);
  }
}

TEST_F(Updater, AnUpdateThatDoesNotVerifyIsNeverInstalled) {
  const kelm::testing::MinisignTool other;
  const std::string good = sign(new_bytes_);
  std::string altered_comment = good;
  // "file:salvek" is 11 characters and so is its replacement, so only the trusted comment's text
  // changes while the signature lines stay well-formed.
  altered_comment.replace(altered_comment.find("file:salvek"), 11, "file:other!");
  struct Case {
    const char* name;
    std::string bytes;
    std::string signature;
    std::string error;
  };
  const Case cases[] = {
      {"another file's signature", new_bytes_, sign("something else"),
       "the signature does not match the file"},
      {"the download changed on the way", new_bytes_ + "rm -rf ~\n", good,
       "the signature does not match the file"},
      {"another key", new_bytes_, other.sign(new_bytes_, false, "version:0.3.19"),
       "signed by another key"},
      {"signed without a version", new_bytes_, key_.sign(new_bytes_),
       "the update's signature names no version"},
      {"signed for another version", new_bytes_, sign(new_bytes_, "0.3.20"),
       "the update is signed for version 0.3.20, not 0.3.19"},
      {"the trusted comment changed", new_bytes_, altered_comment,
       "the trusted comment's signature does not match"},
      {"no signature", new_bytes_, "", "not a minisign signature"},
  };
  for (const auto& c : cases) {
    publish("0.3.19", c.bytes, c.signature);
    EXPECT_EQ(install(), std::unexpected("the update 0.3.19 was not installed: " + c.error))
        << c.name;
    // EXPECT_TRUE on == keeps a failure from printing the whole binary.
    EXPECT_TRUE(read_bytes(program_) == old_bytes_) << c.name << ": the program file changed";
    EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"salvek"}) << c.name;
  }

  // A cap one byte under the download's size fails during download, with its own "not downloaded"
  // prefix.
  settings_.size_cap = new_bytes_.size() - 1;
  publish("0.3.19", new_bytes_, good);
  EXPECT_EQ(install(), std::unexpected("the update 0.3.19 was not downloaded: " + server_.origin() +
                                       "/desktop/salvek-new: too large"));
  EXPECT_TRUE(read_bytes(program_) == old_bytes_);
  EXPECT_EQ(relaunches_, 0);
}

// An older build, genuinely signed for its own version, offered as a newer
// one by a manifest that is not signed: refused, nothing written.
TEST_F(Updater, AnOlderSignedBuildOfferedAsNewerIsRefused) {
  // A genuine signature for 0.3.10 does not vouch for the manifest's claim of 99.0.
  const std::string old_build = "#!/bin/sh\necho 0.3.10\n";
  publish("99.0", old_build, sign(old_build, "0.3.10"));
  EXPECT_EQ(install(), std::unexpected("the update 99.0 was not installed: the update is signed "
                                       "for version 0.3.10, not 99.0"));
  EXPECT_TRUE(read_bytes(program_) == old_bytes_);
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"salvek"});
  EXPECT_EQ(relaunches_, 0);
}

TEST(UpdateKey, TheBuiltInUpdateKeyIsAMinisignPublicKey) {
  // kUpdatePublicKey is the key a shipped build checks updates against; it must at least parse.
  EXPECT_TRUE(kelm::parse_minisign_public_key(kUpdatePublicKey));
}

TEST_F(Updater, NothingNewerInstallsNothing) {
  publish("0.3.18", new_bytes_, sign(new_bytes_, "0.3.18"));
  EXPECT_EQ(install(), Installed(std::nullopt));
  EXPECT_TRUE(read_bytes(program_) == old_bytes_);
  // Only the manifest was fetched: with nothing newer the download is skipped.
  EXPECT_EQ(server_.requests(), std::vector<std::string>{"/desktop/latest.json"});
  EXPECT_EQ(relaunches_, 0);
}

// The check reads the mode bits as they apply to the user, so it holds when
// the tests run as root, whom the permissions themselves do not stop.
TEST_F(Updater, AProgramThatIsNotTheUsersToChangeIsRefusedBeforeAnythingIsFetched) {
  publish("0.3.19", new_bytes_, sign(new_bytes_));
  const std::string refusal = "the program file " + program_.string() +
                              " (or its folder) cannot be changed by this user: a copy installed "
                              "for all users is updated by the system's package manager";
  fs::permissions(program_, fs::perms(0555));
  EXPECT_EQ(install(), std::unexpected(refusal)) << "read-only file";
  // The file is made writable again so that the second refusal comes from the folder alone;
  // TearDown restores the folder.
  fs::permissions(program_, fs::perms(0755));
  fs::permissions(folder_.path(), fs::perms(0555));
  EXPECT_EQ(install(), std::unexpected(refusal)) << "read-only folder";

  // No request at all reached the server, so the refusal comes before the manifest is read.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(read_bytes(program_) == old_bytes_);
  EXPECT_EQ(relaunches_, 0);
}

TEST_F(Updater, AFailedRelaunchSaysTheUpdateIsInstalled) {
  publish("0.3.19", new_bytes_, sign(new_bytes_));
  relaunch_ = std::unexpected(std::string("no main loop"));
  EXPECT_EQ(install(), std::unexpected("the update 0.3.19 is installed, but the program could "
                                       "not start again: no main loop"));
  // The new program is in place even though the relaunch failed.
  EXPECT_EQ(read_bytes(program_), new_bytes_);
}

}  // namespace
}  // namespace salvek
