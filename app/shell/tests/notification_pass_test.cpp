/*
 * Tests the notifier's pass. due_notifications turns the preferences, the loaded event package,
 * the personal events and a local day and minute into keyed notifications. notifier_tick shows the
 * due ones through the desktop service, skips keys already in the ledger, and records and saves
 * only the keys the desktop accepted. The fixture sets the saved state, the clock and the fake
 * desktop; tick() runs one pass and returns the titles that were shown. notifier_loop waits before
 * every pass and stops when its wait says so or when the app is gone.
 */
#include "src/notifier/notification_pass.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "kelm/events/query.hpp"
#include "notifier_fixture.hpp"
#include "platform/fake/fake.hpp"

namespace salvek {
namespace {

using testing::at;
using testing::english_prefs;
using testing::gregorian;
using Titles = std::vector<std::string>;

const kelm::Jdn kEve = gregorian(2025, 3, 20);  // 30 Esfand 1403, the day before Nowruz

// nullopt preferences stand for notifications never set up, which the pass treats as nothing to
// show.
ShellState saved_with(std::optional<NotificationPrefs> prefs,
                      std::vector<PersonalEvent> personal = {}) {
  ShellState saved;
  saved.notifications = std::move(prefs);
  saved.personal = std::move(personal);
  return saved;
}

// Which kinds are on, in English.
NotificationPrefs kinds(bool holidays, bool festivals, bool personal,
                        std::string holiday_time = "18:00") {
  // The fields are in this order: holidays, holiday time, festivals, personal, locale.
  return {holidays, std::move(holiday_time), festivals, personal, "en"};
}

NotificationPrefs only_holidays(std::string time = "18:00") {
  return kinds(true, false, false, std::move(time));
}

class NotificationPass : public testing::NotifierTest {};

TEST_F(NotificationPass, HolidayIsDueFromItsTimeUntilMidnightAndShownOnce) {
  start(saved_with(only_holidays("18:00")));
  set_now(kEve, at(17, 59));
  EXPECT_EQ(tick(), Titles{});
  set_now(kEve, at(18, 0));
  EXPECT_EQ(tick(), Titles{"Tomorrow is Nowruz"});
  set_now(kEve, at(23, 59));
  EXPECT_EQ(tick(), Titles{});
  // A holiday key is "h:" with the event id and the holiday's own day, which is kEve + 1 here, the
  // day after the notification.
  EXPECT_EQ(ledger_bytes(), R"(["h:nowruz@)" + std::to_string(kEve + 1) + R"("])");

  // The day itself looks at the day after it: Nowruz is no longer announced,
  // even when the evening's notification never got through.
  desktop().refuse(true);
  // The evening pass at 23:59 is refused. After midnight the holiday is today, and only tomorrow
  // is looked at, so the missed announcement never comes.
  start(saved_with(only_holidays("00:00")));
  set_now(kEve, at(23, 59));
  EXPECT_EQ(tick(), Titles{});
  desktop().refuse(false);
  set_now(kEve + 1, at(0, 0));
  EXPECT_EQ(tick(), Titles{});
}

TEST_F(NotificationPass, HolidayTimeTextsFallBackAndCap) {
  const struct {
    std::string text;
    std::uint32_t due;
  } cases[] = {
      {"7", at(18, 0)},        {"25:70", at(23, 59)}, {"x:30", at(18, 30)}, {"08:xx", at(8, 0)},
      {"10:30:00", at(10, 0)}, {"", at(18, 0)},       {"00:00", at(0, 0)},
  };
  const auto state = kelm::load_events(testing::kFixturePackage);
  ASSERT_TRUE(state);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto prefs = only_holidays(c.text);
    // When the due minute is 0 there is no earlier minute to check; otherwise the minute before
    // must give nothing, which proves due is the first minute.
    if (c.due > 0) {
      EXPECT_TRUE(due_notifications(prefs, *state, {}, {kEve, c.due - 1}).empty());
    }
    EXPECT_EQ(due_notifications(prefs, *state, {}, {kEve, c.due}).size(), 1u);
  }
}

TEST_F(NotificationPass, EventWithTwoHolidayRecordsTomorrowGivesOneNotification) {
  ShellState saved = saved_with(only_holidays());
  // The spring group is switched on, so that its span's records appear among tomorrow's
  // occurrences.
  saved.groups = std::vector<std::string>{"spring"};
  start(saved);
  // Friday 21 March is both the span's first day and the substitute of its
  // Saturday.
  const auto state = current_events(notifier());
  const auto records = kelm::occurrences_in_range(*state, kEve + 1, kEve + 1);
  // Two records of one event on the same day must merge into one notification.
  ASSERT_EQ(records.size(), 2u);
  set_now(kEve, at(18, 0));
  EXPECT_EQ(tick(), Titles{"Tomorrow is Spring days"});
}

TEST_F(NotificationPass, FestivalsAreTodaysCulturalAndAncientOnesOfTheMainListAtNine) {
  start(saved_with(kinds(false, true, false)));
  set_now(kEve, at(8, 59));
  EXPECT_EQ(tick(), Titles{});
  // Not "fest-minor" (level 2), "fest-holiday" (a day off today) or
  // "fest-other" (not a festival category). No English title: the Persian one.
  set_now(kEve, at(15, 0));
  EXPECT_EQ(tick(), Titles{"Today is جشن"});
  EXPECT_EQ(desktop().shown().back().body, "30 Esfand");
  // A second pass on the same day finds the festival key in the ledger and shows nothing.
  EXPECT_EQ(tick(), Titles{});
}

TEST_F(NotificationPass, DayOffIsAnnouncedTheEveningBeforeAndNeverAsAFestival) {
  start(saved_with(kinds(true, true, false)));
  set_now(kEve - 1, at(20, 0));
  // The day off is kEve. It is announced the evening before, and at kEve it does not come again as
  // a festival.
  EXPECT_EQ(tick(), Titles{"Tomorrow is Day off"});
  set_now(kEve, at(20, 0));
  EXPECT_EQ(tick(), (Titles{"Tomorrow is Nowruz", "Today is جشن"}));
}

TEST_F(NotificationPass, TextsInEnglishAndPersian) {
  const auto state = kelm::load_events(testing::kFixturePackage);
  ASSERT_TRUE(state);
  // The fields are id, title, calendar, month, day, year, repeat, remind and remind time.
  const PersonalEvent birthday{"b1", "Sara", "gregorian", 3, 20, 2000, "yearly", true, "07:00"};
  auto prefs = english_prefs();
  const auto english = due_notifications(prefs, *state, {birthday}, {kEve, at(23, 0)});
  const std::string tomorrow = std::to_string(kEve + 1);
  const std::string today = std::to_string(kEve);
  // Each notification is due minute, ledger key, title and body. The list runs holidays,
  // festivals, personal, in that order, not sorted by time.
  EXPECT_EQ(english, (std::vector<Notification>{
                         {at(18, 0), "h:nowruz@" + tomorrow, "Tomorrow is Nowruz",
                          "1 Farvardin \u00B7 Friday, March 21"},
                         {at(9, 0), "f:fest-a@" + today, "Today is جشن", "30 Esfand"},
                         {at(7, 0), "p:b1@" + today, "Today: Sara", "30 Esfand"},
                     }));

  prefs.locale = "fa";
  const auto persian = due_notifications(prefs, *state, {birthday}, {kEve, at(23, 0)});
  // In Persian the festival and personal titles and bodies begin with U+200F, the right-to-left
  // mark.
  EXPECT_EQ(persian,
            (std::vector<Notification>{
                {at(18, 0), "h:nowruz@" + tomorrow,
                 "\xE2\x80\x8F\xD9\x81\xD8\xB1\xD8\xAF\xD8\xA7: "
                 "\xD9\x86\xD9\x88\xD8\xB1\xD9\x88\xD8\xB2",
                 "\xE2\x80\x8F\xDB\xB1 \xD9\x81\xD8\xB1\xD9\x88\xD8\xB1\xD8\xAF\xDB\x8C\xD9"
                 "\x86\xD8\x8C \xD8\xAC\xD9\x85\xD8\xB9\xD9\x87\xD8\x8C March 21"},
                {at(9, 0), "f:fest-a@" + today,
                 "\u200F"
                 "امروز: جشن",
                 "\u200F"
                 "۳۰ اسفند"},
                {at(7, 0), "p:b1@" + today,
                 "\u200F"
                 "امروز: Sara",
                 "\u200F"
                 "۳۰ اسفند"},
            }));

  // Any locale but exactly "fa" is English.
  prefs.locale = "fa-IR";
  EXPECT_EQ(due_notifications(prefs, *state, {birthday}, {kEve, at(23, 0)}), english);
}

TEST_F(NotificationPass, PersonalRemindersByCalendarRepeatAndMonthLength) {
  const auto state = kelm::load_events(R"({"events": []})");
  ASSERT_TRUE(state);
  const NotificationPrefs prefs = kinds(false, false, true);
  // fires checks one event on one day at noon with remind time 00:00, so only the date decides.
  const auto fires = [&](PersonalEvent event, kelm::Jdn today) {
    event.id = "x";
    event.remindTime = "00:00";
    return due_notifications(prefs, *state, {event}, {today, at(12, 0)}).size() == 1;
  };
  const auto jalali = [](std::uint8_t month, std::uint8_t day, std::int32_t year,
                         std::string repeat = "yearly") {
    return PersonalEvent{"", "", "jalali", month, day, year, std::move(repeat), true, ""};
  };
  const auto gregorian_event = [](std::uint8_t month, std::uint8_t day, std::int32_t year) {
    return PersonalEvent{"", "", "gregorian", month, day, year, "yearly", true, ""};
  };
  const auto persian_day = [](std::int32_t year, std::uint8_t month, std::uint8_t day) {
    return *kelm::date_to_jdn(kelm::Calendar::Jalali, year, month, day);
  };

  // Esfand 30 on the last day of a 29-day Esfand (1404), on its own day in a
  // leap year (1403) and not on the 29th there.
  EXPECT_TRUE(fires(jalali(12, 30, 1400), persian_day(1404, 12, 29)));
  EXPECT_FALSE(fires(jalali(12, 30, 1400), persian_day(1404, 12, 28)));
  EXPECT_TRUE(fires(jalali(12, 30, 1400), persian_day(1403, 12, 30)));
  EXPECT_FALSE(fires(jalali(12, 30, 1400), persian_day(1403, 12, 29)));
  // 29 February in a common year, and 31 April.
  EXPECT_TRUE(fires(gregorian_event(2, 29, 2000), gregorian(2025, 2, 28)));
  // In a leap year 28 February is not the fallback day; the event fires on the 29th itself.
  EXPECT_FALSE(fires(gregorian_event(2, 29, 2000), gregorian(2024, 2, 28)));
  EXPECT_TRUE(fires(gregorian_event(2, 29, 2000), gregorian(2024, 2, 29)));
  // A day past the end of a month fires on the month's last day: 31 April fires on 30 April.
  EXPECT_TRUE(fires(gregorian_event(4, 31, 2000), gregorian(2025, 4, 30)));
  // A year counted in the event's own calendar: yearly from it on, once
  // only in it.
  EXPECT_FALSE(fires(jalali(1, 10, 1405), persian_day(1404, 1, 10)));
  EXPECT_TRUE(fires(jalali(1, 10, 1405), persian_day(1405, 1, 10)));
  EXPECT_TRUE(fires(jalali(1, 10, 1405), persian_day(1406, 1, 10)));
  EXPECT_TRUE(fires(jalali(1, 10, 1405, "once"), persian_day(1405, 1, 10)));
  EXPECT_FALSE(fires(jalali(1, 10, 1405, "once"), persian_day(1406, 1, 10)));
  // A Gregorian year after today's is not due yet.
  EXPECT_FALSE(fires(gregorian_event(3, 20, 2026), gregorian(2025, 3, 20)));
  // Any calendar text but "gregorian" is Persian.
  auto other = jalali(1, 1, 1400);
  other.calendar = "Gregorian";
  EXPECT_TRUE(fires(other, persian_day(1404, 1, 1)));
  // Never: no reminder, no such month, day 0, and dates outside the
  // supported range.
  auto silent = jalali(1, 1, 1400);
  silent.remind = false;
  EXPECT_FALSE(fires(silent, persian_day(1404, 1, 1)));
  EXPECT_FALSE(fires(jalali(0, 1, 1400), persian_day(1404, 1, 1)));
  EXPECT_FALSE(fires(jalali(13, 1, 1400), persian_day(1405, 1, 1)));
  EXPECT_FALSE(fires(jalali(1, 0, 1400), persian_day(1404, 1, 1)));
  EXPECT_FALSE(fires(jalali(1, 1, -100), kelm::jalali_upper_bound() + 1));
  EXPECT_FALSE(fires(gregorian_event(1, 1, 1), gregorian(4000, 1, 1)));
}

TEST_F(NotificationPass, PersonalReminderIsDueAtItsOwnTime) {
  const PersonalEvent event{"p1", "Call", "gregorian", 3, 20, 2025, "once", true, "10:30"};
  // A once event dated kEve in 2025 is due from 10:30 on that day.
  start(saved_with(kinds(false, false, true), {event}));
  set_now(kEve, at(10, 29));
  EXPECT_EQ(tick(), Titles{});
  set_now(kEve, at(10, 30));
  EXPECT_EQ(tick(), Titles{"Today: Call"});
  // The flag switches the kind off.
  start(saved_with(kinds(false, false, false), {event}));
  EXPECT_EQ(tick(), Titles{});
}

TEST_F(NotificationPass, NothingWithoutPreferencesOrClock) {
  // The ledger file must stay untouched when a pass has nothing to do.
  write_ledger_file(R"(["old"])");
  start(saved_with(std::nullopt));
  set_now(kEve, at(23, 0));
  EXPECT_EQ(tick(), Titles{});
  start(saved_with(english_prefs()));
  // With no local time the pass does nothing at all: the desktop is never called.
  clock_fails();
  EXPECT_EQ(tick(), Titles{});
  EXPECT_EQ(desktop().calls(), 0);
  EXPECT_EQ(ledger_bytes(), R"(["old"])");
}

TEST_F(NotificationPass, SameKeyTwiceInOnePassIsShownOnce) {
  // Both events have the id "same", so both keys are p:same@day; the first in the list is shown
  // and the second is skipped within the same pass.
  const PersonalEvent a{"same", "First", "gregorian", 3, 20, 2025, "once", true, "00:00"};
  PersonalEvent b = a;
  b.title = "Second";
  start(saved_with(kinds(false, false, true), {a, b}));
  set_now(kEve, at(8, 0));
  EXPECT_EQ(tick(), Titles{"Today: First"});
  EXPECT_EQ(ledger_bytes(), R"(["p:same@)" + std::to_string(kEve) + R"("])");
}

TEST_F(NotificationPass, FailedNotificationsAreNotRecordedAndComeAgain) {
  write_ledger_file(R"(["old"])");
  start(saved_with(english_prefs()));
  set_now(kEve, at(20, 0));
  desktop().refuse(true);
  EXPECT_EQ(tick(), Titles{});
  // Both due notifications are tried and both are refused, so nothing enters the ledger, either in
  // memory or on disk.
  EXPECT_EQ(desktop().calls(), 2);
  EXPECT_EQ(*notifier().ledger.lock(), Ledger{"old"});
  EXPECT_EQ(ledger_bytes(), R"(["old"])");

  desktop().refuse(false);
  EXPECT_EQ(tick(), (Titles{"Tomorrow is Nowruz", "Today is جشن"}));
  // New keys are appended after the loaded ones, in the order they were shown.
  EXPECT_EQ(ledger_bytes(), R"(["old","h:nowruz@)" + std::to_string(kEve + 1) + R"(","f:fest-a@)" +
                                std::to_string(kEve) + R"("])");
}

