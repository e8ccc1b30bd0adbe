#include "shell/page_recovery.hh"

#include <chrono>
#include <optional>

#include "app/app_identity.hh"

namespace slantfors {
namespace {

// A page that ends more often than this is not going to stay up.
constexpr std::size_t kMostReloads = 3;
constexpr std::chrono::minutes kReloadWindow{1};

// What the page is told about why it was loaded again; nothing when the
// process was ended on purpose (by us, or by the engine on our behalf).
std::optional<std::string_view> recovery_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "memory";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            break;
    }
    return std::nullopt;
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, GtkWindow* window, Bridge& bridge,
                           std::function<std::string(std::string_view)> address,
                           std::function<void()> give_up)
    : m_window(window),
      m_bridge(bridge),
      m_address(std::move(address)),
      m_give_up(std::move(give_up)),
      m_reloads(kMostReloads, kReloadWindow) {
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

void PageRecovery::on_web_process_terminated(WebKitWebView* view,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer self) {
    auto* me = static_cast<PageRecovery*>(self);
    g_printerr("slantfors: the page's web process ended (reason %d)\n", static_cast<int>(reason));
    const auto why = recovery_reason(reason);
    if (!why || me->m_given_up) return;
    me->m_bridge.page_gone();
    if (!me->m_reloads.take(ReloadBudget::Clock::now())) {
        me->tell_and_give_up();
        return;
    }
    // From scratch at the start address: the old document is gone with its process,
    // and the page tells the user what was lost since its last save.
    const std::string address = me->m_address(*why);
    g_printerr("slantfors: loading the page again at %s\n", address.c_str());
    webkit_web_view_load_uri(view, address.c_str());
}

void PageRecovery::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // A committed load runs in a live process, which answers again.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageRecovery*>(self)->m_bridge.page_loaded();
}

void PageRecovery::tell_and_give_up() {
    m_given_up = true;
    g_printerr("slantfors: the page's web process keeps ending; quitting\n");
    GtkWidget* dialog = gtk_message_dialog_new(
        m_window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
        "Slantfors kan inte visa sitt fönster: sidan har stannat flera gånger i rad.");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        "Programmet avslutas. Allt som hann sparas finns kvar i datamappen.");
    gtk_window_set_title(GTK_WINDOW(dialog), kProductName);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int, gpointer self) {
                         gtk_widget_destroy(GTK_WIDGET(shown));
                         static_cast<PageRecovery*>(self)->m_give_up();
                     }),
                     this);
    gtk_widget_show(dialog);
}

}  // namespace slantfors
