/*
 * Declares each preference record to the kelm JSON record layer once, as a constant table of keys
 * and member pointers, and routes every read_value and write_value overload through that table, so
 * the saved file and the page's arguments share one format. parse_shell_state reads a whole
 * document with those readers, load_shell_state adds the file read under kPreferencesFileCap,
 * read_shell_state falls back to the defaults, and write_shell_state serializes the state for
 * saving.
 */
#include "src/preferences/shell_state.hpp"

#include <utility>

#include "kelm/json/json_record.hpp"
#include "src/common/read_file.hpp"

namespace salvek {

using kelm::json::field;
using kelm::json::record;
using kelm::json::required;
using kelm::json::Status;
using kelm::json::Value;
using kelm::json::Writer;

namespace {

// clang-format off
constexpr auto kTrayPrefs =
    record<TrayPrefs>("struct TrayPrefs",
                      field<&TrayPrefs::persian_digits>("persian_digits", required),
                      field<&TrayPrefs::gregorian>("gregorian", required),
                      field<&TrayPrefs::persian>("persian", required),
                      field<&TrayPrefs::imperial>("imperial")).or_array();

// All keys except "personal" are marked required.
constexpr auto kNotificationPrefs =
    record<NotificationPrefs>("struct NotificationPrefs",
                              field<&NotificationPrefs::holidays>("holidays", required),
                              field<&NotificationPrefs::holidayTime>("holidayTime", required),
                              field<&NotificationPrefs::festivals>("festivals", required),
                              field<&NotificationPrefs::personal>("personal"),
                              field<&NotificationPrefs::locale>("locale", required)).or_array();

// All nine keys are marked required, and they keep the struct's spelling, remindTime included.
constexpr auto kPersonalEvent =
    record<PersonalEvent>("struct PersonalEvent",
                          field<&PersonalEvent::id>("id", required),
                          field<&PersonalEvent::title>("title", required),
                          field<&PersonalEvent::calendar>("calendar", required),
                          field<&PersonalEvent::month>("month", required),
                          field<&PersonalEvent::day>("day", required),
                          field<&PersonalEvent::year>("year", required),
                          field<&PersonalEvent::repeat>("repeat", required),
                          field<&PersonalEvent::remind>("remind", required),
                          field<&PersonalEvent::remindTime>("remindTime", required)).or_array();

// No key is marked required here, so a file that lacks some keys can still be read; the entries
// follow ShellState's declaration order.
constexpr auto kShellState =
    record<ShellState>("struct ShellState",
                       field<&ShellState::tray>("tray"),
                       field<&ShellState::notifications>("notifications"),
                       field<&ShellState::personal>("personal"),
                       field<&ShellState::channel>("channel"),
                       field<&ShellState::start_minimized>("start_minimized"),
                       field<&ShellState::locale>("locale"),
                       field<&ShellState::week_start>("week_start"),
                       field<&ShellState::weekend>("weekend"),
                       field<&ShellState::groups>("groups"),
                       field<&ShellState::picks>("picks"),
                       field<&ShellState::widget_theme>("widget_theme"),
                       field<&ShellState::era>("era")).or_array();
// clang-format on

}  // namespace

// Each overload only forwards to its table, so adding a member to a record means adding its field
// to the table and nothing in these overloads.
Status read_value(Value& value, TrayPrefs& out) {
  return kTrayPrefs.read(value, out);
}
Status read_value(Value& value, NotificationPrefs& out) {
  return kNotificationPrefs.read(value, out);
}
Status read_value(Value& value, PersonalEvent& out) {
  return kPersonalEvent.read(value, out);
}
Status read_value(Value& value, ShellState& out) {
  return kShellState.read(value, out);
}

void write_value(Writer& w, const TrayPrefs& prefs) {
  kTrayPrefs.write(w, prefs);
}
void write_value(Writer& w, const NotificationPrefs& prefs) {
  kNotificationPrefs.write(w, prefs);
}
void write_value(Writer& w, const PersonalEvent& event) {
  kPersonalEvent.write(w, event);
}
void write_value(Writer& w, const ShellState& state) {
  kShellState.write(w, state);
}

// The lambda selects the ShellState overload of read_value for the top level of the document.
std::expected<ShellState, std::string> parse_shell_state(std::string_view text) {
  return kelm::json::read_document_text<ShellState>(
      text, [](Value& value, ShellState& out) { return read_value(value, out); });
}

std::optional<ShellState> load_shell_state(const std::filesystem::path& path) {
  // A file that cannot be read under the cap and one that does not parse both give none, so
  // callers cannot tell them apart; load_store checks separately whether the file exists.
  const auto text = read_file(path, kPreferencesFileCap);
  if (!text) return std::nullopt;
  auto state = parse_shell_state(*text);
  if (!state) return std::nullopt;
  return std::move(*state);
}

ShellState read_shell_state(const std::filesystem::path& path) {
  return load_shell_state(path).value_or(ShellState{});
}

std::expected<std::string, std::string> write_shell_state(const ShellState& state) {
  // The error side is to_json's own text; update_shell_state then saves nothing.
  return kelm::json::to_json(state);
}

}  // namespace salvek
