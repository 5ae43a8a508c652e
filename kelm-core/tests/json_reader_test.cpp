/*
 * Tests the JSON reader by parsing texts into a Probe record, bare integers, compact raw JSON,
 * key-value entries and enumerations. Each test checks either the values read or the exact error
 * text, which ends in " at line L column C". Every read goes through read_both_ways with a
 * callback that takes a Value and fills an output. The two record tables built from Probe's fields
 * drive both reading and writing. read_document lets several readers share one document; when more
 * than one fails, the error is the first failing reader's.
 */
#include "kelm/json/json_reader.hpp"
#include "kelm/json/json_record.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "read_both_ways.hpp"

namespace kelm::json {
namespace {

using kelm::testing::read_both_ways;

// A record with one field of each presence rule.
struct Probe {
  // A document without "name" fails with a missing-field error placed at the record's closing
  // brace.
  std::string name;                   // required
  // An absent "count" leaves this 7, which is why named("x") equals a read of {"name": "x"}, and
  // why the writer emits 7 for an untouched probe.
  std::uint8_t count = 7;             // defaulted
  bool flag = false;                  // defaulted
  // A null value reads as std::nullopt and the writer emits null for none, so a present 0 must
  // stay distinct from null on a round trip.
  std::optional<std::uint8_t> maybe;  // optional: null is none
  std::vector<std::uint8_t> list;     // defaulted
  // Defaulted equality compares every member, so EXPECT_EQ catches any field read wrongly.
  friend bool operator==(const Probe&, const Probe&) = default;
};

// Field order here is both the write order and the position order of the array form: ["x", 3]
// fills name, then count. The quoted type name appears in type errors such as "expected struct
// Probe".
constexpr auto kProbe = record<Probe>("struct Probe", field<&Probe::name>("name", required),
                                      field<&Probe::count>("count"), field<&Probe::flag>("flag"),
                                      field<&Probe::maybe>("maybe"), field<&Probe::list>("list"));
// The same table, also accepting a JSON array of field values in declaration order.
constexpr auto kProbeOrArray = kProbe.or_array();

// Picks the plain or the array-accepting table, so every test can share read_probe.
Status read_probe_with(Value& value, Probe& out, bool array_form) {
  return array_form ? kProbeOrArray.read(value, out) : kProbe.read(value, out);
}

// On failure the error string carries the full message with its line and column suffix.
std::expected<Probe, std::string> read_probe(std::string_view text, bool array_form = false) {
  return read_both_ways<Probe>(
      text, [&](Value& v, Probe& out) { return read_probe_with(v, out, array_form); });
}

// A Probe with only name set and every other member at its initializer, matching what a document
// with just "name" reads as.
Probe named(std::string name) {
  Probe probe;
  probe.name = std::move(name);
  return probe;
}

TEST(JsonReader, ReadsARecordSkippingWhatItDoesNotKnow) {
  Probe full = named("x");
  full.count = 0;
  full.flag = true;
  full.maybe = 255;
  full.list = {1, 2};
  Probe escaped = named("\"é\"\n");
  escaped.maybe = std::nullopt;

  // The third case shows that key order does not matter and that count 0 overrides the default of
  // 7. The second shows that blanks, tabs and CR LF around the document are ignored.
  const struct {
    std::string_view text;
    Probe expected;
  } cases[] = {
      {R"({"name": "x"})", named("x")},
      {" \t\r\n{\"name\":\"x\"}\r\n\t ", named("x")},
      {R"({"count": 0, "flag": true, "maybe": 255, "list": [1, 2], "name": "x"})", full},
      {R"({"name": "\"\u00e9\"\n", "maybe": null})", escaped},
      // Unknown keys are skipped whatever their value, nesting included.
      {R"({"other": {"a": [1, -2.5e3, {"b": null}], "c": "\ud83d\ude00"}, "name": "x", "z": []})",
       named("x")},
      // Only known keys count as duplicates.
      {R"({"name": "x", "other": 1, "other": 2})", named("x")},
  };
  // ASSERT stops the test when a read fails, since *probe would otherwise dereference an error.
  for (const auto& c : cases) {
    auto probe = read_probe(c.text);
    ASSERT_TRUE(probe.has_value()) << c.text << ": " << probe.error();
    EXPECT_EQ(*probe, c.expected) << c.text;
  }
}

// Every message carries the place where reading stopped: the value or key at
// fault, the closing brace for a missing field, the end for text that ends
// early. Columns count characters, not bytes.
TEST(JsonReader, FailsWithTheFirstErrorAndItsPlace) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"", "Empty: no JSON found at line 1 column 1"},
      {" \n ", "Empty: no JSON found at line 2 column 2"},
      {R"({"name": "x"} x)", "Unexpected trailing content in the JSON input at line 1 column 15"},
      {R"({"name": "x"}{})", "Unexpected trailing content in the JSON input at line 1 column 14"},
      {R"({"name": "x")",
       "The JSON document has an improper structure: missing or superfluous commas, braces, "
       "missing keys, etc at line 1 column 13"},
      {R"({"name": "abc)", "A string is opened, but never closed at line 1 column 14"},
      {R"({"name": "x", "name": "y"})", "duplicate field `name` at line 1 column 15"},
      {"{\"count\": 1,\n \"flag\": true\n}", "missing field `name` at line 3 column 1"},
      {R"({"name": null})", "invalid type: null, expected a string at line 1 column 10"},
      {R"({"name": 5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
      {R"({"name": "x", "flag": null})",
       "invalid type: null, expected a boolean at line 1 column 23"},
      {R"({"name": "x", "flag": 1})",
       "invalid type: integer `1`, expected a boolean at line 1 column 23"},
      {R"({"name": "x", "list": {}})",
       "invalid type: map, expected a sequence at line 1 column 23"},
      {R"({"name": "x", "list": [1, 256]})",
       "invalid value: integer `256`, expected u8 at line 1 column 27"},
      {R"(["x"])", "invalid type: sequence, expected struct Probe at line 1 column 1"},
      {R"("x")", "invalid type: string \"x\", expected struct Probe at line 1 column 1"},
      {"  true ", "invalid type: boolean `true`, expected struct Probe at line 1 column 3"},
      // A skipped value must still be valid JSON.
      {R"({"name": "x", "other": [1, tru]})",
       "Problem while parsing an atom starting with the letter 't' at line 1 column 28"},
      {R"({"name": "x", "other": "\q"})", "Problem while parsing a string at line 1 column 24"},
      {R"({"name": "x", "other": {"\q": 1}})",
       "Problem while parsing a string at line 1 column 25"},
      {R"({"name": "x", "other": [01]})", "Problem while parsing a number at line 1 column 25"},
      {R"({"name": "x", "other": [1 2]})",
       "The JSON document has an improper structure: missing or superfluous commas, braces, "
       "missing keys, etc at line 1 column 27"},
      // The first failure in document order wins, even over bad JSON later on.
      {R"({"name": 5, "other": tru})",
       "invalid type: integer `5`, expected a string at line 1 column 10"},
      {R"({"name": "x"}, tru)",
       "Unexpected trailing content in the JSON input at line 1 column 14"},
      // Characters, not bytes: the Persian word is four characters wide.
      {"{\n  \"name\": \"سلام\", \"count\": 300\n}",
       "invalid value: integer `300`, expected u8 at line 2 column 28"},
      {"{\r\n\t\"name\": \"x\", \"name\": 1}", "duplicate field `name` at line 2 column 15"},
      {"{\"name\": \"a\xff\"}", "The input is not valid UTF-8 at line 1 column 12"},
      {"{\"name\": \"ab\xe2\x82\"}", "The input is not valid UTF-8 at line 1 column 13"},
      {"{\"name\": \"سa\tb\"}",
       "Within strings, some characters must be escaped, we found unescaped characters at line 1 "
       "column 13"},
  };
  // Each case must fail, and its message must match in full, position included.
  for (const auto& c : cases) {
    auto probe = read_probe(c.text);
    ASSERT_FALSE(probe.has_value()) << c.text;
    EXPECT_EQ(probe.error(), c.error) << c.text;
  }
}

