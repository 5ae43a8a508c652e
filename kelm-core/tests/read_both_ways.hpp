// Reads a document both ways the layer can (validating first, and streaming
// only) and checks that they agree exactly, value or error text.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>

#include "kelm/json/json_reader.hpp"

namespace kelm::testing {

template <class T, class F>
std::expected<T, std::string> read_both_ways(std::string_view text, F read) {
  using json::detail::Pass;
  auto fast = json::read_document<T>(text, read, Pass::ValidateFirst);
  auto streaming = json::read_document<T>(text, read, Pass::StreamingOnly);
  EXPECT_EQ(fast.has_value(), streaming.has_value()) << text;
  if (!fast) {
    if (!streaming) {
      EXPECT_EQ(fast.error().text(), streaming.error().text()) << text;
    }
    return std::unexpected(fast.error().text());
  }
  if (streaming) {
    EXPECT_TRUE(*fast == *streaming) << text;
  }
  return std::move(*fast);
}

}  // namespace kelm::testing
