// The package check against a real HTTPS server on loopback serving packages
// signed with a test key: installs, the install rule, every refusal with its
// text, what stays on disk after a failure, and one check at a time.
#include "src/packages/packages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "kelm/json/json_record.hpp"
#include "kelm/packages/package.hpp"
#include "package_site.hpp"
#include "src/notifier/notifier.hpp"
#include "src/packages/package_files.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Publication;
using Status = PackageCheckResult::Status;

// Reads the whole file as raw bytes; a file that cannot be opened reads as empty.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates parent folders first and overwrites any existing file.
void write_all(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorted so that comparisons do not depend on directory iteration order.
  std::ranges::sort(names);
  return names;
}

// The result expected from a fresh install of this version and seq.
PackageCheckResult installed(std::uint32_t version, std::uint64_t seq) {
  return {Status::installed, version, seq};
}

class Packages : public ::testing::Test {
 protected:
  // Runs check_package against whatever app_ currently is, so it follows reconfigure.
  std::expected<PackageCheckResult, std::string> check(std::string_view channel = "stable") {
    return check_package(app_, channel);
  }
  // The check's error, which must be one.
  std::string failure(std::string_view channel = "stable") {
    // A success counts as a test failure and yields an empty string, so the caller's comparison
    // also fails.
    const auto result = check(channel);
    EXPECT_FALSE(result) << "expected a failure";
    return result ? std::string() : result.error();
  }
  fs::path packages() const { return data_.path() / "org.salvek.Salvek" / "packages"; }
  void reconfigure(const PackageConfig& config) {
    // Replaces the whole app, with fresh service state and a fresh notifier, but data_ is
    // unchanged, so the packages already on disk persist.
    app_ = testing::package_app(config, site_.authority());
  }

  testing::TempDir data_;
  testing::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().c_str()};
  testing::PackageSite site_;
  // Built from site_, which is declared earlier, so the site's key and authority exist by now.
  std::shared_ptr<platform::fake::FakeApp> app_ =
      testing::package_app(site_.config(), site_.authority());
};

TEST_F(Packages, InstallsASignedPackageThenFindsItCurrent) {
  Publication p;
  p.files = {{"events.json", R"({"events":[1]})"}, {"extra.json", "[true]"}};
  // The served text is kept so the stored copy can be compared byte for byte.
  const std::string manifest = site_.publish(p);

  const auto result = check();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, installed(7, 31));
  EXPECT_EQ(kelm::json::to_json(*result), R"({"status":"installed","package_version":7,"seq":31})");
  // The folder is named "<version>-<seq>", here 7-31. No staging folder remains.
  EXPECT_EQ(listing(packages()), (std::vector<std::string>{"7-31", "state.json"}));
  EXPECT_EQ(read_all(packages() / "state.json"),
            R"({"channel":"stable","seq":31,"package_version":7,"dir":"7-31",)"
            R"("created_at":"2027-01-01T00:00:00Z"})");
  EXPECT_EQ(listing(packages() / "7-31"),
            (std::vector<std::string>{"events.json", "extra.json", "manifest.json"}));
  // The stored manifest is the served text unchanged, signature included.
  EXPECT_EQ(read_all(packages() / "7-31" / "manifest.json"), manifest);
  EXPECT_EQ(read_package_file(*app_, "extra.json"), "[true]");
  EXPECT_EQ(package_info(*app_), (PackageInfo{"stable", 7, 31, "2027-01-01T00:00:00Z"}));
  // The notifier now works from the new package's events.
  EXPECT_EQ(notifier_state(*app_).source.lock()->text, R"({"events":[1]})");

  const auto again = check();
  ASSERT_TRUE(again) << again.error();
  // A default PackageCheckResult means current; it serializes as the status alone.
  EXPECT_EQ(*again, PackageCheckResult{});
  EXPECT_EQ(kelm::json::to_json(*again), R"({"status":"current"})");
}