// Each width's bounds, at the root and inside an array.
TEST(JsonReader, IntegersOnlyWithinTheFieldWidth) {
  // Each row gives one text and, for each integer width, either nothing (the value fits) or the
  // expected message without its position. For example, 128 fails only i8, and 2147483648 fits u32
  // and u64 but not i32. Integers past u64, such as 18446744073709551616, are reported as floating
  // point. -0 fits every unsigned width.
  const struct {
    std::string_view text;
    std::optional<std::string_view> u8, i8, u16, u32, u64, i32;
  } cases[] = {
      {"0", {}, {}, {}, {}, {}, {}},
      {"-0", {}, {}, {}, {}, {}, {}},
      {"127", {}, {}, {}, {}, {}, {}},
      {"128", {}, "invalid value: integer `128`, expected i8", {}, {}, {}, {}},
      {"-1",
       "invalid value: integer `-1`, expected u8",
       {},
       "invalid value: integer `-1`, expected u16",
       "invalid value: integer `-1`, expected u32",
       "invalid value: integer `-1`, expected u64",
       {}},
      {"-129",
       "invalid value: integer `-129`, expected u8",
       "invalid value: integer `-129`, expected i8",
       "invalid value: integer `-129`, expected u16",
       "invalid value: integer `-129`, expected u32",
       "invalid value: integer `-129`, expected u64",
       {}},
      {"256",
       "invalid value: integer `256`, expected u8",
       "invalid value: integer `256`, expected i8",
       {},
       {},
       {},
       {}},
      {"65536",
       "invalid value: integer `65536`, expected u8",
       "invalid value: integer `65536`, expected i8",
       "invalid value: integer `65536`, expected u16",
       {},
       {},
       {}},
      {"2147483648",
       "invalid value: integer `2147483648`, expected u8",
       "invalid value: integer `2147483648`, expected i8",
       "invalid value: integer `2147483648`, expected u16",
       {},
       {},
       "invalid value: integer `2147483648`, expected i32"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected u8",
       "invalid value: integer `-2147483649`, expected i8",
       "invalid value: integer `-2147483649`, expected u16",
       "invalid value: integer `-2147483649`, expected u32",
       "invalid value: integer `-2147483649`, expected u64",
       "invalid value: integer `-2147483649`, expected i32"},
      {"4294967296",
       "invalid value: integer `4294967296`, expected u8",
       "invalid value: integer `4294967296`, expected i8",
       "invalid value: integer `4294967296`, expected u16",
       "invalid value: integer `4294967296`, expected u32",
       {},
       "invalid value: integer `4294967296`, expected i32"},
      {"18446744073709551615",
       "invalid value: integer `18446744073709551615`, expected u8",
       "invalid value: integer `18446744073709551615`, expected i8",
       "invalid value: integer `18446744073709551615`, expected u16",
       "invalid value: integer `18446744073709551615`, expected u32",
       {},
       "invalid value: integer `18446744073709551615`, expected i32"},
      {"1.0", "invalid type: floating point `1.0`, expected u8",
       "invalid type: floating point `1.0`, expected i8",
       "invalid type: floating point `1.0`, expected u16",
       "invalid type: floating point `1.0`, expected u32",
       "invalid type: floating point `1.0`, expected u64",
       "invalid type: floating point `1.0`, expected i32"},
      {"1e2", "invalid type: floating point `1e2`, expected u8",
       "invalid type: floating point `1e2`, expected i8",
       "invalid type: floating point `1e2`, expected u16",
       "invalid type: floating point `1e2`, expected u32",
       "invalid type: floating point `1e2`, expected u64",
       "invalid type: floating point `1e2`, expected i32"},
      {"18446744073709551616", "invalid type: floating point `18446744073709551616`, expected u8",
       "invalid type: floating point `18446744073709551616`, expected i8",
       "invalid type: floating point `18446744073709551616`, expected u16",
       "invalid type: floating point `18446744073709551616`, expected u32",
       "invalid type: floating point `18446744073709551616`, expected u64",
       "invalid type: floating point `18446744073709551616`, expected i32"},
      {"-9223372036854775809", "invalid type: floating point `-9223372036854775809`, expected u8",
       "invalid type: floating point `-9223372036854775809`, expected i8",
       "invalid type: floating point `-9223372036854775809`, expected u16",
       "invalid type: floating point `-9223372036854775809`, expected u32",
       "invalid type: floating point `-9223372036854775809`, expected u64",
       "invalid type: floating point `-9223372036854775809`, expected i32"},
      {"\"5\"", "invalid type: string \"5\", expected u8",
       "invalid type: string \"5\", expected i8", "invalid type: string \"5\", expected u16",
       "invalid type: string \"5\", expected u32", "invalid type: string \"5\", expected u64",
       "invalid type: string \"5\", expected i32"},
  };
  // Reads the text both as the root value and wrapped in an array. Here the position suffix is
  // appended: column 1 at the root, and column 2 in the array because the "[" shifts the number
  // one place.
  auto check = [](std::string_view text, const std::optional<std::string_view>& error,
                  auto integer) {
    using T = decltype(integer);
    // Value::read for a lone scalar; read_value below for a vector of T.
    auto read_one = [](Value& v, T& out) { return v.read(out); };
    const auto root = read_both_ways<T>(text, read_one);
    const auto nested = read_both_ways<std::vector<T>>(
        "[" + std::string(text) + "]",
        [&](Value& v, std::vector<T>& out) { return read_value(v, out); });
    // No expected message means the value fits, so both forms must succeed.
    if (!error) {
      EXPECT_TRUE(root.has_value()) << text << ": " << root.error();
      EXPECT_TRUE(nested.has_value()) << text;
      return;
    }
    ASSERT_FALSE(root.has_value()) << text;
    ASSERT_FALSE(nested.has_value()) << text;
    EXPECT_EQ(root.error(), std::string(*error) + " at line 1 column 1");
    EXPECT_EQ(nested.error(), std::string(*error) + " at line 1 column 2");
  };
  for (const auto& c : cases) {
    // The integer argument only fixes T through decltype; its value is never read.
    check(c.text, c.u8, std::uint8_t{});
    check(c.text, c.i8, std::int8_t{});
    check(c.text, c.u16, std::uint16_t{});
    check(c.text, c.u32, std::uint32_t{});
    check(c.text, c.u64, std::uint64_t{});
    check(c.text, c.i32, std::int32_t{});
  }
  // The i32 minimum fits although its positive counterpart 2147483648 does not; the table only
  // covers the failing side of that bound.
  const auto extreme = read_both_ways<std::int32_t>(
      "-2147483648", [](Value& v, std::int32_t& out) { return v.read(out); });
  EXPECT_EQ(extreme, -2147483648);
}

