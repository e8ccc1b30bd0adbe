/* The floor for our start-up and memory figures: a bare GTK window with a WebKitGTK
 * view at its default settings, showing one month sheet's worth of static markup
 * (6 columns x 25 rows x 3 inputs). It prints "first-paint" once the page has been
 * painted (two animation frames after load) and, with --stay, keeps running so its
 * memory can be read; otherwise it exits.
 *
 * With --rebuild N it then rebuilds the same markup N times from a string and prints
 * the median time from the rebuild to the next painted frame, for comparison with
 * the app's own redraw. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <string.h>

static gboolean stay = FALSE;

static const char *page_script =
    "function sheet() {"
    "  let html = '<div class=grid>';"
    "  for (let c = 0; c < 6; c++) {"
    "    html += '<div class=col><input class=head value=Kategori' + c + '>';"
    "    for (let r = 0; r < 25; r++)"
    "      html += '<div class=row><input class=date><input class=desc><input class=amount></div>';"
    "    html += '</div>';"
    "  }"
    "  return html + '</div>';"
    "}"
    "document.body.innerHTML = sheet();"
    "requestAnimationFrame(() => requestAnimationFrame(() =>"
    "  webkit.messageHandlers.floor.postMessage('first-paint')));"
    "window.rebuild = (n) => new Promise((resolve) => {"
    "  const times = []; let i = 0;"
    "  const step = () => {"
    "    if (i++ === n) { times.sort((a, b) => a - b); resolve(times[times.length >> 1]); return; }"
    "    const t0 = performance.now();"
    "    document.body.innerHTML = sheet();"
    "    document.body.offsetHeight;"
    "    requestAnimationFrame(() => { times.push(performance.now() - t0); setTimeout(step, 0); });"
    "  };"
    "  step();"
    "});";

static const char *page_html =
    "<!DOCTYPE html><html><head><meta charset=utf-8><style>"
    "body{font:11px monospace;margin:0}.grid{display:flex}.col{flex:1}"
    ".row{display:grid;grid-template-columns:58px 1fr 80px}"
    "input{border:0;border-bottom:1px solid #ddd;font:inherit;padding:3px 4px;min-width:0}"
    "</style></head><body><script>%s</script></body></html>";

static int rebuilds = 0;

static void on_rebuilt(GObject *view, GAsyncResult *result, gpointer data) {
    (void)data;
    GError *error = NULL;
    JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) {
        printf("rebuild-ms %.3f\n", jsc_value_to_double(value));
        g_object_unref(value);
    } else {
        fprintf(stderr, "floor: rebuild failed: %s\n", error->message);
        g_error_free(error);
    }
    fflush(stdout);
    if (!stay) gtk_main_quit();
}

static void on_painted(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer view) {
    (void)manager;
    (void)result;
    printf("first-paint\n");
    fflush(stdout);
    if (rebuilds > 0) {
        char script[64];
        snprintf(script, sizeof script, "return await rebuild(%d);", rebuilds);
        webkit_web_view_call_async_javascript_function(view, script, -1, NULL, NULL, NULL, NULL,
                                                       on_rebuilt, NULL);
        return;
    }
    if (!stay) gtk_main_quit();
}

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--stay") == 0) stay = TRUE;
        if (strcmp(argv[i], "--rebuild") == 0 && i + 1 < argc) rebuilds = atoi(argv[++i]);
    }
    gtk_init(&argc, &argv);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    WebKitUserContentManager *manager = webkit_user_content_manager_new();
    GtkWidget *view = webkit_web_view_new_with_user_content_manager(manager);
    g_signal_connect(manager, "script-message-received::floor", G_CALLBACK(on_painted), view);
    webkit_user_content_manager_register_script_message_handler(manager, "floor");

    gtk_container_add(GTK_CONTAINER(window), view);
    char *html = g_strdup_printf(page_html, page_script);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "about:blank");
    g_free(html);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
