/*
 * Sends HTTPS requests through one reused libcurl easy handle per client and follows redirects by
 * hand. CurlHttp holds the root certificate PEM that every client it makes shares. Each
 * CurlClient::send loops once per hop: perform resets and configures the handle, and the header
 * and body callbacks feed an Exchange, which parses the head and passes the final head and body to
 * the caller's HttpReceiver. A 3xx with a Location never reaches the receiver; send reads
 * libcurl's redirect address, checks it, and retries within the same overall deadline. make_http
 * does libcurl's global set-up before the factory that makes every client exists.
 */
#include "platform/curl/curl_http.hpp"

#include <curl/curl.h>

#include <charconv>
#include <mutex>
#include <new>
#include <utility>

namespace salvek::platform::curl {
namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// The codes send follows; 300, 304 and any of these without a Location go to the receiver as final
// answers.
bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// ASCII-only folding: only 'A' to 'Z' are lowered, so "Content-Length" equals "content-length",
// but any other byte must match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Strips spaces, tabs, CR and LF at both ends, so " 42\r\n" gives "42"; a line of only whitespace
// gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// One response's head as it arrives line by line, and what became of it.
struct Exchange {
  explicit Exchange(const HttpReceiver& to) : receiver(&to) {}

  const HttpReceiver* receiver;
  std::uint16_t status = 0;
  std::optional<std::uint64_t> content_length;
  std::vector<HttpHeader> headers;
  bool chunked = false;
  bool has_location = false;
  bool redirect = false;  // a redirect's head: its body is dropped
  bool answered = false;  // the final head went to the receiver
  bool stopped = false;   // the receiver asked to stop
  std::string failure;    // a receiver that threw

  void status_line(std::string_view line) {
    *this = Exchange(*receiver);
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return;
    // "HTTP/1.1 404 Not Found" gives "404" and status 404; if the digits do not parse, status
    // stays 0 and end_of_head treats it as a final answer.
    const auto code = line.substr(space + 1, 3);
    std::from_chars(code.data(), code.data() + code.size(), status);
  }

  void header(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    headers.push_back({std::string(name), std::string(value)});
    if (equals_ignoring_case(name, "content-length")) {
      std::uint64_t length = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      // Only a value that is all digits counts: "12abc" leaves content_length unset.
      if (ec == std::errc{} && end == value.data() + value.size()) content_length = length;
    } else if (equals_ignoring_case(name, "transfer-encoding")) {
      // Any Transfer-Encoding value sets this, whatever it names.
      chunked = true;  // the length, if any, does not count then
    } else if (equals_ignoring_case(name, "location")) {
      has_location = true;
    }
  }

  // False when the request must end here.
  bool end_of_head() {
    // No reset here; the next status line clears this interim head.
    if (status >= 100 && status < 200) return true;  // an interim answer; the real one follows
    if (is_redirect(status) && has_location) {
      // The head is held back from the receiver; send reads the target from libcurl after perform
      // returns.
      redirect = true;
      return true;
    }
    answered = true;
    // The headers are moved into the head because this Exchange never reads them again.
    const HttpHead head{status, chunked ? std::nullopt : content_length, std::move(headers)};
    return proceed([&] { return receiver->head(head); });
  }

  bool body(std::string_view chunk) {
    // Body bytes of a redirect, or before any final head, are accepted and dropped so that libcurl
    // keeps going.
    if (redirect || !answered) return true;
    return proceed([&] { return receiver->body(chunk); });
  }

  template <class F>
  bool proceed(F call) {
    // A receiver's exception must not unwind through libcurl's C callback, so it is caught and
    // kept as text; a false result makes the callback return 0, which ends the transfer.
    try {
      stopped = call() == HttpFlow::stop;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    return !stopped && failure.empty();
  }
};

// libcurl calls this once per line of the head, the status line and the blank line that ends the
// head included; CONNECT heads are suppressed, so only the server's heads arrive here.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    exchange.status_line(line);
  } else if (line == "\r\n" || line == "\n") {
    if (!exchange.end_of_head()) return 0;  // any other count ends the transfer
  } else {
    exchange.header(line);
  }
  return line.size();
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view chunk(data, size * count);
  return exchange.body(chunk) ? chunk.size() : 0;
}

std::unexpected<HttpFailure> failed(HttpFailure::Kind kind, std::string text) {
  return std::unexpected(HttpFailure{kind, std::move(text)});
}

class CurlClient final : public HttpClient {
 public:
  CurlClient(EasyHandle handle, std::shared_ptr<const std::string> roots,
             std::chrono::milliseconds timeout)
      : handle_(std::move(handle)), roots_(std::move(roots)), timeout_(timeout) {}