// A scalar document reads the same whatever white space follows it and
// however long its token: the streaming reading accepts what the DOM accepts.
TEST(JsonReader, RootScalarsWithLongTokensOrTrailingBlanks) {
  // With 1083 blanks, "5" + blanks + "x" puts the x at column 1 + 1083 + 1 = 1085, the column its
  // error names.
  const std::string blanks(1083, ' ');
  // "1e" followed by 1100 zeros has exponent 0 and is valid. "1" followed by 1100 zeros lies past
  // a double's range and fails at column 1, as does the leading-zero "01".
  const struct {
    std::string text;
    std::optional<std::string_view> error;  // none: valid
  } cases[] = {
      {"5" + std::string(1082, ' '), {}},
      {"5" + blanks, {}},
      {"-5\t\r\n" + std::string(5000, '\n'), {}},
      {"0." + std::string(1100, '1'), {}},
      {"1e" + std::string(1100, '0') + blanks, {}},
      {"true" + blanks, {}},
      {"\"x\"" + blanks, {}},
      {"5" + blanks + "x", "Unexpected trailing content in the JSON input at line 1 column 1085"},
      {"01" + blanks, "Problem while parsing a number at line 1 column 1"},
      {"1" + std::string(1100, '0'), "Problem while parsing a number at line 1 column 1"},
  };
  for (const auto& c : cases) {
    // skip only validates and consumes the value, so the int output is never written.
    const auto skipped = read_both_ways<int>(c.text, [](Value& v, int&) { return v.skip(); });
    if (c.error) {
      EXPECT_EQ(skipped.error(), *c.error) << c.text;
    } else {
      EXPECT_TRUE(skipped.has_value()) << c.text << ": " << skipped.error();
    }
  }
  // An actual read, followed by the same trailing blanks, still yields 5.
  const auto five = read_both_ways<std::int32_t>(
      "5" + blanks, [](Value& v, std::int32_t& out) { return v.read(out); });
  EXPECT_EQ(five, 5);
}

