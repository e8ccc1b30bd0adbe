#include "shell/web_view.hh"

#include "app/app_identity.hh"
#include "shell/asset_scheme.hh"
#include "shell/gobject_ptr.hh"
#include "shell/navigation_policy.hh"

namespace slantfors {
namespace {

// A persistent data manager under the desktop's data and cache folders: the page
// console only reaches stdout from a non-ephemeral session.
WebKitWebsiteDataManager* create_data_manager() {
    GCharPtr data(g_build_filename(g_get_user_data_dir(), kApplicationId, "webkit", nullptr));
    GCharPtr cache(g_build_filename(g_get_user_cache_dir(), kApplicationId, "webkit", nullptr));
    return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
                                                    "base-data-directory", data.get(),
                                                    "base-cache-directory", cache.get(), nullptr));
}

WebKitSettings* create_settings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings,
                                                g_getenv("SLANTFORS_DEVTOOLS") != nullptr);
    // A grid of text fields needs no GPU compositing; software rendering starts
    // faster and keeps the web process far smaller.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

// The engine's default memory limit is the machine's memory (at most 3 GB), so
// on a desktop the web process never feels pressure and what every discarded
// sheet leaves behind stays resident: 600 redraws of a month left it 155 MiB
// larger. Past half of this limit it collects, trims its caches and drops
// compiled script, looking every few seconds; that held the same 600 redraws
// to 32 MiB. A year of 20 columns of 200 rows a month sits above that level
// and pays a collection at every look, which lengthened its longest pause
// between frames from 39 to 56 ms; a year of ordinary size gets there only
// after long use. Each look reads the process's whole memory map, about
// 20 ms of work: every 3 s that was most of what the app cost while hidden;
// every 20 s it leaves the app idling under 1 % of a core while shown and
// 0.2 % while hidden. The process is never killed for its size: it holds the
// edits not yet saved.
WebKitMemoryPressureSettings* memory_pressure_settings() {
    constexpr guint kMemoryLimitMiB = 384;
    constexpr double kCheckEverySeconds = 20;
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kMemoryLimitMiB);
    webkit_memory_pressure_settings_set_poll_interval(settings, kCheckEverySeconds);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
    return settings;
}

WebKitWebView* g_automation_view = nullptr;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) { return g_automation_view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kProductName);
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

WebKitWebContext* create_web_context(bool automation) {
    GObjectPtr<WebKitWebsiteDataManager> data_manager(create_data_manager());
    WebKitMemoryPressureSettings* pressure = memory_pressure_settings();
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                    data_manager.get(), "memory-pressure-settings",
                                                    pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_asset_scheme(context);
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content_manager,
                               bool automation) {
    GObjectPtr<WebKitSettings> settings(create_settings());
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_manager,
        "settings", settings.get(), "is-controlled-by-automation", automation, nullptr));
    if (automation) g_automation_view = view;
    install_navigation_policy(view);
    return view;
}

}  // namespace slantfors
