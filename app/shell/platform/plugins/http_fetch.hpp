// The HTTP fetch plug-in's page side, without the toolkit: one request from
// a page, only to addresses of its access row's scope, answered whole.
//
// Arguments of "http.fetch":
//   {"method": "GET" | "POST" (default "GET"), "url": "https://…",
//    "headers": [{"name": "…", "value": "…"}, …] (optional),
//    "body": "…" (optional text, sent with a POST)}
// Answer:
//   {"status": 200, "headers": [{"name": "…", "value": "…"}, …], "body": "…"}
// A status that is not 2xx is an answer like any other; a body that is not
// UTF-8 text, more than kFetchBodyCap bytes, an address out of scope, a
// redirect out of scope, no answer within kFetchTimeout are rejections.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/json/json_record.hpp"
#include "platform/command.hpp"
#include "platform/http.hpp"

namespace salvek::platform {

kelm::json::Status read_value(kelm::json::Value& value, HttpHeader& out);
void write_value(kelm::json::Writer& w, const HttpHeader& header);

}  // namespace salvek::platform

namespace salvek::platform::plugins {

inline constexpr std::uint64_t kFetchBodyCap = 4u << 20;
inline constexpr std::chrono::seconds kFetchTimeout{30};

struct FetchRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
};

struct FetchResponse {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;
  std::string body;
};

// True for an address the page may reach.
using ScopeCheck = std::function<bool(std::string_view)>;

// The call's arguments, or the rejection text.
std::expected<FetchRequest, std::string> read_fetch_request(std::string_view name,
                                                            const CommandArgs& args);

// Blocks until answered (a runtime worker's call). The address and every
// redirect are checked with `in_scope` before anything is sent to them.
std::expected<FetchResponse, std::string> fetch(Http& http, const FetchRequest& request,
                                                const ScopeCheck& in_scope,
                                                std::chrono::milliseconds timeout = kFetchTimeout);

std::string write_fetch_response(const FetchResponse& response);

}  // namespace salvek::platform::plugins