TEST_F(Packages, InstallsOnlyWhatTheRuleAllows) {
  // The record is stable, seq 10, version 5. Its created_at of "x" does not stop it taking part in
  // the rule.
  const std::string stable_10_5 =
      R"({"channel":"stable","seq":10,"package_version":5,"dir":"5-10","created_at":"x"})";
  struct Case {
    const char* record;  // "state.json" before the check; null: none
    Publication manifest;
    bool installs;
  };
  const auto pub = [](std::uint64_t seq, std::uint32_t version,
                      std::optional<std::uint32_t> rollback_of = std::nullopt,
                      std::string channel = "stable") {
    Publication p;
    p.seq = seq;
    p.package_version = version;
    p.rollback_of = rollback_of;
    p.channel = std::move(channel);
    return p;
  };
  // seq must rise: the same seq or a lower one is refused. A higher seq installs at the same or a
  // higher version, but at a lower version only when rollback_of names the installed version 5. A
  // preview manifest ignores the stable record. Records that do not read (empty, not JSON, missing
  // created_at, trailing data, an array, a dir with "..") count as no record, so the install goes
  // ahead.
  const Case cases[] = {
      {nullptr, pub(1, 1), true},
      {stable_10_5.c_str(), pub(10, 5), false},
      {stable_10_5.c_str(), pub(9, 6), false},
      {stable_10_5.c_str(), pub(11, 5), true},
      {stable_10_5.c_str(), pub(11, 6), true},
      {stable_10_5.c_str(), pub(11, 4, 5), true},
      {stable_10_5.c_str(), pub(11, 4, 3), false},
      {stable_10_5.c_str(), pub(11, 4), false},  // a downgrade without rollback_of
      {stable_10_5.c_str(), pub(1, 1, std::nullopt, "preview"), true},
      {"", pub(1, 1), true},
      {"not json", pub(1, 1), true},
      {R"({"channel":"stable","seq":10,"package_version":5,"dir":"5-10"})", pub(1, 1), true},
      {R"({"channel":"stable","seq":10,"package_version":5,"dir":"5-10","created_at":"x"} 1)",
       pub(1, 1), true},
      {R"(["stable",10,5,"5-10","x"])", pub(1, 1), true},
      {R"({"channel":"stable","seq":10,"package_version":5,"dir":"../5-10","created_at":"x"})",
       pub(1, 1), true},
  };
  for (const auto& c : cases) {
    // Each case starts with no packages folder at all.
    fs::remove_all(packages());
    if (c.record) write_all(packages() / "state.json", c.record);
    // Publishing replaces the manifest served on that channel.
    site_.publish(c.manifest);
    const auto result = check(c.manifest.channel);
    ASSERT_TRUE(result) << result.error();
    const PackageCheckResult expected =
        c.installs ? installed(c.manifest.package_version, c.manifest.seq) : PackageCheckResult{};
    EXPECT_EQ(*result, expected) << (c.record ? c.record : "no record") << " against seq "
                                 << c.manifest.seq << " version " << c.manifest.package_version;
    if (!c.installs) {
      // A refused install leaves state.json byte for byte as it was.
      EXPECT_EQ(read_all(packages() / "state.json"), c.record);
    }
  }
}

TEST_F(Packages, RefusesBeforeTheNetworkWithoutAChannelOrKeys) {
  // Neither waits for a check that holds the lock.
  std::lock_guard held(platform::state<PackageService>(*app_).check_lock);
  // Channels are matched exactly: a case change, the empty name, a trailing blank and "beta" are
  // each refused.
  for (const char* channel : {"Stable", "", "stable ", "beta"}) {
    EXPECT_EQ(failure(channel), "unknown channel") << channel;
  }
  // Both refusals above came without a single request to the server.
  EXPECT_TRUE(site_.server().requests().empty());
}

TEST_F(Packages, AnEmptyKeyListFailsEveryCheck) {
  // An empty list, unparseable text and an entry with only an id all count as no keys.
  for (const char* keys : {"[]", "not json", R"([{"id":"x"}])"}) {
    auto config = site_.config();
    config.trusted_keys = keys;
    reconfigure(config);
    EXPECT_EQ(failure(), "no signing keys are configured in this build") << keys;
  }
  EXPECT_TRUE(site_.server().requests().empty());
}

