// The page's HTTP fetch against a real HTTPS server on loopback: only the
// scope's origin is reached, a redirect out of it is refused, and a request
// inside it carries its method, headers and body both ways.
#include "platform/plugins/http_fetch.hpp"

#include <gtest/gtest.h>

#include "https_server.hpp"
#include "platform/curl/curl_http.hpp"

namespace salvek {
namespace {

using platform::HttpHeader;
using platform::plugins::fetch;
using platform::plugins::FetchRequest;
using platform::plugins::read_fetch_request;
using platform::plugins::write_fetch_response;

class HttpFetch : public ::testing::Test {
 protected:
  // The members are built in the order they are declared: server_ needs authority_ to issue its
  // certificate, and http_ trusts authority_'s root PEM, so the server's certificate verifies over
  // real TLS.
  testing::TestAuthority authority_{"Salvek Test Root"};
  testing::HttpsServer server_{authority_};
  std::shared_ptr<platform::Http> http_ = platform::curl::make_http(authority_.pem());
  // The scope of the access row, for the test's origin.
  platform::plugins::ScopeCheck in_scope_ =
      [origin = server_.origin() + "/"](std::string_view url) { return url.starts_with(origin); };

  // Follows the path a page's call takes: parse the arguments as the "http.fetch" command, fetch
  // within in_scope_, and write the answer as JSON. A failure at either step becomes the
  // unexpected string, so the tests compare error messages as plain text.
  std::expected<std::string, std::string> page_fetch(const std::string& args) {
    auto request = read_fetch_request("http.fetch", args);
    if (!request) return std::unexpected(request.error());
    auto response = fetch(*http_, *request, in_scope_);
    if (!response) return std::unexpected(response.error());
    return write_fetch_response(*response);
  }
};

TEST_F(HttpFetch, PostsJsonAndReadsJsonWithTheHeadersBothWays) {
  // The handler echoes the method, Content-Type, X-Proof and body, joined by single spaces, so the
  // answer shows exactly what reached the server.
  server_.on("/feedback", [](const httplib::Request& request, httplib::Response& response) {
    const std::string echo = request.method + " " + request.get_header_value("Content-Type") + " " +
                             request.get_header_value("X-Proof") + " " + request.body;
    response.status = 201;
    response.set_header("X-Queue", "3");
    response.set_content(R"({"echo":")" + echo + R"("})", "application/json");
  });
  // The body carries non-ASCII UTF-8 text, which must come back intact inside the echoed JSON.
  const auto answer =
      page_fetch(R"({"method":"POST","url":")" + server_.origin() +
                 R"(/feedback","headers":[{"name":"Content-Type","value":"application/json"},)"
                 R"({"name":"X-Proof","value":"00ab"}],"body":"{\"text\":\"سلام\"}"})");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(answer->starts_with(R"({"status":201,"headers":[)")) << *answer;
  EXPECT_NE(answer->find(R"({"name":"X-Queue","value":"3"})"), std::string::npos) << *answer;
  // The echo is put back into the answer as a JSON string, so its inner quotes appear escaped.
  EXPECT_TRUE(answer->ends_with(
      R"("body":"{\"echo\":\"POST application/json 00ab {\"text\":\"سلام\"}\"}"})"))
      << *answer;

  // Only the headers the page gave: no form type of the client's own.
  const auto untyped =
      page_fetch(R"({"method":"POST","url":")" + server_.origin() + R"(/feedback","body":"x"})");
  ASSERT_TRUE(untyped) << untyped.error();
  // With neither Content-Type nor X-Proof sent, the two empty fields leave three spaces between
  // POST and x.
  EXPECT_TRUE(untyped->ends_with(R"("body":"{\"echo\":\"POST   x\"}"})")) << *untyped;
}

TEST_F(HttpFetch, AnErrorStatusIsAnAnswerAndARedirectInsideTheOriginIsFollowed) {
  server_.on("/old", [](const httplib::Request&, httplib::Response& response) {
    // The redirect goes to /new, which lies inside the origin, so the fetch follows it.
    response.set_redirect("/new", 303);
  });
  server_.on("/new", [](const httplib::Request& request, httplib::Response& response) {
    response.status = 409;
    // The body is the method seen at /new, which shows whether the method changed on redirect.
    response.set_content(request.method, "text/plain");
  });
  const auto answer =
      page_fetch(R"({"method":"POST","url":")" + server_.origin() + R"(/old","body":"x"})");
  ASSERT_TRUE(answer) << answer.error();
  // A 303 is followed with a GET, as browsers do.
  EXPECT_TRUE(answer->starts_with(R"({"status":409,)")) << *answer;
  EXPECT_TRUE(answer->ends_with(R"("body":"GET"})")) << *answer;
}

TEST_F(HttpFetch, AddressesAndRedirectsOutsideTheOriginAreRefusedBeforeAnythingIsSent) {
  const std::string port = std::to_string(server_.port());
  server_.on("/away", [port](const httplib::Request&, httplib::Response& response) {
    // The server certificate also names localhost, so this redirect is refused by the scope and
    // not by TLS.
    response.set_redirect("https://localhost:" + port + "/landing", 302);
  });
  server_.serve("/landing", "{}");
  struct Case {
    std::string url;
    std::string error;
  };
  const Case cases[] = {
      {"https://localhost:" + port + "/landing",
       "the address https://localhost:" + port + "/landing may not be fetched"},
      {"http://127.0.0.1:" + port + "/landing",
       "the address http://127.0.0.1:" + port + "/landing may not be fetched"},
      {server_.origin() + "/away",
       server_.origin() + "/away: redirect to https://localhost:" + port + "/landing refused"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_fetch(R"({"url":")" + c.url + R"("})"), std::unexpected(c.error)) << c.url;
  }
  // Only /away was reached: the first two cases are refused before sending, and the redirect
  // target is never requested.
  EXPECT_EQ(server_.requests(), std::vector<std::string>{"/away"});
}

TEST_F(HttpFetch, RefusesWhatAPageMustNotSendAndAnswersTooLargeToCarry) {
  const std::string url = server_.origin() + "/x";
  struct Case {
    std::string args;
    std::string error;
  };
  const Case cases[] = {
      {R"({"method":"DELETE","url":")" + url + R"("})",
       "http.fetch: the method DELETE is not offered (GET or POST)"},
      {R"({"url":")" + url + R"(","body":"x"})", "http.fetch: a GET has no body"},
      {R"({"url":")" + url + R"(","headers":[{"name":"X-A","value":"1\r\nHost: evil"}]})",
       "http.fetch: the header \"X-A\" is not valid"},
      {R"({"url":")" + url + R"(","headers":[{"name":"X A","value":"1"}]})",
       "http.fetch: the header \"X A\" is not valid"},
      {R"({"method":"POST"})", "command http.fetch missing required key url"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(page_fetch(c.args), std::unexpected(c.error)) << c.args;
  // None of the cases above may reach the server.
  EXPECT_TRUE(server_.requests().empty());

  // This body is one byte over kFetchBodyCap. The expected message spells the cap out as 4194304,
  // so the two must change together.
  server_.serve("/large", std::string(platform::plugins::kFetchBodyCap + 1, 'a'));
  // These two bytes never occur in UTF-8. They are served as application/json, so the refusal
  // rests on the bytes and not on the content type.
  server_.serve("/binary", std::string("\xff\xfe", 2));
  EXPECT_EQ(page_fetch(R"({"url":")" + server_.origin() + R"(/large"})"),
            std::unexpected(server_.origin() + "/large: the answer is larger than 4194304 bytes"));
  EXPECT_EQ(page_fetch(R"({"url":")" + server_.origin() + R"(/binary"})"),
            std::unexpected(server_.origin() + "/binary: the answer is not UTF-8 text"));
}

}  // namespace
}  // namespace salvek
