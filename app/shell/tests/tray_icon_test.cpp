/*
 * Checks the embedded day icons and the PNG decoder. Each of the 62 entries, 31 days in two digit
 * sets, must be a 64x64 RGBA PNG, match its committed file byte for byte, and decode.
 * tray_day_icon must pick the entry for the day of the calendar the preferences choose. decode_png
 * must refuse damaged or partial input.
 */
#include "src/tray/tray_icon.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "src/common/read_file.hpp"

namespace salvek {
namespace {

constexpr bool kLatin = false, kPersian = true;

// On a decode failure this records a test failure and returns an empty image, so the comparison
// that follows fails instead of aborting the test.
platform::RgbaImage decoded_entry(bool persian_digits, int day) {
  auto image = decode_png(day_icon_png(persian_digits, day));
  EXPECT_TRUE(image) << "entry " << day;
  return image.value_or(platform::RgbaImage{});
}

TEST(DayIcons, AreSixtyTwoDistinct64x64RgbaPngsWithTransparentCorners) {
  std::set<std::vector<std::uint8_t>> seen;
  for (bool digits : {kLatin, kPersian}) {
    for (int day = 1; day <= 31; ++day) {
      SCOPED_TRACE(testing::Message() << (digits ? "persian " : "latin ") << day);
      const auto png = day_icon_png(digits, day);
      // IHDR as stored: bit depth 8, colour type 6 (RGBA), not interlaced.
      ASSERT_GT(png.size(), 33u);
      // The IHDR data starts at byte 16, after the 8-byte signature and the chunk's length and
      // type; its checksum fills bytes 29 to 32, so more than 33 bytes cover the whole chunk.
      EXPECT_EQ(png[24], 8);
      EXPECT_EQ(png[25], 6);
      EXPECT_EQ(png[28], 0);
      const auto image = decode_png(png);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->width, 64u);
      EXPECT_EQ(image->height, 64u);
      ASSERT_EQ(image->pixels.size(), 64u * 64u * 4u);
      auto alpha = [&](int x, int y) { return image->pixels[(y * 64 + x) * 4 + 3]; };
      EXPECT_EQ(alpha(0, 0), 0);
      EXPECT_EQ(alpha(63, 63), 0);
      EXPECT_EQ(alpha(4, 32), 255);  // the leaf's edge
      seen.insert(image->pixels);
    }
  }
  // Each entry's pixels went into the set, so 62 members means no two icons decode alike; days 0
  // and 32 fall outside 1..31 and give no bytes.
  EXPECT_EQ(seen.size(), 62u);
  EXPECT_TRUE(day_icon_png(kLatin, 0).empty());
  EXPECT_TRUE(day_icon_png(kPersian, 32).empty());
}

TEST(DayIcons, AreTheCommittedFilesInOrder) {
  for (bool digits : {kLatin, kPersian}) {
    for (int day = 1; day <= 31; ++day) {
      char name[32];
      // Persian digits and day 7, for example, read "/persian-07.png"; the longest name has 15
      // characters, well within the buffer.
      std::snprintf(name, sizeof name, "/%s-%02d.png", digits ? "persian" : "latin", day);
      const auto file = read_file(std::string(SALVEK_DAY_ICONS_DIR) + name, kPreferencesFileCap);
      ASSERT_TRUE(file) << name;
      const auto png = day_icon_png(digits, day);
      EXPECT_EQ(std::string(png.begin(), png.end()), *file) << name;
    }
  }
}

TEST(TrayDayIcon, ShowsTheChosenCalendarsDayInTheChosenDigits) {
  const kelm::Jdn jan31 = kelm::gregorian_to_jdn(kelm::Ymd(2025, 1, 31));  // 12 Bahman 1403
  const kelm::Jdn apr10 = kelm::gregorian_to_jdn(kelm::Ymd(2025, 4, 10));  // 21 Farvardin 1404
  struct Case {
    kelm::Jdn day;
    bool persian_digits, gregorian;
    int expected;
  } cases[] = {
      {jan31, false, true, 31}, {jan31, false, false, 12}, {jan31, true, true, 31},
      {jan31, true, false, 12}, {apr10, true, false, 21},  {apr10, false, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.day << " digits " << c.persian_digits << " gregorian " << c.gregorian);
    TrayPrefs prefs{.persian_digits = c.persian_digits, .gregorian = c.gregorian};
    // With gregorian set, the Gregorian day is shown (31, 10), otherwise the Persian one (12, 21);
    // the digits flag only picks which set the icon comes from.
    EXPECT_EQ(tray_day_icon(prefs, c.day), decoded_entry(c.persian_digits, c.expected));
  }
  // The text preferences do not touch the icon.
  EXPECT_EQ(tray_day_icon({.persian_digits = true, .persian = true, .imperial = true}, jan31),
            decoded_entry(kPersian, 12));
}

TEST(TrayDayIcon, OutsideThePersianRangeShowsDayOneUnlessGregorian) {
  for (kelm::Jdn day : {kelm::jalali_lower_bound() - 1, kelm::jalali_upper_bound() + 1,
                        kelm::Jdn{INT32_MIN}, kelm::Jdn{INT32_MAX}}) {
    SCOPED_TRACE(day);
    // Past either end of the Jalali range, and at the extreme Jdn values, the Persian choice falls
    // back to day 1, while the Gregorian choice still converts the day.
    EXPECT_EQ(tray_day_icon({.persian_digits = true}, day), decoded_entry(kPersian, 1));
    EXPECT_EQ(tray_day_icon({.gregorian = true}, day),
              decoded_entry(kLatin, kelm::jdn_to_gregorian(day).day()));
  }
  // The range's own ends still have their Persian day.
  EXPECT_EQ(tray_day_icon({}, kelm::jalali_upper_bound()), decoded_entry(kLatin, 29));
}

TEST(DecodePng, RefusesWhatIsNotAWholeValidPng) {
  const auto good = day_icon_png(kLatin, 7);
  std::vector<std::uint8_t> bytes(good.begin(), good.end());
  std::vector<std::uint8_t> bad_crc = bytes;
  bad_crc[29] ^= 1;  // IHDR's checksum
  std::vector<std::uint8_t> bad_data = bytes;
  bad_data[bytes.size() / 2] ^= 0xFF;  // inside the compressed pixels
  // Empty input, the 8-byte signature alone, the file less its last 40 bytes, a broken IHDR
  // checksum, damaged compressed data and 100 bytes of 0x89 must each be refused.
  const std::vector<std::uint8_t> cases[] = {
      {},       {bytes.begin(), bytes.begin() + 8},  {bytes.begin(), bytes.end() - 40}, bad_crc,
      bad_data, std::vector<std::uint8_t>(100, 0x89)};
  for (const auto& png : cases)
    EXPECT_FALSE(decode_png(png)) << png.size() << " bytes";
}

}  // namespace
}  // namespace salvek