TEST_F(Packages, ReportsServerAndNetworkFailuresWithTheirTexts) {
  const std::string manifest = site_.manifest_address("stable");
  // Nothing is served at the manifest address, so the server answers 404. The text starts with the
  // address, then the status and its reason phrase.
  EXPECT_EQ(failure(), manifest + ": 404 Not Found");
  site_.server().on(
      "/v1/stable/manifest.json",
      [](const httplib::Request&, httplib::Response& response) { response.status = 599; });
  // 599 has no standard reason phrase, so the text carries this placeholder.
  EXPECT_EQ(failure(), manifest + ": 599 <unknown status code>");
  site_.server().on(
      "/v1/stable/manifest.json",
      [](const httplib::Request&, httplib::Response& response) { response.status = 503; });
  EXPECT_EQ(failure(), manifest + ": 503 Service Unavailable");

  // Nothing listens there.
  auto closed = site_.config();
  // Port 9 on loopback has no listener here; the connection failure is reported with the generic
  // text.
  closed.base_address = "https://127.0.0.1:9/v1";
  reconfigure(closed);
  EXPECT_EQ(failure(), "offline or unreachable");

  // A certificate from an authority the client does not trust.
  testing::TestAuthority stranger("Stranger Root");
  testing::HttpsServer other(stranger);
  other.serve("/v1/stable/manifest.json", site_.manifest(Publication{}));
  auto untrusted = site_.config();
  untrusted.base_address = other.origin() + "/v1";
  reconfigure(untrusted);
  // A TLS failure gives the same text as an unreachable host.
  EXPECT_EQ(failure(), "offline or unreachable");

  // A redirect to plain HTTP is not followed; one to HTTPS is.
  reconfigure(site_.config());
  const std::string origin = site_.server().origin();
  const std::string plain = "http" + origin.substr(5);
  site_.publish(Publication{});
  site_.server().on("/v1/preview/manifest.json",
                    [plain](const httplib::Request&, httplib::Response& response) {
                      response.set_redirect(plain + "/v1/stable/manifest.json", 302);
                    });
  // The redirect to plain HTTP is refused with the generic text.
  EXPECT_EQ(failure("preview"), "offline or unreachable");
  site_.server().on("/v1/preview/manifest.json",
                    [origin](const httplib::Request&, httplib::Response& response) {
                      response.set_redirect(origin + "/v1/stable/manifest.json", 301);
                    });
  // Followed to stable's manifest, which is then refused because its channel differs from the one
  // requested.
  EXPECT_EQ(failure("preview"), "manifest is for channel stable");
}

TEST_F(Packages, CapsBodiesWithAndWithoutContentLength) {
  Publication p;
  // big.json is 102 bytes, 100 blanks then "{}", so the manifest declares 102 for it.
  p.files = {{"events.json", "{}"}, {"big.json", std::string(100, ' ') + "{}"}};
  site_.publish(p);
  const std::string address = site_.file_address(7, "big.json");
  const auto& stopping = site_.server().stopping();

  // Declared one byte over: refused from the head, before any of the body
  // (which never comes).
  site_.server().on(
      "/v1/packages/7/big.json", [&stopping](const httplib::Request&, httplib::Response& response) {
        // The head declares 103 bytes, one more than the manifest allows. The provider never
        // writes, and it ends only once the server is stopping, so the server thread can exit.
        response.set_content_provider(103, "application/json",
                                      [&stopping](std::size_t, std::size_t, httplib::DataSink&) {
                                        std::this_thread::sleep_for(20ms);
                                        return !stopping;
                                      });
      });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(failure(), address + ": too large");
  // Finishing well inside five seconds shows the client did not wait for a body.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

  // No length given: refused once the body passes the cap.
  site_.server().on("/v1/packages/7/big.json",
                    [](const httplib::Request&, httplib::Response& response) {
                      response.set_chunked_content_provider(
                          "application/json", [](std::size_t, httplib::DataSink& sink) {
                            // 103 bytes in one chunk with no length declared, so the client can
                            // only notice once it has read past 102.
                            sink.write(std::string(103, ' ').data(), 103);
                            sink.done();
                            return true;
                          });
                    });
  EXPECT_EQ(failure(), address + ": too large");

  // One byte short, and the right length with another hash.
  site_.server().serve("/v1/packages/7/big.json", std::string(101, ' ') + "{");
  // Both bodies are refused for their content rather than their size, and the message names the
  // file rather than its address.
  EXPECT_EQ(failure(), "big.json does not match the manifest");
  site_.server().serve("/v1/packages/7/big.json", std::string(100, ' ') + "[]");
  EXPECT_EQ(failure(), "big.json does not match the manifest");
  // events.json came first and stays in the staging folder. No state.json is written, so nothing
  // counts as installed.
  EXPECT_TRUE(fs::exists(packages() / "7-31.partial" / "events.json"));
  EXPECT_FALSE(fs::exists(packages() / "state.json"));
}

