/*
 * Tests the JSON writer. Chained calls must produce compact text in the order written, and
 * append_string must quote and escape one string.
 */
#include "kelm/json/json_writer.hpp"

#include <gtest/gtest.h>

namespace kelm::json {
namespace {

// Keys keep their written order, with no spaces and no sorting.
TEST(JsonWriter, CompactInWrittenOrder) {
  Writer w;
  w.begin_object()
      .key("b")
      .null()
      .key("a")
      .begin_array()
      .number(-1)
      .number_u(255)
      .boolean(true)
      .end_array()
      .key("o")
      .begin_object()
      .end_object()
      .key("e")
      .begin_array()
      .end_array()
      .key("s")
      .string("x")
      .end_object();
  EXPECT_EQ(w.str(), R"({"b":null,"a":[-1,255,true],"o":{},"e":[],"s":"x"})");
}

TEST(JsonWriter, Escaping) {
  std::string out;
  append_string(out, std::string("q\"b\\n\n t\t\x01\x1f\x7f ۱ \u200C", 19));
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\n t\\t\\u0001\\u001f\x7f ۱ \u200C\"");
}

}  // namespace
}  // namespace kelm::json
