/*
 * Turns a page's "http.fetch" call into one checked HTTP request and its answer into JSON.
 * read_fetch_request reads and validates the arguments. fetch sends them through a fresh client of
 * the shell's Http, checking the address first and handing the same scope check to the request for
 * each next address. Its two receiver callbacks fill one FetchResponse and stop the transfer at
 * kFetchBodyCap bytes. write_fetch_response serialises the result; the header record below is
 * shared by reading and writing, so a header is an object with "name" and "value" both ways.
 */
#include "platform/plugins/http_fetch.hpp"

#include <algorithm>
#include <utility>

#include "kelm/json/json_writer.hpp"
#include "kelm/packages/package.hpp"
#include "platform/command_args.hpp"

namespace salvek::platform {
namespace {

// Both fields are required, so a header object lacking either is a read error for the whole
// argument.
constexpr auto kHeader = kelm::json::record<HttpHeader>(
    "struct HttpHeader", kelm::json::field<&HttpHeader::name>("name", kelm::json::required),
    kelm::json::field<&HttpHeader::value>("value", kelm::json::required));

}  // namespace

kelm::json::Status read_value(kelm::json::Value& value, HttpHeader& out) {
  return kHeader.read(value, out);
}

void write_value(kelm::json::Writer& w, const HttpHeader& header) {
  kHeader.write(w, header);
}

}  // namespace salvek::platform

namespace salvek::platform::plugins {
namespace {

// A header name is an HTTP token; a value has no line break or NUL, so no
// request line or header can be slipped in.
bool valid_header(const HttpHeader& header) {
  // HTTP token characters: digits, letters and the listed punctuation. "X-Api-Key" passes; "Bad
  // Name" fails at the space.
  const auto token = [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  };
  // The set is built as a three-character view so that the NUL belongs to it; a plain string
  // literal would end before it.
  return !header.name.empty() && std::ranges::all_of(header.name, token) &&
         header.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

std::expected<FetchRequest, std::string> read_fetch_request(std::string_view name,
                                                            const CommandArgs& args) {
  ArgReader read(name, args);
  FetchRequest request;
  std::optional<std::string> method;
  std::optional<std::vector<HttpHeader>> headers;
  std::optional<std::string> body;
  read.optional("method", method);
  read.required("url", request.url);
  read.optional("headers", headers);
  read.optional("body", body);
  // All four arguments are read first, and any read error is returned before the method is looked
  // at.
  if (read.error()) return std::unexpected(*read.error());
  request.method = method.value_or("GET");
  if (request.method != "GET" && request.method != "POST") {
    return std::unexpected(std::string(name) + ": the method " + request.method +
                           " is not offered (GET or POST)");
  }
  // Only the argument's presence counts: a GET with "body": "" is refused, while a POST without a
  // body sends an empty one.
  if (body && request.method == "GET") {
    return std::unexpected(std::string(name) + ": a GET has no body");
  }
  request.headers = std::move(headers).value_or(std::vector<HttpHeader>{});
  // The first invalid header names the rejection; nothing is sent.
  for (const auto& header : request.headers) {
    if (!valid_header(header)) {
      return std::unexpected(std::string(name) + ": the header \"" + header.name +
                             "\" is not valid");
    }
  }
  request.body = std::move(body).value_or("");
  return request;
}

std::expected<FetchResponse, std::string> fetch(Http& http, const FetchRequest& request,
                                                const ScopeCheck& in_scope,
                                                std::chrono::milliseconds timeout) {
  // Checked before a client is made, so an out-of-scope address opens no connection.
  if (!in_scope(request.url)) {
    return std::unexpected("the address " + request.url + " may not be fetched");
  }
  auto client = http.client(timeout);
  if (!client) return std::unexpected(client.error());

  FetchResponse response;
  bool too_large = false;
  // A declared Content-Length over the cap stops the transfer before any body arrives; without
  // one, the chunk callback enforces the cap.
  const HttpReceiver receiver{[&](const HttpHead& head) {
                                if (head.content_length && *head.content_length > kFetchBodyCap) {
                                  too_large = true;
                                  return HttpFlow::stop;
                                }
                                response.status = head.status;
                                // Header lines that are not UTF-8 cannot be handed to the page.
                                for (const auto& header : head.headers) {
                                  if (kelm::is_utf8(header.name) && kelm::is_utf8(header.value)) {
                                    response.headers.push_back(header);
                                  }
                                }
                                return HttpFlow::proceed;
                              },
                              [&](std::string_view chunk) {
                                // The cap is 4 << 20 = 4194304 bytes. With 4194000 bytes held, a
                                // 400-byte chunk makes 4194400, so the transfer stops and nothing
                                // of that chunk is kept.
                                if (response.body.size() + chunk.size() > kFetchBodyCap) {
                                  too_large = true;
                                  return HttpFlow::stop;
                                }
                                response.body += chunk;
                                return HttpFlow::proceed;
                              }};
  HttpRequest sent{request.method, request.url, request.headers, request.body,
                   [&](std::string_view next) { return in_scope(next); }};
  const auto result = (*client)->send(sent, receiver);
  // Tested before `result`, so a stopped transfer gets the size message whatever send reports
  // after the stop.
  if (too_large) {
    return std::unexpected(request.url + ": the answer is larger than " +
                           std::to_string(kFetchBodyCap) + " bytes");
  }
  if (!result) return std::unexpected(request.url + ": " + result.error().text);
  // Checked on the whole body, not per chunk, because a chunk boundary can cut a multi-byte
  // character.
  if (!kelm::is_utf8(response.body)) {
    return std::unexpected(request.url + ": the answer is not UTF-8 text");
  }
  return response;
}

// Header lines that were not UTF-8 are already gone, so every string written here is UTF-8.
std::string write_fetch_response(const FetchResponse& response) {
  kelm::json::Writer w;
  w.begin_object();
  w.key("status").number_u(response.status);
  w.key("headers");
  write_value(w, response.headers);
  w.key("body").string(response.body);
  w.end_object();
  return std::move(w).str();
}

}  // namespace salvek::platform::plugins
