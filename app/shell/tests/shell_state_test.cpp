// The preferences file: the exact compact form, the reader's tolerance, every
// failure giving the default, and the round trip for any content.
#include "src/preferences/shell_state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "temp_dir.hpp"

namespace salvek {
namespace {

// The default record writes every key, in fixed order, as null, except personal and picks, which
// are plain vectors and write [].
constexpr std::string_view kDefaultText =
    R"({"tray":null,"notifications":null,"personal":[],"channel":null,)"
    R"("start_minimized":null,"locale":null,"week_start":null,"weekend":null,)"
    R"("groups":null,"picks":[],"widget_theme":null,"era":null})";

// Fills every field with edge values: escapes and a newline in a title, non-ASCII text, month 13
// and day 0, a negative year, the uint8 and int32 maxima, and an empty groups vector.
ShellState full_state() {
  ShellState s;
  s.tray = TrayPrefs{true, false, true, false};
  s.notifications = NotificationPrefs{true, "18:00", false, true, "fa"};
  s.personal = {{"p1", "Tav\"l\\d\n", "jalali", 13, 0, -5, "yearly", true, "07:30"},
                {"p2", "جشن", "gregorian", 255, 31, 2147483647, "once", false, "x"}};
  s.channel = "preview";
  s.start_minimized = false;
  s.locale = "fa";
  s.week_start = 0;
  s.weekend = std::vector<std::uint8_t>{6, 255};
  // Present but empty, so it writes [] rather than null.
  s.groups = std::vector<std::string>{};
  s.picks = {"nowruz", "yalda"};
  s.widget_theme = "dark";
  s.era = "imperial";
  return s;
}

// value() throws if the writer failed, which would fail the test rather than compare.
TEST(WriteShellState, DefaultIsTheTwelveKeysInOrderWithNullsAndEmptyArrays) {
  EXPECT_EQ(write_shell_state(ShellState{}).value(), kDefaultText);
}

// Non-ASCII text is written as raw UTF-8, while the quote, backslash and newline in the first
// title are escaped.
TEST(WriteShellState, FullRecordIsCompactWithCamelCaseInsideTheTwoRecords) {
  EXPECT_EQ(write_shell_state(full_state()).value(),
            R"({"tray":{"persian_digits":true,"gregorian":false,"persian":true,"imperial":false},)"
            R"("notifications":{"holidays":true,"holidayTime":"18:00","festivals":false,)"
            R"("personal":true,"locale":"fa"},"personal":[{"id":"p1","title":"Tav\"l\\d\n",)"
            R"("calendar":"jalali","month":13,"day":0,"year":-5,"repeat":"yearly","remind":true,)"
            R"("remindTime":"07:30"},{"id":"p2","title":"جشن","calendar":"gregorian","month":255,)"
            R"("day":31,"year":2147483647,"repeat":"once","remind":false,"remindTime":"x"}],)"
            R"("channel":"preview","start_minimized":false,"locale":"fa","week_start":0,)"
            R"("weekend":[6,255],"groups":[],"picks":["nowruz","yalda"],"widget_theme":"dark",)"
            R"("era":"imperial"})");
}

TEST(ParseShellState, ToleratesMissingKeysNullsUnknownKeysAndTheArrayForm) {
  struct Case {
    const char* text;
    ShellState expected;
  };
  ShellState tray_without_imperial;
  tray_without_imperial.tray = TrayPrefs{true, false, true, false};
  ShellState prefs_without_personal;
  prefs_without_personal.notifications = NotificationPrefs{true, "9:00", true, false, "en"};
  ShellState unknown_keys;
  unknown_keys.tray = TrayPrefs{false, true, false, true};
  unknown_keys.personal = {{"a", "b", "c", 1, 2, 3, "once", true, "10:00"}};
  unknown_keys.picks = {"k"};
  ShellState empty_groups;
  empty_groups.groups = std::vector<std::string>{};

  // Whitespace around the text is allowed; a missing imperial or personal flag reads as false;
  // unknown keys are ignored at any depth, even the repeated theme. The last case is the top-level
  // array form: its nine positions run tray, notifications, personal, channel, start_minimized,
  // locale, week_start, weekend, groups, so the trailing [] sets groups empty while picks,
  // widget_theme and era, absent, keep their defaults.
  const Case cases[] = {
      {"{}", {}},
      {"  {}\n\t ", {}},
      {R"({"tray":null,"notifications":null,"channel":null,"start_minimized":null,"locale":null,)"
       R"("week_start":null,"weekend":null,"groups":null,"widget_theme":null,"era":null})",
       {}},
      {R"({"tray":{"persian_digits":true,"gregorian":false,"persian":true}})",
       tray_without_imperial},
      {R"({"notifications":{"holidays":true,"holidayTime":"9:00","festivals":true,)"
       R"("locale":"en"}})",
       prefs_without_personal},
      // The command's spelling is not a key of the file.
      {R"({"startMinimized":true,"weekStart":3})", {}},
      {R"({"theme":"x","tray":{"persian_digits":false,"gregorian":true,"persian":false,)"
       R"("imperial":true,"size":[1,{"a":null}]},"personal":[{"id":"a","title":"b",)"
       R"("calendar":"c","month":1,"day":2,"year":3,"repeat":"once","remind":true,)"
       R"("remindTime":"10:00","colour":"red"}],"picks":["k"],"theme":"y"})",
       unknown_keys},
      {R"({"groups":[]})", empty_groups},
      // Records may also be arrays of their values in declared order.
      {R"({"tray":[false,true,false,true],"personal":[["a","b","c",1,2,3,"once",true,"10:00"]],)"
       R"("picks":["k"]})",
       unknown_keys},
      {R"([null,null,[],null,null,null,null,null,[]])", empty_groups},
  };
  for (const auto& c : cases) {
    const auto state = parse_shell_state(c.text);
    // error() gives the parser's reason, printed with the text.
    ASSERT_TRUE(state) << c.text << ": " << state.error();
    EXPECT_EQ(*state, c.expected) << c.text;
  }
}

// The refusals are null for picks or personal, which accept no null; week_start or weekend values
// outside 0..255 or not integers; quoted booleans; missing required record fields, or null for
// imperial; month past 255; a year past int32 or written as 3.0; duplicate known keys at any
// level; a short tray array; trailing text or comma; empty text; null; and a byte that is not
// valid UTF-8.
TEST(ParseShellState, RefusesWrongTypesRangesDuplicatesAndBadSyntax) {
  const char* cases[] = {
      R"({"picks":null})",
      R"({"personal":null})",
      R"({"week_start":256})",
      R"({"week_start":-1})",
      R"({"week_start":1.5})",
      R"({"week_start":"3"})",
      R"({"weekend":[1,300]})",
      R"({"weekend":[1,null]})",
      R"({"start_minimized":"true"})",
      R"({"channel":1})",
      R"({"groups":[null]})",
      R"({"tray":{"persian_digits":true,"gregorian":false}})",
      R"({"tray":{"persian_digits":true,"gregorian":false,"persian":true,"imperial":null}})",
      R"({"notifications":{"holidays":true,"festivals":true,"locale":"en"}})",
      R"({"personal":[{"id":"a","title":"b","calendar":"c","month":256,"day":2,"year":3,)"
      R"("repeat":"once","remind":true,"remindTime":"10:00"}]})",
      R"({"personal":[{"id":"a","title":"b","calendar":"c","month":1,"day":2,)"
      R"("year":2147483648,"repeat":"once","remind":true,"remindTime":"10:00"}]})",
      R"({"personal":[{"id":"a","title":"b","calendar":"c","month":1,"day":2,"year":3.0,)"
      R"("repeat":"once","remind":true,"remindTime":"10:00"}]})",
      R"({"personal":[{"id":"a","title":"b","calendar":"c","month":1,"day":2,"year":3,)"
      R"("repeat":"once","remind":true}]})",
      R"({"channel":"a","channel":"b"})",
      R"({"tray":{"persian_digits":true,"persian_digits":true,"gregorian":false,)"
      R"("persian":true}})",
      R"({"tray":[true,false]})",
      R"({} x)",
      R"({}{})",
      R"({"channel":"a",})",
      "",
      "null",
      "{\"channel\":\"\xff\"}",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(parse_shell_state(text)) << text;
  }
}

// Writes the given bytes in binary mode so the file holds them exactly, invalid UTF-8 included.
class ShellStateFile : public ::testing::Test {
 protected:
  std::filesystem::path put(std::string_view bytes) {
    const auto path = dir.path() / "shell-state.json";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  testing::TempDir dir;
};

TEST_F(ShellStateFile, ReadsWhatTheWriterWrote) {
  const auto path = put(write_shell_state(full_state()).value());
  EXPECT_EQ(read_shell_state(path), full_state());
}

// A missing path, a folder, a file the parser refuses and invalid UTF-8 all end as the default
// state, with no error reported.
TEST_F(ShellStateFile, AnyFailureGivesTheDefault) {
  EXPECT_EQ(read_shell_state(dir.path() / "missing.json"), ShellState{});
  EXPECT_EQ(read_shell_state(dir.path()), ShellState{});  // a folder
  EXPECT_EQ(read_shell_state(put(R"({"start_minimized":false,"picks":null})")), ShellState{});
  EXPECT_EQ(read_shell_state(put("{\"channel\":\"stable\xc3\"}")), ShellState{});
}

// Texts of every kind the writer must escape or pass through: quotes,
// backslashes, control characters, NUL, and two- to four-byte characters.
std::string random_text(std::mt19937& rng) {
  // The NUL piece needs its length given, since a view built from the bare literal would stop at
  // the NUL and be empty.
  static constexpr std::string_view pieces[] = {
      "a",    "Z", "\"", "\\",     "/", "\n", "\t", "\x01", "\x1f", std::string_view("\0", 1),
      "\x7f", "é", "ی",  "\u200f", "😀", " ",  "{",  "]",    ":"};
  std::string out;
  // Zero pieces is possible, so empty strings are tested too.
  const int length = std::uniform_int_distribution<int>(0, 12)(rng);
  for (int i = 0; i < length; ++i) {
    const auto k = std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng);
    out += pieces[k];
  }
  return out;
}

// Each optional field is present or absent by a coin flip, so both forms of every key occur across
// the runs.
ShellState random_state(std::mt19937& rng) {
  auto coin = [&] { return std::uniform_int_distribution<int>(0, 1)(rng) == 1; };
  auto u8 = [&] {
    return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
  };
  auto texts = [&] {
    // Zero to three texts, so empty groups and picks arrays occur.
    std::vector<std::string> out(std::uniform_int_distribution<int>(0, 3)(rng));
    for (auto& t : out)
      t = random_text(rng);
    return out;
  };
  auto maybe_text = [&]() -> std::optional<std::string> {
    if (coin()) return std::nullopt;
    return random_text(rng);
  };
  ShellState s;
  if (coin()) s.tray = TrayPrefs{coin(), coin(), coin(), coin()};
  if (coin()) {
    s.notifications = NotificationPrefs{coin(), random_text(rng), coin(), coin(), random_text(rng)};
  }
  // Zero to two personal events per record.
  s.personal.resize(std::uniform_int_distribution<int>(0, 2)(rng));
  for (auto& e : s.personal) {
    e = {random_text(rng),
         random_text(rng),
         random_text(rng),
         u8(),
         u8(),
         static_cast<std::int32_t>(rng()),
         random_text(rng),
         coin(),
         random_text(rng)};
  }
  s.channel = maybe_text();
  if (coin()) s.start_minimized = coin();
  s.locale = maybe_text();
  if (coin()) s.week_start = u8();
  // When present, weekend always holds exactly two values.
  if (coin()) s.weekend = std::vector<std::uint8_t>{u8(), u8()};
  if (coin()) s.groups = texts();
  s.picks = texts();
  s.widget_theme = maybe_text();
  s.era = maybe_text();
  return s;
}

TEST(ShellStateRoundTrip, ReadingWhatWasWrittenGivesTheSameRecord) {
  // A fixed seed makes any failing record repeat on every run.
  std::mt19937 rng(20260101);
  for (int i = 0; i < 2000; ++i) {
    const ShellState state = random_state(rng);
    const std::string text = write_shell_state(state).value();
    const auto back = parse_shell_state(text);
    ASSERT_TRUE(back) << text << ": " << back.error();
    ASSERT_EQ(*back, state) << text;
    // Writing the parsed record again gives the same text, so each record has exactly one written
    // form.
    ASSERT_EQ(write_shell_state(*back).value(), text);
  }
}

}  // namespace
}  // namespace salvek
