/*
 * Turns the saved shell state to and from JSON text. Each reader hands read_record a Record of
 * field names and a callback that receives the index of the field found, so each switch and each
 * target array must follow its Field array's order, with the last field taken by the default case.
 * write_shell_state emits every key of kShellStateFields in that same order. It writes null for an
 * absent optional and an array for each list, so its output uses the key names the readers list.
 * read_shell_state turns any read or parse failure into a default ShellState.
 */
#include "src/shell_state.hpp"

#include <utility>

#include "kelm/json_writer.hpp"
#include "src/read_file.hpp"

namespace salvek {
namespace {

using kelm::json::Field;
using kelm::json::Record;
using kelm::json::Status;
using kelm::json::Value;
using kelm::json::Writer;

// Named wrappers for reading one list item, here and in read_text, so read_list and read_optional
// are given a plain function for the items.
Status read_u8(Value& value, std::uint8_t& out) {
  return value.read(out);
}

Status read_text(Value& value, std::string& out) {
  return value.read(out);
}

constexpr Field kTrayFields[] = {
    {"persian_digits", true}, {"gregorian", true}, {"persian", true}, {"imperial"}};
constexpr Record kTray{"struct TrayPrefs", kTrayFields, true};

Status read_tray_prefs(Value& value, TrayPrefs& out) {
  return value.read_record(kTray, [&](std::size_t field, Value& v) -> Status {
    // Listed in kTrayFields order: index 2 is "persian" and so writes out.persian.
    bool* const targets[] = {&out.persian_digits, &out.gregorian, &out.persian, &out.imperial};
    return v.read(*targets[field]);
  });
}

constexpr Field kNotificationFields[] = {
    {"holidays", true}, {"holidayTime", true}, {"festivals", true}, {"personal"}, {"locale", true}};
constexpr Record kNotification{"struct NotificationPrefs", kNotificationFields, true};

constexpr Field kPersonalFields[] = {
    {"id", true},   {"title", true},  {"calendar", true}, {"month", true},      {"day", true},
    {"year", true}, {"repeat", true}, {"remind", true},   {"remindTime", true},
};
constexpr Record kPersonal{"struct PersonalEvent", kPersonalFields, true};

constexpr Field kShellStateFields[] = {
    {"tray"},       {"notifications"}, {"personal"}, {"channel"}, {"start_minimized"}, {"locale"},
    {"week_start"}, {"weekend"},       {"groups"},   {"picks"},   {"widget_theme"},    {"era"},
};
constexpr Record kShellState{"struct ShellState", kShellStateFields, true};

// The twelve fields map to cases 0 to 10 and the default, which takes index 11, "era". A new field
// needs an entry in kShellStateFields, a case here and a key in write_shell_state, all at the same
// position.
Status read_shell_state_value(Value& value, ShellState& out) {
  return value.read_record(kShellState, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return kelm::json::read_optional(v, out.tray, read_tray_prefs);
      case 1:
        return kelm::json::read_optional(v, out.notifications, read_notification_prefs);
      case 2:
        return kelm::json::read_list(v, out.personal, read_personal_event);
      case 3:
        return v.read(out.channel);
      case 4:
        return v.read(out.start_minimized);
      case 5:
        return v.read(out.locale);
      case 6:
        return v.read(out.week_start);
      case 7:
        // weekend and groups are optional lists, whose items are read as bytes or as texts; picks,
        // below, is a plain list.
        return kelm::json::read_optional(v, out.weekend, [](Value& list, auto& days) {
          return kelm::json::read_list(list, days, read_u8);
        });
      case 8:
        return kelm::json::read_optional(v, out.groups, [](Value& list, auto& keys) {
          return kelm::json::read_list(list, keys, read_text);
        });
      case 9:
        return kelm::json::read_list(v, out.picks, read_text);
      case 10:
        return v.read(out.widget_theme);
      default:
        return v.read(out.era);
    }
  });
}

// An absent text is written as JSON null, so the key is always present.
void write_optional_text(Writer& w, const std::optional<std::string>& text) {
  text ? w.string(*text) : w.null();
}

void write_texts(Writer& w, const std::vector<std::string>& texts) {
  w.begin_array();
  for (const auto& text : texts)
    w.string(text);
  w.end_array();
}