// simdjson refuses an integer beyond 64 bits; the layer holds it as the
// nearest double, everywhere a number may stand. Beyond a double's range a
// number is still refused.
TEST(JsonReader, IntegersBeyond64BitsAreDoubles) {
  // Reads any value as RawJson, whose text field holds the compact form.
  const auto compact = [](std::string_view text) {
    return read_both_ways<RawJson>(text, [](Value& v, RawJson& out) { return read_value(v, out); });
  };
  // A 30-digit integer becomes 1.2345678901234568e+29, and inside an array 18446744073709551616
  // gains ".0" to show it is now floating. 1 followed by 308 zeros is 1e+308, still within a
  // double. 400 zeros or 1e400 fail at column 2, the number's first character after "[".
  const struct {
    std::string text;
    std::string_view result;  // the compact text, or the error
  } cases[] = {
      {"123456789012345678901234567890", "1.2345678901234568e+29"},
      {"-99999999999999999999 ", "-1e+20"},
      {R"({"a": [18446744073709551616, 0]})", R"({"a":[18446744073709551616.0,0]})"},
      {"1" + std::string(308, '0'), "1e+308"},
      {"[1" + std::string(400, '0') + "]", "Problem while parsing a number at line 1 column 2"},
      {"[1e400]", "Problem while parsing a number at line 1 column 2"},
      {"[-012345678901234567890]", "Problem while parsing a number at line 1 column 2"},
      {"[12345678901234567890123x]", "Problem while parsing a number at line 1 column 2"},
      {"[12345678901234567890123 4]",
       "The JSON document has an improper structure: missing or superfluous commas, braces, "
       "missing keys, etc at line 1 column 26"},
  };
  for (const auto& c : cases) {
    const auto raw = compact(c.text);
    // Compares the compact text on success and the message on failure, in one expectation.
    EXPECT_EQ(raw ? raw->text : raw.error(), c.result) << c.text;
  }

  // A record skips one in an unknown key, and every reader of a shared
  // document reads it.
  const std::string text = R"({"other": 123456789012345678901234567890, "name": "x", "count": 4})";
  // The huge number under an unknown key is skipped, and count 4 is still read.
  EXPECT_EQ(read_probe(text), [] {
    Probe probe = named("x");
    probe.count = 4;
    return probe;
  }());
  Probe first;
  std::string second;
  auto read_first = [&](Value& root) { return read_probe_with(root, first, false); };
  auto read_second = [&](Value& root) { return root.read_json(second); };
  // read_document hands the same text to each reader in turn. read_json gives the second reader
  // the compact text, in which the huge integer appears as a double.
  const Reader readers[] = {read_first, read_second};
  ASSERT_TRUE(read_document(text, readers).has_value());
  EXPECT_EQ(first.name, "x");
  EXPECT_EQ(second, R"({"other":1.2345678901234568e+29,"name":"x","count":4})");
  // Column 24 is the count value: { 1, "name" 2-7, : 8, space 9, "x" 10-12, comma 13, space 14,
  // "count" 15-21, : 22, space 23.
  EXPECT_EQ(read_probe(R"({"name": "x", "count": 123456789012345678901234567890})").error(),
            "invalid type: floating point `123456789012345678901234567890`, expected u8 at line 1 "
            "column 24");
}

