/*
 * Reads page-command arguments from a JSON object given as a string. The read_arg_value overloads
 * map each argument type onto the JSON layer's readers, and lists are read element by element.
 * ArgReader::take parses the whole argument document once for each key it is asked for, skipping
 * every other entry. It keeps the first failure in error_, so every later call returns false
 * without reading.
 */
#include "src/command_args.hpp"

#include <variant>

namespace salvek {

using kelm::json::Status;
using kelm::json::Value;

Status read_arg_value(Value& value, bool& out) {
  return value.read(out);
}

Status read_arg_value(Value& value, std::string& out) {
  return value.read(out);
}

Status read_arg_value(Value& value, std::int32_t& out) {
  return value.read(out);
}

Status read_arg_value(Value& value, std::uint8_t& out) {
  return value.read(out);
}

Status read_arg_value(Value& value, std::vector<std::uint8_t>& out) {
  return kelm::json::read_list(value, out, [](Value& v, std::uint8_t& x) { return v.read(x); });
}

Status read_arg_value(Value& value, std::vector<std::string>& out) {
  return kelm::json::read_list(value, out, [](Value& v, std::string& x) { return v.read(x); });
}

Status read_arg_value(Value& value, NotificationPrefs& out) {
  return read_notification_prefs(value, out);
}

Status read_arg_value(Value& value, std::vector<PersonalEvent>& out) {
  return kelm::json::read_list(value, out, read_personal_event);
}

bool ArgReader::take(std::string_view key, bool required,
                     kelm::json::FunctionRef<Status(Value&)> read) {
  if (error_) return false;
  const std::string command(command_);
  const std::string name(key);
  const auto* json = std::get_if<std::string>(&args_);
  // A bytes payload has no keys, so any keyed read of it fails.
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
    // The flags are reset so each run of the root reader starts clean.
    seen = false;
    present = false;
    return root.read_entries([&](std::string_view entry, Value& value) -> Status {
      if (entry != key) return value.skip();
      if (seen) return std::unexpected(value.fail("duplicate field `" + name + "`"));
      seen = true;
      // For an optional key, a JSON null counts as seen but not present, so `optional` leaves its
      // output empty. For a required key, null goes on to `read` and fails there as the wrong
      // type.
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
    error_ = "invalid args `" + name + "` for command `" + command + "`: " + result.error().message;
    return false;
  }
  // Example: required key "id" in {"name":"x"} is never seen, giving "command C missing required
  // key id".
  if (required && !seen) {
    error_ = "command " + command + " missing required key " + name;
    return false;
  }
  return present;
}

}  // namespace salvek