TEST_F(Packages, TheTimeOutEndsABodyThatNeverEnds) {
  // Long enough for a TLS handshake on a busy machine.
  reconfigure(site_.config(5s));
  site_.publish(Publication{});
  const auto& stopping = site_.server().stopping();
  // One byte, then nothing more, without a length.
  site_.server().on("/v1/packages/7/events.json", [&stopping](const httplib::Request&,
                                                              httplib::Response& response) {
    response.set_chunked_content_provider("application/json",
                                          [&stopping](std::size_t offset, httplib::DataSink& sink) {
                                            // The first call sends a single byte; later calls send
                                            // nothing until the server stops.
                                            if (offset == 0) return sink.write("{", 1);
                                            std::this_thread::sleep_for(20ms);
                                            return !stopping.load();
                                          });
  });
  const auto started = std::chrono::steady_clock::now();
  const std::string text = failure();
  const auto took = std::chrono::steady_clock::now() - started;
  // Taking at least the time-out and well under 30 seconds shows the time-out, not server
  // shutdown, ended the transfer.
  EXPECT_GE(took, 5s);
  EXPECT_LT(took, 30s);
  EXPECT_NE(text.find("timed out"), std::string::npos) << text;
}

// Manifest members up to "files", for hand-written manifests.
constexpr std::string_view kHead =
    R"({"schema_version":1,"package_version":7,"channel":"stable","seq":31,)"
    R"("created_at":"2027-01-01T00:00:00Z","min_app_version":"0",)";

TEST_F(Packages, ReadsAManifestOfExactlyTheCap) {
  // Padding in a member the signature covers, then blanks up to 20 MiB.
  std::string body = std::string(kHead) + R"("files":[],"pad":")";
  // The signed body stays below 20 MiB (20,971,520 bytes): about 20,000,000 of padding plus the
  // head.
  body.resize(body.size() + 20'000'000, 'x');
  body += "\"}";
  std::string text = site_.signed_text(body);
  // Blanks after the signed object fill the text to exactly the cap; the check accepts them.
  text.resize(kPackageBytesCap, ' ');
  site_.server().serve("/v1/stable/manifest.json", text);
  const auto result = check();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, installed(7, 31));

  // One byte over the cap is refused with the manifest's address.
  site_.server().serve("/v1/stable/manifest.json", text + " ");
  EXPECT_EQ(failure(), site_.manifest_address("stable") + ": too large");
}