TEST(JsonReader, RecordAsArrayOfItsValuesWhenAsked) {
  Probe two = named("x");
  two.count = 3;
  // Two elements fill name and count; the other three fields keep their defaults.
  auto read = read_probe(R"(["x", 3])", true);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, two);
  // Six elements for five fields fails at column 27, where the sixth element, 9, stands.
  EXPECT_EQ(read_probe(R"(["x", 1, false, null, [], 9])", true).error(),
            "invalid length 6, expected struct Probe with 5 elements at line 1 column 27");
  // An empty array fails at column 3, its closing bracket, reporting length 0.
  EXPECT_EQ(read_probe("[ ]", true).error(),
            "invalid length 0, expected struct Probe with 5 elements at line 1 column 3");
  // Positional elements are type-checked against their fields, so the first must be a string for
  // name.
  EXPECT_EQ(read_probe("[1]", true).error(),
            "invalid type: integer `1`, expected a string at line 1 column 2");
}

TEST(JsonReader, ARecordTableWritesWhatItReads) {
  Probe probe = named("a\"b");
  probe.list = {1, 255};
  std::string text;
  {
    Writer w;
    // write emits every field in table order, defaults included, and writes maybe's none as null.
    kProbe.write(w, probe);
    text = std::move(w).str();
  }
  EXPECT_EQ(text, R"({"name":"a\"b","count":7,"flag":false,"maybe":null,"list":[1,255]})");
  // Reading the written text back yields an equal Probe, the escaped quote included.
  EXPECT_EQ(read_probe(text), probe);

  // A present zero must round trip as 0, not collapse to none.
  probe.maybe = 0;
  Writer w;
  kProbe.write(w, probe);
  EXPECT_EQ(read_probe(w.str()), probe);
}