  std::expected<void, HttpFailure> send(const HttpRequest& request,
                                        const HttpReceiver& receiver) override {
    // One deadline covers every hop: with a 10 s timeout and a first hop that took 4 s, the second
    // perform gets about 6000 ms.
    const auto deadline = Clock::now() + timeout_;
    std::string url = request.address;
    std::string method = request.method;
    for (int redirects = 0;; ++redirects) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return failed(HttpFailure::Kind::no_response, "timed out");
      Exchange exchange(receiver);
      const CURLcode code = perform(url, method, request, left, exchange);
      // The receiver's failure and stop are checked before the libcurl code, because both abort
      // the transfer with a libcurl error whose text would otherwise be reported.
      if (!exchange.failure.empty()) return failed(HttpFailure::Kind::body, exchange.failure);
      if (exchange.stopped) return failed(HttpFailure::Kind::stopped, "stopped by the receiver");
      if (code != CURLE_OK) {
        // Once the head reached the receiver, a failure is a body failure, because the receiver
        // has already seen part of the answer.
        return failed(exchange.answered ? HttpFailure::Kind::body : HttpFailure::Kind::no_response,
                      error_text(code));
      }
      if (exchange.answered) return {};
      // Reached with CURLE_OK when neither a final head nor a redirect arrived.
      if (!exchange.redirect) return failed(HttpFailure::Kind::no_response, "no response");
      // redirects counts hops already followed: hops 0 to 2 may redirect, and a redirect on hop 3,
      // the fourth, is refused.
      if (redirects == kMaxRedirects) {
        return failed(HttpFailure::Kind::no_response, "too many redirects");
      }
      char* next = nullptr;
      curl_easy_getinfo(handle_.get(), CURLINFO_REDIRECT_URL, &next);
      // Only HTTPS, so that no step of the way goes unauthenticated.
      if (next == nullptr ||
          !equals_ignoring_case(std::string_view(next).substr(0, 8), "https://")) {
        return failed(HttpFailure::Kind::no_response, "redirect to a non-HTTPS address refused");
      }
      // An empty may_follow allows any HTTPS target.
      if (request.may_follow && !request.may_follow(next)) {
        return failed(HttpFailure::Kind::no_response,
                      "redirect to " + std::string(next) + " refused");
      }
      url = next;
      // A 303 always becomes GET, and a 301 or 302 becomes GET only from POST; a 307 or 308 keeps
      // the method and resends the body.
      if (exchange.status == 303 ||
          ((exchange.status == 301 || exchange.status == 302) && method == "POST")) {
        method = "GET";
      }
    }
  }

 private:
  CURLcode perform(const std::string& url, const std::string& method, const HttpRequest& request,
                   std::chrono::milliseconds left, Exchange& exchange) {
    CURL* h = handle_.get();
    // The reset also clears options of the previous hop, such as NOBODY or CUSTOMREQUEST, which
    // would otherwise carry over.
    curl_easy_reset(h);  // keeps the connection for the next request
    error_[0] = '\0';
    // NOCOPY makes libcurl read roots_ in place; the shared_ptr keeps that string alive for as
    // long as this client lives.
    curl_blob roots{const_cast<char*>(roots_->data()), roots_->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (method == "GET") {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
      // Methods other than GET, HEAD and POST are sent as a POST with the verb replaced, so PUT or
      // DELETE still carry request.body.
      if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    // The caller's headers only: no "Expect: 100-continue" round trip and no
    // form type the caller did not give.
    HeaderList headers;
    bool typed = false;
    for (const auto& header : request.headers) {
      append(headers, header.name + ": " + header.value);
      typed = typed || equals_ignoring_case(header.name, "content-type");
    }
    if (method != "GET" && method != "HEAD") {
      // A header with an empty value removes the one libcurl would add itself.
      append(headers, "Expect:");
      if (!typed) append(headers, "Content-Type:");
    }
    // The list must outlive curl_easy_perform; it is freed when this function returns, after the
    // transfer.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // No signals are used for timeouts, which libcurl needs when it is used from several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // left is positive here, because send returns before calling perform when it is not.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The built-in roots only: no bundle file or folder of the system.
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &roots);
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // libcurl writes its detailed message here on failure; it was cleared above so that an earlier
    // hop's text is not reported again.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    return curl_easy_perform(h);
  }

  // curl_slist_append returns the list's head, a new one on the first call; a null result means
  // allocation failed and leaves the existing list to HeaderList.
  static void append(HeaderList& list, const std::string& line) {
    // The list's head stays the same once there is one.
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) throw std::bad_alloc();
    if (!list) list.reset(head);
  }

  std::string error_text(CURLcode code) const {
    // libcurl's detailed message when it wrote one, otherwise the generic text for the code.
    return error_[0] != '\0' ? std::string(error_) : std::string(curl_easy_strerror(code));
  }

  EasyHandle handle_;
  std::shared_ptr<const std::string> roots_;
  std::chrono::milliseconds timeout_;
  // The handle and this buffer belong to one client, so all of its sends share them.
  char error_[CURL_ERROR_SIZE] = {};
};

class CurlHttp final : public Http {
 public:
  explicit CurlHttp(std::string roots)
      : roots_(std::make_shared<const std::string>(std::move(roots))) {}

  std::expected<std::unique_ptr<HttpClient>, std::string> client(
      std::chrono::milliseconds timeout) override {
    // Each client gets its own easy handle, so connections are reused only between requests of the
    // same client.
    EasyHandle handle(curl_easy_init());
    if (!handle) return std::unexpected(std::string("the HTTP client cannot be created"));
    return std::make_unique<CurlClient>(std::move(handle), roots_, timeout);
  }

 private:
  std::shared_ptr<const std::string> roots_;
};

}  // namespace

// The extra certificates follow a newline so that their first PEM line does not join the bundle's
// last one.
std::shared_ptr<Http> make_http(std::string extra_roots_pem) {
  // libcurl's global set-up, once, before any client exists.
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::string roots(public_roots_pem());
  if (!extra_roots_pem.empty()) roots += "\n" + extra_roots_pem;
  return std::make_shared<CurlHttp>(std::move(roots));
}

}  // namespace salvek::platform::curl
