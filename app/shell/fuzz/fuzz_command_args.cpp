// Any arguments text, read as every argument type, required and optional:
// the reading never fails the process, and a failure is always one of the
// dispatcher's rejection texts for the key being read.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_args.hpp"
#include "src/preferences/shell_state.hpp"

namespace {

template <class T>
void read_both(const salvek::platform::CommandArgs& args, std::string_view key) {
  const std::string k(key);
  const std::string invalid = "invalid args `" + k + "` for command `fuzz`: ";
  const std::string missing = "command fuzz missing required key " + k;

  salvek::platform::ArgReader required("fuzz", args);
  T value{};
  required.required(key, value);
  if (const auto& error = required.error();
      error && !error->starts_with(invalid) && *error != missing) {
    std::abort();
  }

  salvek::platform::ArgReader optional("fuzz", args);
  std::optional<T> maybe;
  optional.optional(key, maybe);
  if (const auto& error = optional.error(); error && !error->starts_with(invalid)) std::abort();
  if (!optional.error() && !required.error() && !maybe) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const salvek::platform::CommandArgs args{std::string(reinterpret_cast<const char*>(data), size)};
  read_both<bool>(args, "b");
  read_both<std::string>(args, "s");
  read_both<std::int32_t>(args, "j");
  read_both<std::uint8_t>(args, "u");
  read_both<std::vector<std::uint8_t>>(args, "w");
  read_both<std::vector<std::string>>(args, "g");
  read_both<salvek::NotificationPrefs>(args, "p");
  read_both<std::vector<salvek::PersonalEvent>>(args, "e");
  return 0;
}
