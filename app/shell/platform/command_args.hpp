// Reading a page command's arguments by key, in the order the command asks
// for them. The first failure is kept as the call's rejection text and every
// later read does nothing, so only the first wrong argument is reported.
//
// Each argument is read with `read_value` for its type (kelm/json/json_record.hpp):
// integers only within their width, null only where an optional is read,
// records by their field tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "kelm/json/json_record.hpp"
#include "platform/command.hpp"

namespace salvek::platform {

class ArgReader {
 public:
  ArgReader(std::string_view command, const CommandArgs& args) : command_(command), args_(args) {}

  // Absent is an error; null is a value of the wrong type.
  template <class T>
  void required(std::string_view key, T& out) {
    T value{};
    const auto read = [&](kelm::json::Value& v) {
      value = T{};
      return read_value(v, value);
    };
    if (take(key, true, read)) out = std::move(value);
  }

  // Absent and null both leave `out` none.
  template <class T>
  void optional(std::string_view key, std::optional<T>& out) {
    T value{};
    const auto read = [&](kelm::json::Value& v) {
      value = T{};
      return read_value(v, value);
    };
    out.reset();
    if (take(key, false, read)) out = std::move(value);
  }

  // The rejection text of the first argument that failed.
  const std::optional<std::string>& error() const { return error_; }

 private:
  // True when a value was read for `key`.
  bool take(std::string_view key, bool required,
            kelm::json::FunctionRef<kelm::json::Status(kelm::json::Value&)> read) {
    using kelm::json::Status;
    using kelm::json::Value;
    if (error_) return false;
    const std::string& command = command_;
    const std::string name(key);
    const auto* json = std::get_if<std::string>(&args_);
    if (!json) {
      error_ = "command " + command + " expected a value for key " + name +
               " but the IPC call used a bytes payload";
      return false;
    }

    bool seen = false;
    bool present = false;
    // The arguments are one object; a key given twice is refused like a
    // record's, whichever occurrence would have been read.
    const auto read_root = [&](Value& root) -> Status {
      seen = false;
      present = false;
      return root.read_entries([&](std::string_view entry, Value& value) -> Status {
        if (entry != key) return value.skip();
        if (seen) return std::unexpected(value.fail("duplicate field `" + name + "`"));
        seen = true;
        if (!required) {
          auto null = value.take_null();
          if (!null) return std::unexpected(std::move(null.error()));
          if (*null) return {};
        }
        present = true;
        return read(value);
      });
    };
    const kelm::json::Reader readers[] = {read_root};
    if (auto result = kelm::json::read_document(*json, readers); !result) {
      error_ =
          "invalid args `" + name + "` for command `" + command + "`: " + result.error().message;
      return false;
    }
    if (required && !seen) {
      error_ = "command " + command + " missing required key " + name;
      return false;
    }
    return present;
  }

  std::string command_;
  const CommandArgs& args_;
  std::optional<std::string> error_;
};

}  // namespace salvek::platform