TEST_F(Packages, AFileOverTheCapIsRefusedAfterTheFilesBeforeIt) {
  // events.json carries its true hash. big.json declares a size just over the cap, while the
  // server actually holds a small body for it.
  const std::string body = std::string(kHead) + R"("files":[{"name":"events.json","sha256":")" +
                           kelm::sha256_hex("{}") +
                           R"(","bytes":2},{"name":"big.json","sha256":"00","bytes":20971521}]})";
  site_.server().serve("/v1/stable/manifest.json", site_.signed_text(body));
  site_.server().serve("/v1/packages/7/events.json", "{}");
  site_.server().serve("/v1/packages/7/big.json", "{}");
  EXPECT_EQ(failure(), "big.json is too large");
  // The declared size alone refuses big.json: it is never requested, although events.json before
  // it was fetched.
  EXPECT_EQ(site_.server().requests(),
            (std::vector<std::string>{"/v1/stable/manifest.json", "/v1/packages/7/events.json"}));
  EXPECT_EQ(listing(packages() / "7-31.partial"), (std::vector<std::string>{"events.json"}));
}

TEST_F(Packages, RefusesTraversalNamesAfterTheSignatureWithoutFetchingAnything) {
  // A path out of the folder, an uppercase letter and a leading dot are each refused.
  for (const std::string name : {"../state.json", "A.json", ".x.json"}) {
    const std::string body =
        std::string(kHead) + R"("files":[{"name":")" + name + R"(","sha256":"00","bytes":2}]})";
    site_.server().serve("/v1/stable/manifest.json", site_.signed_text(body));
    EXPECT_EQ(failure(), "file name not allowed: " + name);
  }
  // The refusal comes before the packages folder is even created.
  EXPECT_FALSE(fs::exists(packages()));
  for (const auto& path : site_.server().requests())
    EXPECT_EQ(path, "/v1/stable/manifest.json");
}

// One name twice, with two different files: whichever the server answered
// last would be stored while the reader trusts the other entry. Only a
// manifest that would be installed is refused: one the record already has is
// current.
TEST_F(Packages, AManifestListingOneNameTwiceIsRefusedBeforeAnyFileIsFetchedWhenItWouldInstall) {
  const auto entry = [](std::string_view bytes) {
    // Builds a files entry whose hash and size are true for the given bytes.
    return R"({"name":"events.json","sha256":")" + kelm::sha256_hex(bytes) + R"(","bytes":)" +
           std::to_string(bytes.size()) + "}";
  };
  // events.json is listed twice with different contents, and extra.json sits between the two
  // entries so the duplicates are not adjacent.
  const std::string body = std::string(kHead) + R"("files":[)" + entry(R"({"events":[]})") +
                           R"(,{"name":"extra.json","sha256":"00","bytes":2},)" +
                           entry(R"({"events":[1]})") + "]}";
  site_.server().serve("/v1/stable/manifest.json", site_.signed_text(body));
  site_.server().serve("/v1/packages/7/events.json", R"({"events":[]})");
  EXPECT_EQ(failure(), "the manifest lists events.json more than once");
  EXPECT_EQ(site_.server().requests(), std::vector<std::string>{"/v1/stable/manifest.json"});
  EXPECT_FALSE(fs::exists(packages()));

  // The manifest is seq 31 of version 7.
  const auto record = [](int seq) {
    return R"({"channel":"stable","seq":)" + std::to_string(seq) +
           R"(,"package_version":7,"dir":"7-)" + std::to_string(seq) +
           R"(","created_at":"2027-01-01T00:00:00Z"})";
  };
  // The record already holds seq 31, so the check reports current and never reaches the duplicate
  // check.
  write_all(packages() / "state.json", record(31));
  const auto current = check();
  ASSERT_TRUE(current) << current.error();
  EXPECT_EQ(*current, PackageCheckResult{});
  // seq 30 would be installed, so the duplicate is refused. The record is untouched and no staging
  // folder appears.
  write_all(packages() / "state.json", record(30));
  EXPECT_EQ(failure(), "the manifest lists events.json more than once");
  EXPECT_EQ(read_all(packages() / "state.json"), record(30));
  EXPECT_EQ(listing(packages()), std::vector<std::string>{"state.json"});
  for (const auto& path : site_.server().requests())
    EXPECT_EQ(path, "/v1/stable/manifest.json");
}

