// Reading a realistic event package: ~600 events with long bilingual
// summaries and descriptions, groups and overrides, about 1.5 MB. Compares
// the two readings with one bare parse of the same text by simdjson's DOM.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdlib>
#include <string>

#include "kelm/events/display_package.hpp"
#include "kelm/events/event_package.hpp"
#include "kelm/events/event_set.hpp"
#include "kelm/json/json_writer.hpp"

namespace {

// The count every benchmark checks before accepting a reading.
constexpr int kEvents = 600;

// Sentences long enough that the texts dominate the package, as they do in
// the built-in one.
constexpr std::string_view kEnglish =
    "The festival marks the turning of the season and is kept with gatherings, "
    "music and shared meals; its customs are described in the \"sources\" below. ";
constexpr std::string_view kPersian =
    "این جشن آغاز فصل را نشان می‌دهد و با گردهمایی، موسیقی و "
    "خوراک "
    "همگانی "
    "برگزار "
    "می‌شود؛ "
    "آیین‌های آن در منابع زیر آمده است. ";

// Concatenates `text` `times` times; zero or fewer gives an empty string.
std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// Six rule kinds chosen by i % 6, so 600 events give each kind 100 times; e.g. i = 7 takes case 1
// with month 8.
void write_rule(kelm::json::Writer& w, int i) {
  w.key("rule").begin_object();
  switch (i % 6) {
    case 0:
      w.key("kind").string("fixed").key("calendar").string("jalali");
      // Months stay in 1 to 12 and days in 1 to 29.
      w.key("month").number(1 + i % 12).key("day").number(1 + i % 29);
      break;
    case 1:
      w.key("kind").string("nth_weekday").key("calendar").string("gregorian");
      w.key("month").number(1 + i % 12).key("weekday").string("mon").key("n").number(-1);
      break;
    case 2:
      // Offsets run from -30 to 29.
      w.key("kind").string("easter").key("offset").number(i % 60 - 30);
      break;
    case 3:
      w.key("kind").string("hebrew").key("month").number(1 + i % 12).key("day").number(15);
      w.key("days").number(2);
      break;
    case 4:
      w.key("kind").string("panchang").key("festival").string("holi");
      break;
    default:
      w.key("kind").string("cycle").key("epoch").begin_object();
      w.key("calendar").string("gregorian").key("year").number(2019).key("month").number(7);
      w.key("day").number(18).end_object().key("period").number(365).key("offset").number(5);
      break;
  }
  w.end_object();
}

std::string make_package() {
  // Repeated sentences make each event's texts several hundred bytes, so they dominate the
  // package.
  const std::string summary_en = repeat(kEnglish, 2);
  const std::string summary_fa = repeat(kPersian, 2);
  const std::string description_en = repeat(kEnglish, 5);
  const std::string description_fa = repeat(kPersian, 3);
  kelm::json::Writer w;
  w.begin_object().key("schema_version").number(1).key("channel").string("dev");
  w.key("package_version").number(0).key("created_at").string("2026-11-12T23:52:26Z");
  w.key("events").begin_array();
  for (int i = 0; i < kEvents; ++i) {
    const std::string key = "event-" + std::to_string(i);
    w.begin_object().key("key").string(key);
    write_rule(w, i);
    // Every seventh event is a holiday; importance alternates 1 and 2; every third is cultural.
    w.key("holiday").boolean(i % 7 == 0).key("importance").number(1 + i % 2);
    w.key("category").string(i % 3 == 0 ? "cultural" : "historical");
    w.key("title").begin_object().key("fa").string("جشن شمارهٔ " + std::to_string(i));
    w.key("en").string("Festival number " + std::to_string(i)).end_object();
    w.key("origin").string("iranian").key("translit").string("jashn");
    w.key("summary").begin_object().key("en").string(summary_en).key("fa").string(summary_fa);
    w.end_object();
    w.key("description").begin_object().key("en").string(description_en);
    w.key("fa").string(description_fa).end_object();
    w.key("sources").begin_array().begin_object().key("title").string("Encyclopaedia");
    w.key("url").string("https://example.org/" + key).end_object().end_array();
    w.end_object();
  }
  w.end_array().key("overrides").begin_array();
  // Five cancel overrides, for events 0 to 4.
  for (int i = 0; i < 5; ++i) {
    w.begin_object().key("event").string("event-" + std::to_string(i)).key("year").begin_object();
    w.key("calendar").string("gregorian").key("year").number(2020 + i).end_object();
    w.key("action").string("cancel").end_object();
  }
  w.end_array().key("groups").begin_array();
  // 36 groups of 33 members refer to events (g * 17 + m) % 600; for g = 35 that runs 595 to 599,
  // then wraps to 0 through 27.
  for (int g = 0; g < 36; ++g) {
    w.begin_object().key("key").string("group-" + std::to_string(g)).key("kind").string("country");
    w.key("events").begin_array();
    for (int m = 0; m < 33; ++m) {
      w.begin_object().key("event").string("event-" + std::to_string((g * 17 + m) % kEvents));
      w.key("day_off").boolean(m % 2 == 0).end_object();
    }
    w.end_array().end_object();
  }
  w.end_array().end_object();
  return std::move(w).str();
}

const std::string& package() {
  // Built once on first use and shared by every benchmark.
  static const std::string text = make_package();
  return text;
}

// Throughput in decimal megabytes of package text per second.
void set_bytes(benchmark::State& state) {
  // An iteration-invariant rate multiplies the megabytes by the iteration count and divides by
  // elapsed time, giving megabytes per second.
  state.counters["MB"] = benchmark::Counter(static_cast<double>(package().size()) / 1e6,
                                            benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(std::to_string(package().size()) + " bytes");
}

void BM_BareSimdjsonParse(benchmark::State& state) {
  // The padded copy is made once, outside the timed loop, so only the parse is measured.
  const simdjson::padded_string text(package());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    // Aborting on failure keeps a broken package from showing up as a fast time.
    if (parser.parse(text).get(root) != simdjson::SUCCESS) std::abort();
    benchmark::DoNotOptimize(root);
  }
  set_bytes(state);
}
BENCHMARK(BM_BareSimdjsonParse)->Unit(benchmark::kMillisecond);

void BM_ReadEventSet(benchmark::State& state) {
  for (auto _ : state) {
    auto set = kelm::read_event_set(package());
    // A reading that succeeds with the wrong number of events also aborts.
    if (!set || set->events.size() != kEvents) std::abort();
    benchmark::DoNotOptimize(set);
  }
  set_bytes(state);
}
BENCHMARK(BM_ReadEventSet)->Unit(benchmark::kMillisecond);

void BM_ReadDisplayPackage(benchmark::State& state) {
  for (auto _ : state) {
    auto display = kelm::read_display_package(package());
    if (!display || display->events.size() != kEvents) std::abort();
    benchmark::DoNotOptimize(display);
  }
  set_bytes(state);
}
BENCHMARK(BM_ReadDisplayPackage)->Unit(benchmark::kMillisecond);

// What loading a package costs: both readings of one text.
void BM_ReadBothWays(benchmark::State& state) {
  for (auto _ : state) {
    // One call yields both readings; compare BM_ReadBothWaysApart.
    auto both = kelm::read_event_package(package());
    if (!both || both->display.events.size() != kEvents) std::abort();
    benchmark::DoNotOptimize(both);
  }
  set_bytes(state);
}
BENCHMARK(BM_ReadBothWays)->Unit(benchmark::kMillisecond);

// The same two readings, each parsing the text on its own.
void BM_ReadBothWaysApart(benchmark::State& state) {
  for (auto _ : state) {
    auto set = kelm::read_event_set(package());
    auto display = kelm::read_display_package(package());
    if (!set || !display) std::abort();
    benchmark::DoNotOptimize(set);
    benchmark::DoNotOptimize(display);
  }
  set_bytes(state);
}
BENCHMARK(BM_ReadBothWaysApart)->Unit(benchmark::kMillisecond);

// The streaming reading alone, which finds the place of a failure.
void BM_ReadEventSetStreaming(benchmark::State& state) {
  for (auto _ : state) {
    // StreamingOnly forces the streaming pass, whose failures report their place.
    auto set = kelm::json::read_document<kelm::EventSet>(
        package(),
        [](kelm::json::Value& value, kelm::EventSet& out) { return kelm::read_value(value, out); },
        kelm::json::detail::Pass::StreamingOnly);
    if (!set) std::abort();
    benchmark::DoNotOptimize(set);
  }
  set_bytes(state);
}
BENCHMARK(BM_ReadEventSetStreaming)->Unit(benchmark::kMillisecond);

}  // namespace
