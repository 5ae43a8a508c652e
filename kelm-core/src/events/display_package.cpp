/*
 * Reads a display package from JSON text with declarative record tables. Only the package's
 * "events" field is marked required; the Display and Titles fields are declared without it. The
 * text overload passes the root to the DisplayPackage overload, and the Titles and Display
 * overloads read values of those types.
 */
#include "kelm/events/display_package.hpp"

#include <utility>

#include "kelm/json/json_record.hpp"

namespace kelm {
namespace {

using json::field;
using json::required;
using json::Value;

// clang-format off
constexpr auto kTitles = json::record<Titles>("struct Titles",
                                              field<&Titles::fa>("fa"),
                                              field<&Titles::en>("en"));

// Key, category and title are declared without required, unlike the package's "events".
constexpr auto kDisplay = json::record<Display>("struct Display",
                                                field<&Display::key>("key"),
                                                field<&Display::category>("category"),
                                                field<&Display::title>("title"));

constexpr auto kDisplayPackage =
    json::record<DisplayPackage>("struct DisplayPackage",
                                 field<&DisplayPackage::events>("events", required));
// clang-format on

}  // namespace

json::Status read_value(json::Value& value, Titles& out) {
  return kTitles.read(value, out);
}

json::Status read_value(json::Value& value, Display& out) {
  return kDisplay.read(value, out);
}

json::Status read_value(json::Value& value, DisplayPackage& out) {
  return kDisplayPackage.read(value, out);
}

// The result is either the package or the error string from json::read_document_text.
std::expected<DisplayPackage, std::string> read_display_package(std::string_view text) {
  return json::read_document_text<DisplayPackage>(
      text, [](Value& value, DisplayPackage& out) { return read_value(value, out); });
}

}  // namespace kelm