TEST_F(Packages, TheNextInstallRemovesALeftStagingFolderAndPrunesTheRest) {
  Publication p;
  p.files = {{"events.json", "{}"}, {"more.json", "[1]"}};
  site_.publish(p);
  // Overrides the published route, so more.json no longer matches its hash.
  site_.server().serve("/v1/packages/7/more.json", "[2]");
  EXPECT_EQ(failure(), "more.json does not match the manifest");
  // The failed install leaves only its staging folder, holding the file fetched before the
  // mismatch.
  EXPECT_EQ(listing(packages()), (std::vector<std::string>{"7-31.partial"}));
  EXPECT_EQ(listing(packages() / "7-31.partial"), (std::vector<std::string>{"events.json"}));

  // Leftovers for the next install: a stray file in the staging folder, an older version folder,
  // another staging folder and a plain file.
  write_all(packages() / "7-31.partial" / "junk.json", "left over");
  write_all(packages() / "6-20" / "events.json", "old");
  write_all(packages() / "2-2.partial" / "events.json", "older");
  write_all(packages() / "notes.txt", "a file stays");
  site_.publish(p);
  ASSERT_TRUE(check());
  // The staging folder was cleared rather than reused, since junk.json is gone. Other folders are
  // pruned and plain files stay.
  EXPECT_EQ(listing(packages()), (std::vector<std::string>{"7-31", "notes.txt", "state.json"}));
  EXPECT_EQ(listing(packages() / "7-31"),
            (std::vector<std::string>{"events.json", "manifest.json", "more.json"}));
}

TEST_F(Packages, TheSameFolderNameFromTheOtherChannelReplacesTheFolder) {
  Publication stable;
  stable.files = {{"events.json", "[1]"}, {"only-stable.json", "{}"}};
  site_.publish(stable);
  ASSERT_TRUE(check());
  // Same version and seq, so the folder name 7-31 is the same.
  Publication preview = stable;
  preview.channel = "preview";
  preview.files = {{"events.json", "[2]"}};
  site_.publish(preview);
  // The rule is applied per channel, so the stable record does not block this install.
  const auto result = check("preview");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, installed(7, 31));
  // only-stable.json is gone, so the folder was replaced, not merged.
  EXPECT_EQ(listing(packages() / "7-31"),
            (std::vector<std::string>{"events.json", "manifest.json"}));
  EXPECT_EQ(read_package_file(*app_, "events.json"), "[2]");
  EXPECT_EQ(package_info(*app_)->channel, "preview");
}

TEST_F(Packages, AListedManifestJsonIsCheckedThenReplacedByTheManifest) {
  Publication p;
  // The package lists a file named manifest.json with other content.
  p.files = {{"manifest.json", "{\"not\":\"it\"}"}};
  const std::string manifest = site_.publish(p);
  ASSERT_TRUE(check());
  // After its check, the listed file is overwritten by the signed manifest.
  EXPECT_EQ(read_all(packages() / "7-31" / "manifest.json"), manifest);
  EXPECT_EQ(read_package_file(*app_, "manifest.json"), manifest);
  // events.json is not listed in this package, so it is not handed out.
  EXPECT_EQ(read_package_file(*app_, "events.json"), std::nullopt);

  site_.server().serve("/v1/packages/8/manifest.json", "{}");
  p.package_version = 8;
  p.seq = 32;
  site_.publish(p);
  // The content differs only in case, so its hash fails. The listed manifest.json is checked
  // before it would be replaced.
  site_.server().serve("/v1/packages/8/manifest.json", "{\"not\":\"IT\"}");
  EXPECT_EQ(failure(), "manifest.json does not match the manifest");
}