TEST(JsonReader, AnyValueAsItsCompactText) {
  const struct {
    std::string_view text;
    std::string_view compact;
  } cases[] = {
      {" null ", "null"},
      {"-0", "0"},
      {"18446744073709551615", "18446744073709551615"},
      {" [ 1 , -2 , 1.50e1 , 2.5E-3, true ] ", "[1,-2,15.0,0.0025,true]"},
      // Entries stay in document order, duplicates included.
      {R"( { "b" : { } , "a" : null , "s" : "\u00e9\n\ud83d\ude00" , "a" : [ ] } )",
       "{\"b\":{},\"a\":null,\"s\":\"\u00e9\\n\U0001F600\",\"a\":[]}"},
  };
  for (const auto& c : cases) {
    const auto raw =
        read_both_ways<RawJson>(c.text, [](Value& v, RawJson& out) { return read_value(v, out); });
    ASSERT_TRUE(raw.has_value()) << c.text << ": " << raw.error();
    EXPECT_EQ(raw->text, c.compact);
  }
  // The error for a trailing comma is at column 4, the "]" that follows it.
  EXPECT_EQ(
      (read_both_ways<RawJson>("[1,]", [](Value& v, RawJson& out) { return read_value(v, out); })
           .error()),
      "The JSON document has an improper structure: missing or superfluous commas, braces, "
      "missing keys, etc at line 1 column 4");
}

TEST(JsonReader, EntriesInDocumentOrderWithDuplicates) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  const auto entries =
      read_both_ways<Entries>(R"({"b": "1", "a": "2", "b": "3"})", [](Value& v, Entries& out) {
        // The callback runs once per key, in document order, duplicates included. The pair is
        // appended before its value is read into back().second, so a failed read leaves a pair
        // whose value is empty.
        return v.read_entries([&](std::string_view key, Value& value) -> Status {
          out.emplace_back(key, "");
          return value.read(out.back().second);
        });
      });
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(*entries, (Entries{{"b", "1"}, {"a", "2"}, {"b", "3"}}));
}

