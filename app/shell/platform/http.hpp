// An HTTPS client that checks servers against a fixed set of root
// authorities carried in the program (never the system's store), follows a
// few redirects to HTTPS addresses only, and bounds every request, body
// included, by one time-out.
//
// The program reaches it as managed state of type `Http`, registered by the
// platform before setup runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace salvek::platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

// The head of the response that answers the request (after redirects).
struct HttpHead {
  std::uint16_t status = 0;
  // The body's exact length when the response declares it.
  std::optional<std::uint64_t> content_length;
  // Every header line, in arrival order, names as sent.
  std::vector<HttpHeader> headers;
};

struct HttpRequest {
  std::string method = "GET";
  std::string address;
  std::vector<HttpHeader> headers;
  std::string body;  // sent with any method but GET and HEAD
  // Asked with each redirect's target before it is followed; false refuses
  // the redirect. Unset follows every HTTPS one.
  std::function<bool(std::string_view)> may_follow;
};

// A receiver's answer: go on reading, or end the request now.
enum class HttpFlow : bool { proceed, stop };

struct HttpReceiver {
  // Once, before any body byte.
  std::function<HttpFlow(const HttpHead&)> head;
  // Each piece of the body, in order.
  std::function<HttpFlow(std::string_view)> body;
};

struct HttpFailure {
  enum class Kind : std::uint8_t {
    no_response,  // nothing answered: bad address, name, connection, TLS, time-out, redirect
    stopped,      // the receiver asked to stop
    body,         // the head arrived, the body failed (time-out included)
  };
  Kind kind = Kind::no_response;
  std::string text;  // the client's own words
};

// One client serves several requests, one at a time, on the calling thread;
// it may keep its connection between them.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Blocks until the body is read, the receiver stops or the time-out
  // passes. A 303 (and a 301 or 302 of a POST) is followed with a GET
  // without the body, as browsers do; 307 and 308 repeat the request.
  virtual std::expected<void, HttpFailure> send(const HttpRequest& request,
                                                const HttpReceiver& receiver) = 0;
  // A GET of `address`.
  std::expected<void, HttpFailure> get(std::string_view address, const HttpReceiver& receiver) {
    HttpRequest request;
    request.address = address;
    return send(request, receiver);
  }
};

// Why `get_capped` gave no body.
struct CappedGetFailure {
  enum class Kind : std::uint8_t { status, too_large, request };
  Kind kind = Kind::request;
  std::uint16_t status = 0;  // with `status`: the code that was not 2xx
  HttpFailure failure;       // with `request`: the client's failure
};

// The whole body of a GET of `address`, refused when the status is not 2xx,
// when the response declares more than `cap` bytes (before the body is
// read), or as soon as the body passes `cap`.
inline std::expected<std::string, CappedGetFailure> get_capped(HttpClient& client,
                                                               std::string_view address,
                                                               std::uint64_t cap) {
  std::string body;
  std::optional<CappedGetFailure> refused;
  const auto refuse = [&](CappedGetFailure::Kind kind, std::uint16_t status = 0) {
    refused = CappedGetFailure{kind, status, {}};
    return HttpFlow::stop;
  };
  const HttpReceiver receiver{[&](const HttpHead& head) {
                                if (head.status < 200 || head.status > 299) {
                                  return refuse(CappedGetFailure::Kind::status, head.status);
                                }
                                if (head.content_length) {
                                  if (*head.content_length > cap)
                                    return refuse(CappedGetFailure::Kind::too_large);
                                  body.reserve(static_cast<std::size_t>(*head.content_length));
                                }
                                return HttpFlow::proceed;
                              },
                              [&](std::string_view chunk) {
                                if (body.size() + chunk.size() > cap)
                                  return refuse(CappedGetFailure::Kind::too_large);
                                body += chunk;
                                return HttpFlow::proceed;
                              }};
  auto result = client.get(address, receiver);
  if (refused) return std::unexpected(std::move(*refused));
  if (!result) {
    return std::unexpected(
        CappedGetFailure{CappedGetFailure::Kind::request, 0, std::move(result.error())});
  }
  return body;
}

struct ReasonPhrase {
  std::uint16_t status;
  std::string_view phrase;
};

// The registered reason phrases of the codes a final response can carry
// outside 2xx.
inline constexpr ReasonPhrase kReasonPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

// "404 Not Found"; "599 <unknown status code>" for a code without a standard
// phrase.
inline std::string status_text(std::uint16_t status) {
  const auto* reason = std::ranges::find(kReasonPhrases, status, &ReasonPhrase::status);
  return std::to_string(status) + " " +
         std::string(reason == std::end(kReasonPhrases) ? "<unknown status code>" : reason->phrase);
}

// What a refused `get_capped` of `address` tells the user: "{address}: 404
// Not Found", "{address}: too large", "offline or unreachable" when nothing
// answered, else the client's own words.
inline std::string capped_get_failure_text(std::string_view address,
                                           const CappedGetFailure& failure) {
  switch (failure.kind) {
    case CappedGetFailure::Kind::status:
      return std::string(address) + ": " + status_text(failure.status);
    case CappedGetFailure::Kind::too_large:
      return std::string(address) + ": too large";
    case CappedGetFailure::Kind::request:
      break;
  }
  if (failure.failure.kind == HttpFailure::Kind::no_response) return "offline or unreachable";
  return failure.failure.text;
}

// `get_capped` with its refusal in words.
inline std::expected<std::string, std::string> fetch_capped(HttpClient& client,
                                                            std::string_view address,
                                                            std::uint64_t cap) {
  auto body = get_capped(client, address, cap);
  if (!body) return std::unexpected(capped_get_failure_text(address, body.error()));
  return std::move(*body);
}

class Http {
 public:
  virtual ~Http() = default;
  // A client whose every request, redirects and body included, ends after
  // `timeout` at the latest.
  virtual std::expected<std::unique_ptr<HttpClient>, std::string> client(
      std::chrono::milliseconds timeout) = 0;
};

}  // namespace salvek::platform