// The key names match kPersonalFields, which read_personal_event uses to read the event back.
void write_personal_event(Writer& w, const PersonalEvent& e) {
  w.begin_object()
      .key("id")
      .string(e.id)
      .key("title")
      .string(e.title)
      .key("calendar")
      .string(e.calendar)
      .key("month")
      .number(e.month)
      .key("day")
      .number(e.day)
      .key("year")
      .number(e.year)
      .key("repeat")
      .string(e.repeat)
      .key("remind")
      .boolean(e.remind)
      .key("remindTime")
      .string(e.remindTime)
      .end_object();
}

}  // namespace

// Field 3, "personal", is a flag here, read into out.personal; it is separate from ShellState's
// list of personal events.
Status read_notification_prefs(Value& value, NotificationPrefs& out) {
  return value.read_record(kNotification, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.holidays);
      case 1:
        return v.read(out.holidayTime);
      case 2:
        return v.read(out.festivals);
      case 3:
        return v.read(out.personal);
      default:
        return v.read(out.locale);
    }
  });
}

// Nine fields: cases 0 to 7, and the default for index 8, "remindTime".
Status read_personal_event(Value& value, PersonalEvent& out) {
  return value.read_record(kPersonal, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.id);
      case 1:
        return v.read(out.title);
      case 2:
        return v.read(out.calendar);
      case 3:
        return v.read(out.month);
      case 4:
        return v.read(out.day);
      case 5:
        return v.read(out.year);
      case 6:
        return v.read(out.repeat);
      case 7:
        return v.read(out.remind);
      default:
        return v.read(out.remindTime);
    }
  });
}

// Reads the text as one JSON document into a ShellState through read_shell_state_value; any error
// comes back as the unexpected string.
std::expected<ShellState, std::string> parse_shell_state(std::string_view text) {
  return kelm::json::read_document_text<ShellState>(text, read_shell_state_value);
}

// Never fails: a file that cannot be read, or text that does not parse, gives a default
// ShellState, so a damaged preferences file starts the program with default settings.
ShellState read_shell_state(const std::filesystem::path& path) {
  const auto text = read_file(path, kPreferencesFileCap);
  if (!text) return {};
  auto state = parse_shell_state(*text);
  return state ? std::move(*state) : ShellState{};
}

// Fields are written in kShellStateFields order, and the tray and notification objects use the key
// names their readers list.
std::expected<std::string, std::string> write_shell_state(const ShellState& state) {
  Writer w;
  w.begin_object().key("tray");
  if (const auto& tray = state.tray) {
    w.begin_object()
        .key("persian_digits")
        .boolean(tray->persian_digits)
        .key("gregorian")
        .boolean(tray->gregorian)
        .key("persian")
        .boolean(tray->persian)
        .key("imperial")
        .boolean(tray->imperial)
        .end_object();
  } else {
    w.null();
  }
  w.key("notifications");
  if (const auto& prefs = state.notifications) {
    w.begin_object()
        .key("holidays")
        .boolean(prefs->holidays)
        .key("holidayTime")
        .string(prefs->holidayTime)
        .key("festivals")
        .boolean(prefs->festivals)
        .key("personal")
        .boolean(prefs->personal)
        .key("locale")
        .string(prefs->locale)
        .end_object();
  } else {
    w.null();
  }
  // personal is always written as an array, possibly empty, never as null.
  w.key("personal").begin_array();
  for (const auto& event : state.personal)
    write_personal_event(w, event);
  w.end_array();
  w.key("channel");
  write_optional_text(w, state.channel);
  w.key("start_minimized");
  // Both arms return the writer, so the conditional only picks the value that follows the key.
  state.start_minimized ? w.boolean(*state.start_minimized) : w.null();
  w.key("locale");
  write_optional_text(w, state.locale);
  w.key("week_start");
  state.week_start ? w.number(*state.week_start) : w.null();
  w.key("weekend");
  if (state.weekend) {
    w.begin_array();
    for (const auto day : *state.weekend)
      w.number(day);
    w.end_array();
  } else {
    w.null();
  }
  w.key("groups");
  // write_texts returns void, so the null arm is cast to void to give both arms of the conditional
  // one type.
  state.groups ? write_texts(w, *state.groups) : void(w.null());
  w.key("picks");
  write_texts(w, state.picks);
  w.key("widget_theme");
  write_optional_text(w, state.widget_theme);
  w.key("era");
  write_optional_text(w, state.era);
  w.end_object();
  // The writer is moved from to hand over its text.
  return std::move(w).str();
}

}  // namespace salvek
