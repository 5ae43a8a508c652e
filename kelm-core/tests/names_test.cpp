/*
 * Checks the calendar naming helpers: day labels for a Julian Day Number in Persian or Latin
 * script, the month and weekday name tables, ASCII-to-Persian digit conversion, and the lenient
 * parser that turns "H:M" text into minutes after midnight.
 */
#include "kelm/calendars/names.hpp"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(Names, DayLabels) {
  const Jdn nowruz_1403 = jalali_year_start(1403).jdn;
  EXPECT_EQ(jalali_day_label(nowruz_1403, true), "\u06F1 فروردین");
  EXPECT_EQ(jalali_day_label(nowruz_1403, false), "1 Farvardin");
  EXPECT_EQ(jalali_day_label(gregorian_to_jdn(Ymd(2024, 12, 15)), false), "25 Azar");
  EXPECT_EQ(jalali_day_label(gregorian_to_jdn(Ymd(2024, 12, 15)), true), "\u06F2\u06F5 آذر");
  EXPECT_EQ(jalali_day_label(gregorian_to_jdn(Ymd(2024, 7, 22)), false), "1 Amordad");
  // A day just outside the supported Jalali range gets an empty label rather than an error, in
  // either script.
  EXPECT_EQ(jalali_day_label(jalali_lower_bound() - 1, false), "");
  EXPECT_EQ(jalali_day_label(jalali_upper_bound() + 1, true), "");
}

TEST(Names, Tables) {
  EXPECT_EQ(JALALI_MONTH_NAMES_FA[4], "امرداد");
  EXPECT_EQ(JALALI_MONTH_NAMES_LATIN[4], "Amordad");
  EXPECT_EQ(WEEKDAY_NAMES_FA[3], "سه\u200Cشنبه");
  EXPECT_EQ(WEEKDAY_NAMES_FA[5], "پنجشنبه");
  // The index comes from weekday_of, so the table's order must follow that enum's values.
  EXPECT_EQ(WEEKDAY_NAMES_EN[static_cast<int>(weekday_of(2451545))], "Saturday");
}

TEST(Names, PersianDigits) {
  // Each ASCII digit maps to its Persian digit in place, and every other character is copied
  // unchanged.
  EXPECT_EQ(to_persian_digits("2024-12-15"), "\u06F2\u06F0\u06F2\u06F4-\u06F1\u06F2-\u06F1\u06F5");
  EXPECT_EQ(to_persian_digits("no digits"), "no digits");
  EXPECT_EQ(to_persian_digits(""), "");
  // Persian and Arabic-Indic digits are left alone.
  EXPECT_EQ(to_persian_digits("\u06F1\u0661 3"), "\u06F1\u0661 \u06F3");
}

TEST(Names, TimesOfDay) {
  // As the cases show, each side of the first colon is read alone: a bad hour falls back to 18 and
  // a bad minute to 0, so "ab:30" gives 18·60+30 = 1110. Text with no colon gives 1080. Values
  // over range clamp, so "24:00" is 23·60 = 1380 and "12:75" is 12·60+59 = 779. A number past 32
  // bits counts as bad.
  const std::pair<std::string_view, std::uint32_t> cases[] = {
      {"09:30", 570},
      {"9:5", 545},
      {"24:00", 1380},
      {"12:75", 779},
      {"", 1080},
      {"0930", 1080},
      {"ab:30", 1110},
      {"10:xx", 600},
      {"+7:+5", 425},
      {"-1:00", 1080},
      {" 9:30", 1110},
      {"10:30:15", 600},
      {"99999999999:00", 1080},
      {"4294967295:4294967295", 23 * 60 + 59},
      {"4294967296:00", 1080},
      {"+:30", 1110},
      {"++1:00", 1080},
      {":", 1080},
      {"00:00", 0},
      {"23:59", 1439},
  };
  for (const auto& [text, minutes] : cases)
    EXPECT_EQ(parse_time_of_day(text), minutes) << text;
}

}  // namespace
}  // namespace kelm
