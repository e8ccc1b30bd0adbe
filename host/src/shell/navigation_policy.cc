/*
 * Decides every navigation of the web view. The app's own scheme and about:blank load as ordinary
 * navigations, and user-clicked web, mail or phone links open in the desktop's handler. Everything
 * else, new windows included, is ignored, and every permission request is denied.
 */
#include "shell/navigation_policy.hh"

#include <string_view>

#include "shell/asset_scheme.hh"
#include "shell/gobject_ptr.hh"

namespace slantfors {
namespace {

bool is_external(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

void open_externally(WebKitWebView* view, const char* uri) {
    GError* error = nullptr;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!gtk_show_uri_on_window(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr, uri,
                                GDK_CURRENT_TIME, &error)) {
        g_printerr("slantfors: cannot open %s: %s\n", uri, error->message);
        g_error_free(error);
    }
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    // Response decisions are left to WebKit's default by returning FALSE; the other two types
    // carry a navigation action, which the cast below relies on.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    GCharPtr scheme(g_uri_parse_scheme(uri ? uri : ""));
    const std::string_view name = scheme ? scheme.get() : "";
    // about:blank is where an automation session starts before it loads the app.
    const bool ours = name == kAppScheme || std::string_view(uri ? uri : "") == "about:blank";
    // A new-window request, even for our own scheme, fails this test and is ignored, so the page
    // never opens a second view.
    if (ours && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // A link followed without a user gesture is dropped silently; one with a gesture opens
    // outside, and in both cases the view itself stays where it is.
    if (is_external(name) && webkit_navigation_action_is_user_gesture(action)) {
        open_externally(view, uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

}  // namespace

void install_navigation_policy(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace slantfors
