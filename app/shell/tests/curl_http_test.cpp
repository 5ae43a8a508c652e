// The libcurl client against a real HTTPS server on loopback: whom it
// trusts, which redirects it follows, and what ends a request. And the words
// a refused capped GET is told in.
#include "platform/curl/curl_http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "https_server.hpp"
#include "temp_dir.hpp"

namespace salvek {
namespace {

using platform::HttpFailure;
using platform::HttpFlow;
using platform::HttpHead;
using platform::HttpReceiver;
using platform::status_text;
using namespace std::chrono_literals;

// The head from the head callback, and the body built up chunk by chunk.
struct Received {
  std::optional<HttpHead> head;
  std::string body;
};

// Makes a client with the given time-out and proceeds at every callback. It returns the collected
// head and body, or the request's own failure.
std::expected<Received, HttpFailure> fetch(platform::Http& http, const std::string& address,
                                           std::chrono::milliseconds timeout = 10s) {
  auto client = http.client(timeout);
  EXPECT_TRUE(client);
  Received received;
  HttpReceiver receiver{[&](const HttpHead& head) {
                          received.head = head;
                          return HttpFlow::proceed;
                        },
                        [&](std::string_view chunk) {
                          received.body += chunk;
                          return HttpFlow::proceed;
                        }};
  auto result = (*client)->get(address, receiver);
  if (!result) return std::unexpected(result.error());
  return received;
}

// The server is signed by the test authority, and the client is given that authority's PEM.
// Members start in declaration order, which these initialisers rely on.
class CurlHttp : public ::testing::Test {
 protected:
  testing::TestAuthority authority_{"Salvek Test Root"};
  testing::HttpsServer server_{authority_};
  std::shared_ptr<platform::Http> http_ = platform::curl::make_http(authority_.pem());
};

TEST_F(CurlHttp, ReadsTheHeadThenTheBody) {
  server_.serve("/v1/a.json", "{\"a\":1}");
  const auto got = fetch(*http_, server_.origin() + "/v1/a.json");
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->head->status, 200);
  // 7 is the byte length of {"a":1}.
  EXPECT_EQ(got->head->content_length, 7u);
  EXPECT_EQ(got->body, "{\"a\":1}");

  // A 404 is not a request failure: the request succeeds and the status arrives in the head.
  const auto missing = fetch(*http_, server_.origin() + "/v1/none.json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->head->status, 404);
}

TEST_F(CurlHttp, TrustsOnlyTheBuiltInRootsAndTheOnesItIsGiven) {
  // Over 100,000 bytes of built-in roots shows that a real public bundle is compiled in.
  EXPECT_GT(platform::curl::public_roots_pem().size(), 100'000u);
  server_.serve("/a.json", "{}");
  const std::string address = server_.origin() + "/a.json";

  // A server whose authority the client was not given.
  testing::TestAuthority stranger("Stranger Root");
  testing::HttpsServer other(stranger);
  other.serve("/a.json", "{}");
  const auto untrusted = fetch(*http_, other.origin() + "/a.json");
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error().kind, HttpFailure::Kind::no_response);

  // The system's store is never consulted, even where OpenSSL would look.
  testing::TempDir dir;
  std::ofstream(dir.path() / "root.pem") << authority_.pem();
  testing::ScopedEnv file("SSL_CERT_FILE", (dir.path() / "root.pem").c_str());
  testing::ScopedEnv folder("SSL_CERT_DIR", dir.path().c_str());
  testing::ScopedEnv bundle("CURL_CA_BUNDLE", (dir.path() / "root.pem").c_str());
  const auto built_in_only = platform::curl::make_http();
  const auto refused = fetch(*built_in_only, address);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HttpFailure::Kind::no_response);
  EXPECT_TRUE(fetch(*http_, address));
}

TEST_F(CurlHttp, FollowsAFewRedirectsToHttpsOnly) {
  server_.serve("/end.json", "{}");
  const auto redirect = [&](const std::string& from, const std::string& to) {
    server_.on(from, [to](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(to, 302);
    });
  };
  // The chain runs r4 to r3 to r2 to r1 to the end, mixing absolute and relative targets. From r3
  // that is three redirects and it succeeds; from r4 it is four and it fails.
  redirect("/r1", server_.origin() + "/end.json");
  redirect("/r2", "/r1");  // relative
  redirect("/r3", server_.origin() + "/r2");
  redirect("/r4", "/r3");
  const auto three = fetch(*http_, server_.origin() + "/r3");
  ASSERT_TRUE(three) << three.error().text;
  EXPECT_EQ(three->body, "{}");
  EXPECT_EQ(fetch(*http_, server_.origin() + "/r4").error().kind, HttpFailure::Kind::no_response);

  // A redirect to plain HTTP on the same port fails, and the server's last logged request is still
  // /plain, so the HTTP address is never fetched.
  redirect("/plain", "http://127.0.0.1:" + std::to_string(server_.port()) + "/end.json");
  const auto plain = fetch(*http_, server_.origin() + "/plain");
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().kind, HttpFailure::Kind::no_response);
  EXPECT_EQ(server_.requests().back(), "/plain") << "the plain address is never asked";

