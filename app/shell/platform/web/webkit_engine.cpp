/*
 * Builds the web module's engine: one WebKit web context whose asset scheme is answered by the
 * shell's host, plus the factory that views are made from. The constructor registers `serve` with
 * the host as its data, so the host must outlive the context. Each scheme request then asks the
 * host for the path's asset and turns its body, status and content type, along with the host's
 * page policy header, into a scheme response. The exported entry point is how the shell obtains
 * the engine.
 */
#include "platform/web/webkit_engine.hpp"

#include <libsoup/soup.h>

#include <string>

#include "platform/web/webkit_view.hpp"

namespace salvek::platform::web {
namespace {

using gtk::GBytesPtr;
using gtk::GObjectPtr;

// The asset scheme's handler: every answer carries the page policy.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& host = *static_cast<const WebHost*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  Served answer = host.serve(path ? path : "/");

  // The body moves to the heap so the GBytes can point at it without a copy. The free function
  // deletes the string when the last reference to the bytes goes, which can be after this handler
  // has returned.
  auto* body = new std::string(std::move(answer.body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(
      stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  // Any status other than 200 gets the reason phrase "Not Found".
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                        answer.status == 200 ? "OK" : "Not Found");
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", host.policy().c_str());
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

WebKitEngine::WebKitEngine(const WebHost& host) : host_(host), context_(webkit_web_context_new()) {
  // The scheme is a secure origin of its own.
  const std::string scheme(kScheme);
  // The host's address is the handler's data, with no destroy function: the engine only borrows
  // the host.
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), serve,
                                         const_cast<WebHost*>(&host_), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

WebKitEngine::~WebKitEngine() = default;

std::unique_ptr<WebView> WebKitEngine::make_view(ViewOwner& owner) {
  return std::make_unique<WebKitView>(*this, host_, owner);
}

}  // namespace salvek::platform::web

// The module's one entry point, the only symbol the shell looks up.
extern "C" [[gnu::visibility("default")]] salvek::platform::web::WebEngine* salvek_make_web_engine(
    const salvek::platform::web::WebHost* host) {
  return new salvek::platform::web::WebKitEngine(*host);
}
