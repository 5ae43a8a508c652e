// The native preferences the page pushes ("shell-state.json"): the records,
// their strict readers and the compact writer.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/json/json_reader.hpp"
#include "kelm/json/json_writer.hpp"

namespace salvek {

struct TrayPrefs {
  bool persian_digits = false;
  bool gregorian = false;
  bool persian = false;
  bool imperial = false;  // false when the key is missing

  bool operator==(const TrayPrefs&) const = default;
};

// The keys are camelCase in the file too.
struct NotificationPrefs {
  bool holidays = false;
  std::string holidayTime;  // "18:00"
  bool festivals = false;
  bool personal = false;  // false when the key is missing
  std::string locale;

  bool operator==(const NotificationPrefs&) const = default;
};

// Stored as sent: nothing here checks a value against its meaning.
struct PersonalEvent {
  std::string id;
  std::string title;
  std::string calendar;  // "jalali" or "gregorian"
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::int32_t year = 0;
  std::string repeat;  // "yearly" or "once"
  bool remind = false;
  std::string remindTime;

  bool operator==(const PersonalEvent&) const = default;
};

struct ShellState {
  std::optional<TrayPrefs> tray;
  std::optional<NotificationPrefs> notifications;
  std::vector<PersonalEvent> personal;
  std::optional<std::string> channel;
  std::optional<bool> start_minimized;
  std::optional<std::string> locale;
  std::optional<std::uint8_t> week_start;
  std::optional<std::vector<std::uint8_t>> weekend;
  std::optional<std::vector<std::string>> groups;
  std::vector<std::string> picks;
  std::optional<std::string> widget_theme;
  std::optional<std::string> era;

  bool operator==(const ShellState&) const = default;
};

inline constexpr std::string_view kShellStateFile = "shell-state.json";

// Each record reads from a JSON object or an array of its values in declared
// order, and writes as an object with every key; the page commands that take
// these records read them the same way.
kelm::json::Status read_value(kelm::json::Value& value, TrayPrefs& out);
kelm::json::Status read_value(kelm::json::Value& value, NotificationPrefs& out);
kelm::json::Status read_value(kelm::json::Value& value, PersonalEvent& out);
kelm::json::Status read_value(kelm::json::Value& value, ShellState& out);
void write_value(kelm::json::Writer& w, const TrayPrefs& prefs);
void write_value(kelm::json::Writer& w, const NotificationPrefs& prefs);
void write_value(kelm::json::Writer& w, const PersonalEvent& event);
void write_value(kelm::json::Writer& w, const ShellState& state);

// The whole text as a `ShellState`, or the reader's error text.
std::expected<ShellState, std::string> parse_shell_state(std::string_view text);

// The file's preferences, or none when it is missing, unreadable or damaged.
std::optional<ShellState> load_shell_state(const std::filesystem::path& path);

// Never fails: a missing, unreadable or damaged file gives the default.
ShellState read_shell_state(const std::filesystem::path& path);

// The file's bytes: compact JSON, every key every time, in declared order.
std::expected<std::string, std::string> write_shell_state(const ShellState& state);

}  // namespace salvek
