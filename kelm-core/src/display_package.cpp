/*
 * Reads a display package from JSON text: a record with a required "events" list, each entry a
 * Display with a key, a category and a title holding "fa" and "en" strings. The text overload
 * hands the document to json::read_document_text, which calls the value overload. That overload
 * reads each list element with read_display, which nests read_titles for the title field.
 */
#include "kelm/display_package.hpp"

#include <utility>

namespace kelm {
namespace {

using json::Field;
using json::Record;
using json::Status;
using json::Value;

constexpr Field kTitlesFields[] = {{"fa"}, {"en"}};
constexpr Record kTitles{"struct Titles", kTitlesFields};

Status read_titles(Value& value, Titles& out) {
  return value.read_record(kTitles, [&](std::size_t field, Value& v) -> Status {
    // Index 0 is "fa"; any other index is "en", the second of the two title fields.
    return v.read(field == 0 ? out.fa : out.en);
  });
}

constexpr Field kDisplayFields[] = {{"key"}, {"category"}, {"title"}};
constexpr Record kDisplay{"struct Display", kDisplayFields};

Status read_display(Value& value, Display& out) {
  return value.read_record(kDisplay, [&](std::size_t field, Value& v) -> Status {
    switch (field) {
      case 0:
        return v.read(out.key);
      case 1:
        return v.read(out.category);
      default:
        return read_titles(v, out.title);
    }
  });
}

constexpr Field kDisplayPackageFields[] = {{"events", true}};
constexpr Record kDisplayPackage{"struct DisplayPackage", kDisplayPackageFields};

}  // namespace

json::Status read_display_package(json::Value& value, DisplayPackage& out) {
  // The field index is ignored because the table has only the one field, "events".
  return value.read_record(kDisplayPackage, [&](std::size_t, Value& v) -> Status {
    return json::read_list(v, out.events, read_display);
  });
}

std::expected<DisplayPackage, std::string> read_display_package(std::string_view text) {
  return json::read_document_text<DisplayPackage>(
      text, [](Value& value, DisplayPackage& out) { return read_display_package(value, out); });
}

}  // namespace kelm