TEST_F(NotificationPass, KeysFromTheFileAreNotShownAgainAndTheNewestFourHundredAreKept) {
  Ledger keys;
  for (int i = 0; i < 400; ++i)
    keys.push_back("k" + std::to_string(i));
  // Today's festival key is among the 401 loaded keys, so the festival is not shown again.
  keys.push_back("f:fest-a@" + std::to_string(kEve));
  write_ledger_file(write_ledger(keys));  // 401: loaded whole
  start(saved_with(english_prefs()));
  EXPECT_EQ(notifier().ledger.lock()->size(), 401u);
  set_now(kEve, at(20, 0));
  // Only Nowruz is new. Adding it makes 402 keys, and trimming to 400 drops k0 and k1, so the file
  // starts at k2.
  EXPECT_EQ(tick(), Titles{"Tomorrow is Nowruz"});
  const Ledger saved = parse_ledger(*ledger_bytes());
  ASSERT_EQ(saved.size(), 400u);
  EXPECT_EQ(saved.front(), "k2");
  EXPECT_EQ(saved.back(), "h:nowruz@" + std::to_string(kEve + 1));
}

TEST_F(NotificationPass, FailedSaveKeepsTheKeysInMemory) {
  start(saved_with(english_prefs()));
  std::filesystem::create_directory(ledger_file());  // the rename cannot replace a folder
  set_now(kEve, at(20, 0));
  // Both notifications are shown though the save fails. The second pass shows nothing because the
  // keys stay in the ledger in memory.
  EXPECT_EQ(tick().size(), 2u);
  EXPECT_EQ(tick(), Titles{});
  EXPECT_EQ(notifier().ledger.lock()->size(), 2u);
}

