// Reading a page command's arguments by key, in the order the command asks
// for them. The first failure is kept as the call's rejection text and every
// later read does nothing, so only the first wrong argument is reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelm/json_reader.hpp"
#include "platform/command.hpp"
#include "src/shell_state.hpp"

namespace salvek {

// The argument types, each read with the JSON layer's rules (integers only
// within their width, null only where an optional is read).
kelm::json::Status read_arg_value(kelm::json::Value& value, bool& out);
kelm::json::Status read_arg_value(kelm::json::Value& value, std::string& out);
kelm::json::Status read_arg_value(kelm::json::Value& value, std::int32_t& out);
kelm::json::Status read_arg_value(kelm::json::Value& value, std::uint8_t& out);
kelm::json::Status read_arg_value(kelm::json::Value& value, std::vector<std::uint8_t>& out);
kelm::json::Status read_arg_value(kelm::json::Value& value, std::vector<std::string>& out);
kelm::json::Status read_arg_value(kelm::json::Value& value, NotificationPrefs& out);
kelm::json::Status read_arg_value(kelm::json::Value& value, std::vector<PersonalEvent>& out);

class ArgReader {
 public:
  ArgReader(std::string_view command, const platform::CommandArgs& args)
      : command_(command), args_(args) {}

  // Absent is an error; null is a value of the wrong type.
  template <class T>
  void required(std::string_view key, T& out) {
    T value{};
    const auto read = [&](kelm::json::Value& v) {
      value = T{};
      return read_arg_value(v, value);
    };
    if (take(key, true, read)) out = std::move(value);
  }

  // Absent and null both leave `out` none.
  template <class T>
  void optional(std::string_view key, std::optional<T>& out) {
    T value{};
    const auto read = [&](kelm::json::Value& v) {
      value = T{};
      return read_arg_value(v, value);
    };
    out.reset();
    if (take(key, false, read)) out = std::move(value);
  }

  // The rejection text of the first argument that failed.
  const std::optional<std::string>& error() const { return error_; }

 private:
  // True when a value was read for `key`.
  bool take(std::string_view key, bool required,
            kelm::json::FunctionRef<kelm::json::Status(kelm::json::Value&)> read);

  std::string_view command_;
  const platform::CommandArgs& args_;
  std::optional<std::string> error_;
};

}  // namespace salvek
