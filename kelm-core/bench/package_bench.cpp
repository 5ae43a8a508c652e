// Checking a downloaded package: the manifest's verification plus the test
// of one 20 MiB file, against libsodium's bare SHA-256 of the same bytes. The
// hash is nearly all of the work, so the two should be within a few percent.
// Apart from that, the reading of a manifest itself: one listing many files,
// verified and read as a stored manifest.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kelm/packages/package.hpp"
#include "signer.hpp"

namespace {

constexpr std::size_t kFileBytes = std::size_t{20} * 1024 * 1024;

struct Package {
  std::string file;
  std::string manifest;
  std::vector<kelm::TrustedKey> keys;
};

// A package of these files, its manifest signed with the bench's key.
Package signed_package(const std::vector<salvek::publish::PackageFile>& files) {
  const auto key = salvek::publish::key_from_seed("bench", 3);
  kelm::Manifest fields;
  fields.package_version = 7;
  fields.channel = "stable";
  fields.seq = 31;
  fields.created_at = "2026-12-01T10:00:00Z";
  fields.min_app_version = "1";
  const auto unsigned_text = salvek::publish::build_manifest(fields, files);
  Package p;
  p.manifest = salvek::publish::sign_manifest(*unsigned_text, key).value();
  p.keys = kelm::parse_trusted_keys("[" + salvek::publish::key_list_entry(key) + "]").value();
  return p;
}

const Package& package() {
  static const Package built = [] {
    std::string file(kFileBytes, '\0');
    for (std::size_t i = 0; i < file.size(); ++i)
      file[i] = static_cast<char>('a' + i * 7919 % 26);
    Package p = signed_package({{"events.json", file}});
    p.file = std::move(file);
    return p;
  }();
  return built;
}

void BM_VerifyManifestAndCheckFile(benchmark::State& state) {
  const Package& p = package();
  for (auto _ : state) {
    auto manifest = kelm::verify_manifest(p.manifest, p.keys, "stable", "1.0.0");
    if (!manifest) state.SkipWithError(manifest.error().text().c_str());
    auto checked = kelm::check_file(manifest->files[0], p.file);
    if (!checked) state.SkipWithError(checked.error().text().c_str());
    benchmark::DoNotOptimize(checked);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.file.size()));
}
BENCHMARK(BM_VerifyManifestAndCheckFile)->Unit(benchmark::kMillisecond);

// A manifest listing `count` files: 3 is a usual one, 5,000 some 600 KB.
const Package& manifest_of(int count) {
  static std::map<int, Package> built;
  auto [at, added] = built.try_emplace(count);
  if (!added) return at->second;
  std::vector<salvek::publish::PackageFile> files;
  for (int i = 0; i < count; ++i) {
    files.push_back({"file-" + std::to_string(i) + ".json", std::to_string(i)});
  }
  at->second = signed_package(files);
  return at->second;
}

void BM_VerifyManifest(benchmark::State& state) {
  const Package& p = manifest_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto manifest = kelm::verify_manifest(p.manifest, p.keys, "stable", "1.0.0");
    if (!manifest) state.SkipWithError(manifest.error().text().c_str());
    benchmark::DoNotOptimize(manifest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.manifest.size()));
}
BENCHMARK(BM_VerifyManifest)->Arg(3)->Arg(5000);

void BM_ReadStoredManifest(benchmark::State& state) {
  const Package& p = manifest_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto manifest = kelm::read_manifest(p.manifest);
    if (!manifest) state.SkipWithError(manifest.error().c_str());
    benchmark::DoNotOptimize(manifest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.manifest.size()));
}
BENCHMARK(BM_ReadStoredManifest)->Arg(3)->Arg(5000);

void BM_BareSha256(benchmark::State& state) {
  const Package& p = package();
  unsigned char digest[crypto_hash_sha256_BYTES];
  for (auto _ : state) {
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(p.file.data()),
                       p.file.size());
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.file.size()));
}
BENCHMARK(BM_BareSha256)->Unit(benchmark::kMillisecond);

}  // namespace