TEST(JsonReader, EnumerationsByExactName) {
  // The three list sizes drive the three message shapes: a single name, "a or b", and "one of" a
  // list.
  constexpr std::array<std::string_view, 1> one = {"a"};
  constexpr std::array<std::string_view, 2> two = {"a", "b"};
  constexpr std::array<std::string_view, 3> three = {"a", "b", "c"};
  // A null fallback selects read_enum, which fails on an unknown name; otherwise read_enum_or
  // yields *fallback.
  auto read_with = [](auto names, std::string_view text,
                      const std::size_t* fallback) -> std::expected<std::size_t, std::string> {
    return read_both_ways<std::size_t>(text, [&](Value& v, std::size_t& out) {
      if (fallback) return v.read_enum_or(names, "enum Letter", *fallback, out);
      return v.read_enum(names, "enum Letter", out);
    });
  };
  EXPECT_EQ(read_with(three, R"("c")", nullptr), 2u);
  // The escaped string matches index 1, so names are compared after unescaping.
  EXPECT_EQ(read_with(three, R"("\u0062")", nullptr), 1u);
  // Matching is case-sensitive: "A" is not "a".
  EXPECT_EQ(read_with(one, R"("A")", nullptr).error(),
            "unknown variant `A`, expected `a` at line 1 column 1");
  EXPECT_EQ(read_with(two, R"("")", nullptr).error(),
            "unknown variant ``, expected `a` or `b` at line 1 column 1");
  EXPECT_EQ(read_with(three, R"("d")", nullptr).error(),
            "unknown variant `d`, expected one of `a`, `b`, `c` at line 1 column 1");
  EXPECT_EQ(read_with(three, "1", nullptr).error(),
            "invalid type: integer `1`, expected enum Letter at line 1 column 1");
  const std::size_t other = 9;
  EXPECT_EQ(read_with(three, R"("d")", &other), 9u);
  // The fallback covers only unknown strings; null is still a type error.
  EXPECT_EQ(read_with(three, "null", &other).error(),
            "invalid type: null, expected enum Letter at line 1 column 1");
}

// Skipped values nest as deep as simdjson's DOM allows, and no deeper.
TEST(JsonReader, NestingDepthLimit) {
  // nested(depth) wraps depth-1 arrays in the outer object, so depth counts the object as well. In
  // nested(1025) the prefix fills columns 1-22, so the brackets start at 23, and the 1024th
  // bracket is at 23 + 1023 = 1046, the column of the error.
  auto nested = [](std::size_t depth) {
    return R"({"name": "x", "deep": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') +
           "}";
  };
  // A depth of 1024, the object included, is still accepted.
  EXPECT_TRUE(read_probe(nested(1024)).has_value());
  const auto too_deep = read_probe(nested(1025));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error(),
            "The JSON document was too deep (too many nested objects and arrays) at line 1 "
            "column 1046");
}

TEST(JsonReader, SeveralReadersShareOneDocument) {
  // The second table reads only count and flag. The true on flag goes with the "missing field
  // `flag`" error below when the key is absent.
  constexpr Field kFlagFields[] = {{"count"}, {"flag", true}};
  Probe first;
  Probe second;
  auto read_first = [&](Value& root) { return read_probe_with(root, first, false); };
  auto read_second = [&](Value& root) {
    // The callback gets the matched field's index into kFlagFields, with 0 for count and 1 for
    // flag.
    return root.read_record(Record{"struct Flagged", kFlagFields},
                            [&](std::size_t field, Value& v) -> Status {
                              return field == 0 ? v.read(second.count) : v.read(second.flag);
                            });
  };
  // Readers run in this order, and the first that fails supplies the error.
  const Reader readers[] = {read_first, read_second};
  ASSERT_TRUE(read_document(R"({"name": "x", "count": 4, "flag": true})", readers).has_value());
  EXPECT_EQ(first.count, 4);
  EXPECT_TRUE(second.flag);
  // Each reader fails as it would alone, the first one first.
  EXPECT_EQ(read_document(R"({"count": 400})", readers).error().text(),
            "invalid value: integer `400`, expected u8 at line 1 column 11");
  // The first reader accepts a lone name, so the error is the second reader's missing flag, placed
  // at the closing brace, column 13.
  EXPECT_EQ(read_document(R"({"name": "x"})", readers).error().text(),
            "missing field `flag` at line 1 column 13");
  // The streaming-only pass reports the same message and position.
  EXPECT_EQ(read_document(R"({"name": "x"})", readers, detail::Pass::StreamingOnly).error().text(),
            "missing field `flag` at line 1 column 13");
}

}  // namespace
}  // namespace kelm::json
