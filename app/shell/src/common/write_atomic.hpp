// Replacing a file whole: write a temporary sibling, then rename it over the
// target, so a reader sees the old content or the new, never a mixture
// (platform::replace_file, which flushes the file before the rename and the
// folder after it). And the plain write, for files the user chose.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace salvek {

// The target with the extension of its last component replaced by "tmp"
// ("shell-state.json" -> "shell-state.tmp"; "notes" -> "notes.tmp"; a leading
// dot does not start an extension).
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// The error is the system's message followed by " (os error N)". Never creates
// folders; a failed rename leaves the temporary file behind.
std::expected<void, std::string> write_atomic(const std::filesystem::path& target,
                                              std::string_view bytes);

// Creates `target`, or truncates and rewrites it, in one plain write: not
// atomic, no temporary file. A write that fails after the truncation leaves
// the file as it left it. The error as write_atomic's.
std::expected<void, std::string> write_file(const std::filesystem::path& target,
                                            std::string_view bytes);

}  // namespace salvek
