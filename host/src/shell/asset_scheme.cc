/*
 * Serves every request under the app scheme from the bundled asset table. The request path is
 * looked up and the asset is decompressed. Its bytes go back with a content type chosen from the
 * path, and a lookup or decompression that fails ends as a not-found error. register_asset_scheme
 * must run on the web context before the page loads from the scheme, and it also marks the scheme
 * secure and CORS-enabled.
 */
#include "shell/asset_scheme.hh"

#include <libsoup/soup.h>

#include <string>

#include "app/asset_table.hh"

namespace slantfors {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const char* path) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset: %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A request with no path is looked up as the empty string, so it ends in the not-found branch
    // rather than dereferencing null.
    const Asset* asset = find_asset(ui_assets(), path ? path : "");
    auto bytes = asset ? decompress_asset(*asset) : std::nullopt;
    if (!bytes) {
        finish_not_found(request, path ? path : "");
        return;
    }
    const gsize size = bytes->size();
    // g_memdup2 copies the decompressed text into a GLib buffer that the GBytes owns, because the
    // std::string is destroyed when this function returns.
    GBytes* body = g_bytes_new_take(g_memdup2(bytes->data(), size), size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    // The stream holds its own reference to the bytes, so the buffer lives as long as the stream
    // after ours is dropped.
    g_bytes_unref(body);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    g_object_unref(stream);
    const std::string type(content_type_for(path));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Allows reads from the page's own origin, which the register function declares CORS-enabled
    // for this scheme.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kAppOrigin);
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, on_asset_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace slantfors
