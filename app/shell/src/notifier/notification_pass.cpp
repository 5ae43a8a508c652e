/*
 * Turns the notification preferences, the event state, the personal events and the local clock
 * into the notifications due now. These are holidays tomorrow, festivals today and personal
 * reminders. notifier_tick copies the shared preferences and personal events out of their mutexes.
 * It then shows each due key absent from the ledger and records the shown keys. Finally it saves
 * the trimmed ledger, holding the ledger lock throughout. notifier_loop repeats ticks while the
 * app lives.
 */
#include "src/notifier/notification_pass.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>

#include "kelm/calendars/names.hpp"
#include "kelm/events/query.hpp"
#include "src/common/write_atomic.hpp"

namespace salvek {
namespace {

// Minute of the day 540, that is 09:00, at which festivals become due.
constexpr std::uint32_t kFestivalDue = 9 * 60;
// Prefixed to Persian titles and bodies so they are laid out right to left.
constexpr std::string_view kRightToLeftMark = "\u200F";

// The texts of one language.
struct Texts {
  std::string_view holiday_title;
  std::string_view festival_title;
  std::string_view personal_title;
  std::string_view first_separator;
  std::string_view second_separator;
  const std::array<std::string_view, 7>& weekdays;
};

const Texts kEnglish{
    "Tomorrow is ", "Today is ", "Today: ", " \u00B7 ", ", ", kelm::WEEKDAY_NAMES_EN};
const Texts kPersian{"\u0641\u0631\u062F\u0627: ",
                     "\u0627\u0645\u0631\u0648\u0632: ",
                     "\u0627\u0645\u0631\u0648\u0632: ",
                     "\u060C ",
                     "\u060C ",
                     kelm::WEEKDAY_NAMES_FA};

std::string concat(std::string_view a, std::string_view b) {
  std::string text;
  text.reserve(a.size() + b.size());
  text += a;
  text += b;
  return text;
}

// "h:x@2460000" for holiday x on day 2460000. The kind letter keeps equal ids of different kinds
// apart, and the day makes each year's occurrence a new key.
std::string key_of(char kind, std::string_view id, kelm::Jdn day) {
  std::string key(1, kind);
  key += ':';
  key += id;
  key += '@';
  key += std::to_string(day);
  return key;
}

// The title in the language, else in the other one.
std::string_view event_title(const kelm::Display& display, bool persian) {
  // A missing title in the chosen language falls back to the other one.
  const auto& first = persian ? display.title.fa : display.title.en;
  return first.empty() ? (persian ? display.title.en : display.title.fa) : first;
}

// "1 Farvardin · Friday, March 21" / "۱ فروردین، جمعه، March 21"
std::string holiday_body(kelm::Jdn day, bool persian, const Texts& texts) {
  const kelm::Ymd gregorian = kelm::jdn_to_gregorian(day);
  std::string body = kelm::jalali_day_label(day, persian);
  body += texts.first_separator;
  body += texts.weekdays[static_cast<std::size_t>(kelm::weekday_of(day))];
  body += texts.second_separator;
  // Months are 1..12, and the name table starts at index 0.
  body += kelm::GREGORIAN_MONTH_NAMES_EN[gregorian.month() - 1];
  body += ' ';
  body += std::to_string(gregorian.day());
  return body;
}

bool is_festival_category(std::string_view category) {
  return category == "cultural" || category == "ancient_festival";
}

// Whether occurrence `event` of `state` has both an event and a display record.
bool described(const kelm::EventState& state, std::uint32_t event) {
  // Guards both indexings, so an occurrence without records is skipped instead of read out of
  // range.
  return event < state.display.size() && event < state.set.events.size();
}

void add_holidays(const kelm::EventState& state, kelm::Jdn tomorrow, std::uint32_t due,
                  bool persian, const Texts& texts, std::vector<Notification>& out) {
  // Views into state's keys, which outlive this call.
  std::vector<std::string_view> taken;  // event keys already announced by this step
  std::string body;
  for (const auto& occurrence : kelm::occurrences_in_range(state, tomorrow, tomorrow)) {
    if (!occurrence.holiday || !described(state, occurrence.event)) continue;
    const std::string& key = state.set.events[occurrence.event].key;
    // Several holiday occurrences of one event on the same day give one notification.
    if (std::ranges::find(taken, key) != taken.end()) continue;
    taken.push_back(key);
    // The body depends only on the day, so it is built once and shared by every holiday.
    if (body.empty()) body = holiday_body(tomorrow, persian, texts);
    out.push_back(
        {due, key_of('h', key, tomorrow),
         concat(texts.holiday_title, event_title(state.display[occurrence.event], persian)), body});
  }
}

void add_festivals(const kelm::EventState& state, kelm::Jdn today, bool persian, const Texts& texts,
                   std::vector<Notification>& out) {
  for (const auto& occurrence : kelm::occurrences_in_range(state, today, today)) {
    // Festivals are non-holiday occurrences of level 0 or 1 whose category is cultural or
    // ancient_festival.
    if (occurrence.holiday || !described(state, occurrence.event) || occurrence.level > 1) {
      continue;
    }
    const kelm::Display& display = state.display[occurrence.event];
    if (!is_festival_category(display.category)) continue;
    out.push_back({kFestivalDue, key_of('f', state.set.events[occurrence.event].key, today),
                   concat(texts.festival_title, event_title(display, persian)),
                   kelm::jalali_day_label(today, persian)});
  }
}

// Whether a personal event falls on `today`: its month and day in this year
// of its calendar, a day past the month's end counting as the last day.
bool reminds_today(const PersonalEvent& event, kelm::Jdn today) {
  const kelm::Calendar calendar =
      event.calendar == "gregorian" ? kelm::Calendar::Gregorian : kelm::Calendar::Jalali;
  std::int32_t year = 0;
  if (calendar == kelm::Calendar::Gregorian) {
    year = kelm::jdn_to_gregorian(today).year();
  } else {
    const auto date = kelm::jdn_to_jalali(today);
    if (!date) return false;
    year = date->ymd.year();
  }
  // "once" reminds only in its own year; any other repeat reminds every year from its year on. An
  // event of 1402 thus reminds in 1405 unless it is once.
  if (event.repeat == "once" ? year != event.year : year < event.year) return false;
  if (event.month < 1 || event.month > 12) return false;
  const std::uint8_t length = calendar == kelm::Calendar::Gregorian
                                  ? kelm::gregorian_month_length(year, event.month)
                                  : kelm::jalali_month_length(year, event.month);
  // A day past the month's end falls on the last day, so Gregorian February 29 reminds on February
  // 28 in 2025.
  const auto day = kelm::date_to_jdn(calendar, year, event.month, std::min(event.day, length));
  return day && *day == today;
}

void add_personal(const std::vector<PersonalEvent>& personal, kelm::Jdn today, bool persian,
                  const Texts& texts, std::vector<Notification>& out) {
  for (const auto& event : personal) {
    if (!event.remind || !reminds_today(event, today)) continue;
    // Each reminder is due at its own remindTime, parsed to a minute of the day.
    out.push_back({kelm::parse_time_of_day(event.remindTime), key_of('p', event.id, today),
                   concat(texts.personal_title, event.title),
                   kelm::jalali_day_label(today, persian)});
  }
}

}  // namespace

std::vector<Notification> due_notifications(const NotificationPrefs& prefs,
                                            const kelm::EventState& state,
                                            const std::vector<PersonalEvent>& personal,
                                            LocalTime now) {
  const bool persian = prefs.locale == "fa";
  const Texts& texts = persian ? kPersian : kEnglish;
  std::vector<Notification> out;
  // today + 1 would overflow at the largest day number, so holidays are skipped there.
  if (prefs.holidays && now.today < std::numeric_limits<kelm::Jdn>::max()) {
    add_holidays(state, now.today + 1, kelm::parse_time_of_day(prefs.holidayTime), persian, texts,
                 out);
  }
  if (prefs.festivals) add_festivals(state, now.today, persian, texts, out);
  if (prefs.personal) add_personal(personal, now.today, persian, texts, out);
  // The mark goes in before filtering; it changes only text, never what is due.
  if (persian) {
    for (auto& notification : out) {
      notification.title.insert(0, kRightToLeftMark);
      notification.body.insert(0, kRightToLeftMark);
    }
  }
  // Only notifications not yet due are dropped. A holidayTime of 20:00 (1200) is dropped at minute
  // 1199 and kept from 1200 on, so a later pass still catches a missed one.
  std::erase_if(out, [&](const Notification& n) { return n.due > now.minute; });
  return out;
}

void notifier_tick(Notifier& notifier, platform::Notifications& desktop) {
  // The guard is a temporary, so the lock is released before any work. The pass then uses this
  // copy.
  const std::optional<NotificationPrefs> prefs = *notifier.prefs.lock();
  if (!prefs) return;
  const std::optional<LocalTime> now = notifier.clock();
  if (!now) return;
  const std::shared_ptr<const kelm::EventState> state = current_events(notifier);
  const std::vector<PersonalEvent> personal = *notifier.personal.lock();
  const auto due = due_notifications(*prefs, *state, personal, *now);
  if (due.empty()) return;

  // The ledger stays locked through showing and saving, so concurrent passes run one after another
  // and cannot both show a key.
  auto ledger = notifier.ledger.lock();
  std::vector<std::string> shown;
  for (const auto& notification : due) {
    // A key twice in one pass (two personal events with one id, an event
    // listed twice on a day) is still one notification.
    if (ledger_contains(*ledger, notification.key) ||
        std::ranges::find(shown, notification.key) != shown.end()) {
      continue;
    }
    // Only a notification the desktop accepted is recorded; a failed one is tried again on the
    // next pass.
    if (desktop.show(notification.title, notification.body)) shown.push_back(notification.key);
  }
  if (shown.empty()) return;
  for (auto& key : shown)
    ledger_push(*ledger, std::move(key));
  // Trimming before writing keeps the saved file within what load_ledger will read back.
  trim_ledger(*ledger);
  // A failed write is dropped: the ledger in memory still prevents repeats.
  (void)write_atomic(notifier.ledger_path, write_ledger(*ledger));
}

void notifier_tick(Notifier& notifier, platform::App& app) {
  // Without the notifications state, a tick does nothing.
  if (const auto desktop = platform::try_state<platform::Notifications>(app)) {
    notifier_tick(notifier, *desktop);
  }
}

void notifier_loop(const std::weak_ptr<platform::App>& app, const std::function<bool()>& wait) {
  // A wait returning false ends the loop. The weak pointer is locked afresh each round, so the
  // loop holds the app only during a tick and returns once it is gone.
  while (wait()) {
    const platform::AppHandle handle = app.lock();
    if (!handle) return;
    notifier_tick(notifier_state(*handle), *handle);
  }
}

void notifier_loop(const std::weak_ptr<platform::App>& app) {
  // The default wait sleeps kNotifierPeriod and never asks the loop to stop.
  notifier_loop(app, [] {
    std::this_thread::sleep_for(kNotifierPeriod);
    return true;
  });
}

}  // namespace salvek