TEST_F(NotificationPass, OverlappingPassesShowEachNotificationOnce) {
  start(saved_with(english_prefs()));
  set_now(kEve, at(20, 0));
  // Slow enough that the passes overlap at the ledger.
  desktop().delay(std::chrono::milliseconds(20));
  std::vector<std::thread> passes;
  // Four passes run at once, yet each of the two due notifications is shown only once, and the
  // ledger holds exactly two keys.
  for (int i = 0; i < 4; ++i)
    passes.emplace_back([&] { notifier_tick(notifier(), desktop()); });
  for (auto& pass : passes)
    pass.join();
  EXPECT_EQ(desktop().shown().size(), 2u);
  EXPECT_EQ(parse_ledger(*ledger_bytes()).size(), 2u);
}

TEST(NotifierLoop, WaitsBeforeEveryPassWithTheAppsNotifierAndService) {
  testing::TempDir folder;
  auto app = std::make_shared<platform::fake::FakeApp>(platform::Context{},
                                                       std::vector<std::string>{}, nullptr);
  auto desktop = std::make_shared<platform::fake::FakeNotifications>();
  platform::manage<platform::Notifications>(*app, desktop);
  // The notifier reads the fixture package and keeps its ledger in the temporary folder; its clock
  // always answers the eve at 20:00.
  platform::manage(
      *app, make_notifier(std::string(testing::kFixturePackage), folder.path() / "notified.json",
                          saved_with(kinds(true, false, false)), [] {
                            return LocalTime{kEve, at(20, 0)};
                          }));
  std::vector<int> calls_before_wait;
  // The wait runs before every pass and returns whether to go on. It records the desktop calls so
  // far and stops on its fourth call.
  notifier_loop(app, [&] {
    calls_before_wait.push_back(desktop->calls());
    return calls_before_wait.size() < 4;
  });
  // Three passes, the first after a wait; only the first had something new.
  EXPECT_EQ(calls_before_wait, (std::vector<int>{0, 1, 1, 1}));

  // Once the application is gone the loop ends.
  const std::weak_ptr<platform::App> gone = app;
  app.reset();
  int waits = 0;
  // With the app gone, the loop still waits once, then finds no app and ends before any pass.
  notifier_loop(gone, [&] { return ++waits < 10; });
  EXPECT_EQ(waits, 1);
}

}  // namespace
}  // namespace salvek