  // A plain HTTP address given directly is refused as well.
  EXPECT_EQ(fetch(*http_, "http://127.0.0.1:" + std::to_string(server_.port()) + "/end.json")
                .error()
                .kind,
            HttpFailure::Kind::no_response);
}

TEST_F(CurlHttp, TheTimeOutCoversTheBodyAndAReceiverMayStopAtTheHead) {
  const auto& stopping = server_.stopping();
  // The provider declares 1,000,000 bytes but writes one byte every 20 ms, so the body cannot
  // finish within the 5 s time-out. The `stopping` flag lets the server's shutdown end the loop.
  server_.on("/endless", [&stopping](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(1'000'000, "application/json",
                                  [&stopping](std::size_t, std::size_t, httplib::DataSink& sink) {
                                    if (!stopping) std::this_thread::sleep_for(20ms);
                                    return !stopping && sink.write("[", 1);
                                  });
  });
  const auto started = std::chrono::steady_clock::now();
  // The time-out covers the whole transfer and not only the connection: the failure is of kind
  // `body`, and the under-30 s bound shows it fired.
  const auto timed_out = fetch(*http_, server_.origin() + "/endless", 5s);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind, HttpFailure::Kind::body);
  EXPECT_FALSE(timed_out.error().text.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);

  auto client = http_->client(10s);
  // Returning stop from the head callback ends the request with kind `stopped`, and no body chunk
  // is delivered.
  HttpReceiver stop_at_head{[](const HttpHead& head) {
                              EXPECT_EQ(head.content_length, 1'000'000u);
                              return HttpFlow::stop;
                            },
                            [](std::string_view) {
                              ADD_FAILURE() << "no body after a stop";
                              return HttpFlow::stop;
                            }};
  const auto stopped = (*client)->get(server_.origin() + "/endless", stop_at_head);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, HttpFailure::Kind::stopped);
}

TEST(CurlHttpOffline, NoServerIsNoResponse) {
  const auto http = platform::curl::make_http();
  // Nothing listening on port 9, an unparsable address and an empty host are each reported as
  // no_response.
  for (const char* address : {"https://127.0.0.1:9/x.json", "not an address", "https://"}) {
    const auto result = fetch(*http, address, 2s);
    ASSERT_FALSE(result) << address;
    EXPECT_EQ(result.error().kind, HttpFailure::Kind::no_response) << address;
  }
}

// The standard phrase when one is known, else "<unknown status code>", even for codes such as 299
// and 599 that sit inside known ranges.
TEST(StatusText, StandardPhraseOrUnknown) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  EXPECT_EQ(status_text(304), "304 Not Modified");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
  EXPECT_EQ(status_text(299), "299 <unknown status code>");
}

// One wording for every download, the package service's and the self-update's.
TEST(CappedGetFailureText, EachRefusalInItsWords) {
  using Failure = platform::CappedGetFailure;
  const std::string address = "https://data.salvek.org/v1/stable/manifest.json";
  // Status and size refusals are prefixed with the address. A no_response request failure becomes
  // "offline or unreachable" without the address, and any other request failure gives libcurl's
  // text as it is.
  const std::pair<Failure, std::string> cases[] = {
      {{Failure::Kind::status, 404, {}}, address + ": 404 Not Found"},
      {{Failure::Kind::status, 301, {}}, address + ": 301 Moved Permanently"},
      {{Failure::Kind::status, 199, {}}, address + ": 199 <unknown status code>"},
      {{Failure::Kind::too_large, 0, {}}, address + ": too large"},
      {{Failure::Kind::request, 0, {HttpFailure::Kind::no_response, "Could not connect to server"}},
       "offline or unreachable"},
      {{Failure::Kind::request, 0, {HttpFailure::Kind::body, "Timeout was reached"}},
       "Timeout was reached"},
      {{Failure::Kind::request, 0, {HttpFailure::Kind::stopped, "Failed writing received data"}},
       "Failed writing received data"},
  };
  for (const auto& [failure, text] : cases) {
    EXPECT_EQ(platform::capped_get_failure_text(address, failure), text) << text;
  }
}

}  // namespace
}  // namespace salvek
