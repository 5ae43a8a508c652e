/*
 * Checks the tray's date line and the day the shell takes as today. tray_date_text gets a Julian
 * day number plus a script flag and an era flag; the expected strings show the Persian-calendar
 * date first and the Gregorian date after it, or the Gregorian date alone outside the Persian
 * calendar's range. The LocalZone fixture saves TZ before each test and restores it afterwards, so
 * today_jdn can be compared, in several zones, with a day count worked out from the raw clock.
 */
#include "src/tray/tray_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "src/common/local_time.hpp"

namespace salvek {
namespace {

TEST(TrayDateText, WritesBothCalendarsInTheChosenScriptAndEra) {
  const kelm::Jdn apr10 = kelm::gregorian_to_jdn(kelm::Ymd(2025, 4, 10));
  struct Case {
    // persian picks the script: Persian digits and month name with a Persian comma before the
    // Gregorian half, instead of Latin letters and a middle dot.
    bool persian, imperial;
    const char* expected;
  } cases[] = {
      {false, false, "21 Farvardin 1404 · April 10, 2025"},
      {false, true, "21 Farvardin 2584 · April 10, 2025"},
      {true, false, "۲۱ فروردین ۱۴۰۴، April 10, 2025"},
      {true, true, "۲۱ فروردین ۲۵۸۴، April 10, 2025"},
  };
  // The era flag shifts only the Persian year, here by 1180 (1404 becomes 2584); the Gregorian
  // half is the same in all four cases.
  for (const Case& c : cases)
    EXPECT_EQ(tray_date_text(apr10, c.persian, c.imperial), c.expected);

  EXPECT_EQ(tray_date_text(kelm::gregorian_to_jdn(kelm::Ymd(2025, 1, 31)), false, false),
            "12 Bahman 1403 · January 31, 2025");
  EXPECT_EQ(tray_date_text(kelm::gregorian_to_jdn(kelm::Ymd(2025, 7, 27)), true, false),
            "۵ امرداد ۱۴۰۴، July 27, 2025");
}

TEST(TrayDateText, OutsideThePersianRangeIsTheGregorianDateAlone) {
  // The bounds are the first and last days that get a Persian date.
  const kelm::Jdn first = kelm::jalali_lower_bound();
  EXPECT_EQ(tray_date_text(first, false, false), "1 Farvardin -61 · March 20, 560");
  EXPECT_EQ(tray_date_text(first, true, false), "۱ فروردین -۶۱، March 20, 560");
  const kelm::Jdn last = kelm::jalali_upper_bound();
  EXPECT_EQ(tray_date_text(last, false, true), "29 Esfand 4357 · March 19, 3799");
  for (bool persian : {false, true}) {
    for (bool imperial : {false, true}) {
      // One day past either bound drops the Persian half and its separator, whatever the two flags
      // say.
      EXPECT_EQ(tray_date_text(first - 1, persian, imperial), "March 19, 560");
      EXPECT_EQ(tray_date_text(last + 1, persian, imperial), "March 20, 3799");
    }
  }
}

// Sets TZ for one test and puts the old value back.
class LocalZone : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    // tzset makes the C library reread TZ, so later tests do not keep a zone set here.
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(LocalZone, TodayIsTheDateOfTheLocalClockInTheCurrentZone) {
  // Zones 26 hours apart: at any moment their dates differ by one or two days.
  for (auto [zone, offset] : {std::pair{"UTC0", 0L}, std::pair{"<+14>-14", 14 * 3600L},
                              std::pair{"<-12>+12", -12 * 3600L}}) {
    SCOPED_TRACE(zone);
    // POSIX TZ signs are reversed: "<+14>-14" is 14 hours ahead of UTC, hence the positive offset.
    setenv("TZ", zone, 1);
    kelm::Jdn today = 0, expected = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {  // a midnight between the readings
      const std::time_t before = std::time(nullptr);
      today = today_jdn();
      // Whole days since the epoch in that zone plus 2440588, the Julian day number the count
      // starts from; e.g. before = 36000 at UTC+14 gives (36000 + 50400) / 86400 = 1, so 2440589.
      expected = static_cast<kelm::Jdn>((before + offset) / 86400 + 2440588);
      // A midnight in the zone between the two clock readings could make today_jdn and the
      // expected value disagree; the pair is then read again, at most three times.
      if ((std::time(nullptr) + offset) / 86400 == (before + offset) / 86400) break;
    }
    EXPECT_EQ(today, expected);
  }
}

}  // namespace
}  // namespace salvek
