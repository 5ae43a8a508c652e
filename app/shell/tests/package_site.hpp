// A data server on loopback that publishes packages signed with a test key,
// and an app over the fake shell that checks against it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "https_server.hpp"
#include "kelm/events/builtin_package.hpp"
#include "platform/curl/curl_http.hpp"
#include "platform/fake/fake.hpp"
#include "signer.hpp"
#include "src/commands/dispatch.hpp"
#include "src/notifier/notifier.hpp"
#include "src/packages/packages.hpp"
#include "src/preferences/store.hpp"
#include "src/start/config.hpp"

namespace salvek::testing {

struct Publication {
  std::uint32_t package_version = 7;
  std::uint64_t seq = 31;
  std::string channel = "stable";
  std::optional<std::uint32_t> rollback_of;
  std::string created_at = "2027-01-01T00:00:00Z";  // after the built-in package's
  std::vector<publish::PackageFile> files = {{"events.json", R"({"events":[]})"}};
};

class PackageSite {
 public:
  HttpsServer& server() { return server_; }
  std::string base() const { return server_.origin() + "/v1"; }
  std::string manifest_address(const std::string& channel) const {
    return base() + "/" + channel + "/manifest.json";
  }
  std::string file_address(std::uint32_t version, const std::string& name) const {
    return base() + "/packages/" + std::to_string(version) + "/" + name;
  }

  // The signed manifest of the publication, as served.
  std::string manifest(const Publication& p) const {
    kelm::Manifest fields;
    fields.package_version = p.package_version;
    fields.channel = p.channel;
    fields.seq = p.seq;
    fields.rollback_of = p.rollback_of;
    fields.created_at = p.created_at;
    fields.min_app_version = "0.1";
    return publish::sign_manifest(publish::build_manifest(fields, p.files).value(), key_).value();
  }

  // A hand-written manifest (an object without "key_id" and "signature")
  // with the two added as the signer adds them.
  std::string signed_text(const std::string& body) const {
    return body.substr(0, body.size() - 1) + R"(,"key_id":")" + key_.id + R"(","signature":")" +
           publish::manifest_signature(body, key_).value() + "\"}";
  }

  // Serves the manifest on its channel and every file under its version.
  std::string publish(const Publication& p) {
    std::string text = manifest(p);
    server_.serve("/v1/" + p.channel + "/manifest.json", text);
    for (const auto& file : p.files) {
      server_.serve("/v1/packages/" + std::to_string(p.package_version) + "/" + file.name,
                    file.bytes);
    }
    return text;
  }

  // Where the service looks, with the test's key and a short time-out.
  PackageConfig config(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    return PackageConfig{base(), timeout, "[" + publish::key_list_entry(key_) + "]"};
  }

  const publish::SigningKey& key() const { return key_; }
  const TestAuthority& authority() const { return authority_; }

 private:
  TestAuthority authority_{"Salvek Test Root"};
  HttpsServer server_{authority_};
  publish::SigningKey key_ = publish::key_from_seed("2026-a", 1);
};

// An app over the fake shell with the package service pointed at `config`,
// the HTTPS client trusting `authority`, and the saved preferences `saved`.
inline std::shared_ptr<platform::fake::FakeApp> package_app(const PackageConfig& config,
                                                            const TestAuthority& authority,
                                                            ShellState saved = {}) {
  auto app = std::make_shared<platform::fake::FakeApp>(
      make_context(), std::vector<std::string>{"salvek"}, dispatch_command);
  platform::manage(*app, std::make_shared<Store>(std::nullopt, std::move(saved)));
  platform::manage(*app, std::make_shared<PackageService>(config));
  platform::manage(*app, platform::curl::make_http(authority.pem()));
  // An install hands its events to the notifier; no pass runs here, so its
  // ledger file is never read or written.
  platform::manage(*app, make_notifier(std::string(kelm::builtin_package_text()),
                                       "/nonexistent/notified.json", ShellState{}));
  return app;
}

}  // namespace salvek::testing