TEST_F(Packages, APackageOlderThanTheBuiltInOneIsInstalledButServedToNobody) {
  Publication p;
  p.created_at = "2020-01-01T00:00:00Z";
  site_.publish(p);
  const auto result = check();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, installed(7, 31));
  EXPECT_TRUE(fs::exists(packages() / "7-31" / "events.json"));
  // The raw record shows the install happened, with the earlier time.
  EXPECT_EQ(read_installed(*app_)->second.created_at, "2020-01-01T00:00:00Z");
  EXPECT_EQ(package_info(*app_), std::nullopt);
  EXPECT_EQ(read_package_file(*app_, "events.json"), std::nullopt);
  // The rule compares the raw record, so the same manifest is found current even though readers
  // ignore the package.
  EXPECT_EQ(check()->status, Status::current) << "the rule compares the raw record";
}

// The install hands the notifier the events it holds in memory: exactly what
// reading them back from the installed folder gives, or nothing when that
// read would give nothing.
TEST_F(Packages, TheNotifierGetsTheEventsAReadBackWouldGive) {
  struct Case {
    const char* name;
    std::vector<publish::PackageFile> files;
    std::string created_at;
    bool handed;
  };
  const std::string events = R"({"events":[2]})";
  // The default time, after the built-in package's.
  const std::string made = Publication{}.created_at;
  const Case cases[] = {
      {"listed events", {{"events.json", events}, {"extra.json", "[]"}}, made, true},
      {"events after a listed manifest.json",
       {{"manifest.json", "{}"}, {"events.json", events}},
       made,
       true},
      {"events that are not UTF-8", {{"events.json", "{\"e\":\"\xFF\"}"}}, made, false},
      {"no events listed", {{"extra.json", events}}, made, false},
      {"a package older than the built-in one",
       {{"events.json", events}},
       "2020-01-01T00:00:00Z",
       false},
  };
  for (const auto& c : cases) {
    fs::remove_all(packages());
    // A fresh app per case, so its notifier starts from the built-in text.
    reconfigure(site_.config());
    Publication p;
    p.files = c.files;
    p.created_at = c.created_at;
    site_.publish(p);
    ASSERT_TRUE(check()) << c.name;
    const auto read_back = read_package_file(*app_, "events.json");
    EXPECT_EQ(read_back.has_value(), c.handed) << c.name;
    // The built-in package's text is long: a mismatch is told by its size.
    const std::string source = notifier_state(*app_).source.lock()->text;
    // The notifier holds the read-back text, or the built-in text when the read gives nothing.
    EXPECT_TRUE(source == read_back.value_or(std::string(kelm::builtin_package_text())))
        << c.name << ": the notifier has " << source.size() << " bytes";
  }
}

TEST_F(Packages, TwoChecksStartedTogetherRunOneAfterTheOther) {
  Publication p;
  p.files = {{"events.json", "{}"}, {"more.json", "[]"}};
  // The text is signed once, so both requests get identical bytes.
  const std::string manifest = site_.manifest(p);
  site_.publish(p);
  // The first manifest request is slow: a second check that did not wait
  // would ask for its manifest meanwhile.
  auto first = std::make_shared<std::atomic<bool>>(true);
  site_.server().on("/v1/stable/manifest.json",
                    [first, manifest](const httplib::Request&, httplib::Response& response) {
                      if (first->exchange(false)) std::this_thread::sleep_for(400ms);
                      response.set_content(manifest, "application/json");
                    });
  auto a = std::async(std::launch::async, [&] { return check(); });
  // Gives check a the head start to take the lock before check b begins.
  std::this_thread::sleep_for(50ms);
  auto b = std::async(std::launch::async, [&] { return check(); });
  const auto result_a = a.get();
  const auto result_b = b.get();
  ASSERT_TRUE(result_a && result_b);
  EXPECT_EQ(*result_a, installed(7, 31));
  // b runs after a has installed, so it finds the package current.
  EXPECT_EQ(*result_b, PackageCheckResult{});
  // b's manifest request comes after both of a's file requests, so the two checks did not overlap.
  EXPECT_EQ(site_.server().requests(),
            (std::vector<std::string>{"/v1/stable/manifest.json", "/v1/packages/7/events.json",
                                      "/v1/packages/7/more.json", "/v1/stable/manifest.json"}));
}

}  // namespace
}  // namespace salvek
