/*
 * Answers each request on the asset scheme from the app's asset table, adding the app's page
 * policy as a Content-Security-Policy header. It also registers the scheme on a web context as
 * secure and CORS-enabled.
 */
#include "platform/gtk/scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "platform/gtk/access.hpp"
#include "platform/gtk/gtk_app.hpp"

namespace salvek::platform::gtk {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& app = *static_cast<const GtkApp*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request with no path is served as "/".
  AssetResponse answer = app.assets().serve(path ? path : "/");

  // The body moves to the heap so the GBytes can wrap it without a copy; the free function deletes
  // it once the stream and response let go.
  auto* body = new std::string(std::move(answer.body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(
      stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                        answer.status == 200 ? "OK" : "Not Found");
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", app.policy().c_str());
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(GtkApp& app, WebKitWebContext* context) {
  const std::string scheme(kScheme);
  // `app` is passed with no destroy notify, so it must outlive every request the context serves.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace salvek::platform::gtk
