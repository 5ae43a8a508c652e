// A notifier over a small event package, with a clock the test sets to the
// minute and a notification service that records what it shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/calendars/jalali.hpp"
#include "platform/fake/notifications.hpp"
#include "src/notifier/notification_pass.hpp"
#include "src/notifier/notifier.hpp"
#include "temp_dir.hpp"

namespace salvek::testing {

// Around the Persian new year 1404 (1 Farvardin = Friday 21 March 2025):
// "nowruz" is a day off of "iran"; "spring-span" (21 to 23 March) is one of
// "spring", whose weekend rule moves its Saturday to the Friday it already
// covers; on 20 March "fest-a" is a festival, "fest-minor" one of level 2,
// "fest-holiday" a day off and "fest-other" not a festival category.
inline constexpr std::string_view kFixturePackage = R"({
  "events": [
    {"key": "nowruz", "rule": {"kind": "fixed", "calendar": "jalali", "month": 1, "day": 1},
     "category": "persian_holiday", "title": {"fa": "نوروز", "en": "Nowruz"}},
    {"key": "spring-span",
     "rule": {"kind": "span", "calendar": "gregorian", "month": 3, "day": 21, "days": 3},
     "category": "national_holiday", "title": {"fa": "", "en": "Spring days"}},
    {"key": "fest-a", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 20},
     "category": "cultural", "title": {"fa": "جشن", "en": ""}},
    {"key": "fest-minor", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 20},
     "category": "ancient_festival", "title": {"en": "Minor"}},
    {"key": "fest-holiday",
     "rule": {"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 20},
     "category": "cultural", "title": {"en": "Day off"}},
    {"key": "fest-other", "rule": {"kind": "fixed", "calendar": "gregorian", "month": 3, "day": 20},
     "category": "international", "title": {"en": "Other"}}
  ],
  "groups": [
    {"key": "iran", "events": [
      {"event": "nowruz", "day_off": true},
      {"event": "fest-a"},
      {"event": "fest-minor", "level": 2},
      {"event": "fest-holiday", "day_off": true},
      {"event": "fest-other"}]},
    {"key": "spring", "events": [
      {"event": "spring-span", "day_off": true, "substitute": "nearest_weekday"}]}
  ]
})";

inline kelm::Jdn gregorian(std::int32_t year, std::uint8_t month, std::uint8_t day) {
  return kelm::gregorian_to_jdn(kelm::Ymd(year, month, day));
}

inline constexpr std::uint32_t at(std::uint32_t hour, std::uint32_t minute) {
  return hour * 60 + minute;
}

inline NotificationPrefs english_prefs() {
  return {true, "18:00", true, true, "en"};
}

class NotifierTest : public ::testing::Test {
 protected:
  // The notifier of a start with `saved` and the fixture package (or `text`).
  Notifier& start(ShellState saved, std::string text = std::string(kFixturePackage)) {
    notifier_ = make_notifier(std::move(text), ledger_file(), saved, [this] { return now_; });
    return *notifier_;
  }
  Notifier& notifier() { return *notifier_; }

  void set_now(kelm::Jdn today, std::uint32_t minute) { now_ = LocalTime{today, minute}; }
  void clock_fails() { now_.reset(); }

  // One pass; the titles it showed.
  std::vector<std::string> tick() {
    const auto before = desktop_.shown().size();
    notifier_tick(*notifier_, desktop_);
    std::vector<std::string> titles;
    const auto shown = desktop_.shown();
    for (auto it = shown.begin() + static_cast<std::ptrdiff_t>(before); it != shown.end(); ++it)
      titles.push_back(it->title);
    return titles;
  }

  platform::fake::FakeNotifications& desktop() { return desktop_; }

  std::filesystem::path ledger_file() const { return folder_.path() / "notified.json"; }
  std::optional<std::string> ledger_bytes() const {
    std::ifstream in(ledger_file(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write_ledger_file(std::string_view bytes) const {
    std::ofstream(ledger_file(), std::ios::binary) << bytes;
  }

 private:
  TempDir folder_;
  std::optional<LocalTime> now_;
  platform::fake::FakeNotifications desktop_;
  std::shared_ptr<Notifier> notifier_;
};

}  // namespace salvek::testing
