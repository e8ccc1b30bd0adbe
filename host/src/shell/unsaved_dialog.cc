/*
 * Asks whether to quit although changes could not be written, or answers at once from a preset in
 * test_answers(). A preset answer calls the caller's callback before returning and shows nothing.
 * Otherwise a modal warning dialog is shown, and the callback travels to the response handler
 * inside a heap-allocated PendingAnswer. The handler destroys the dialog, calls the callback with
 * the answer and frees the PendingAnswer.
 */
#include "shell/unsaved_dialog.hh"

#include <cstring>

#include "app/app_identity.hh"
#include "app/test_answers.hh"

namespace slantfors {
namespace {

struct PendingAnswer {
    std::function<void(bool)> done;
};

// Runs once per dialog: it destroys the dialog and deletes `pending`, so nothing may use either
// afterwards.
void on_response(GtkDialog* dialog, int response, gpointer data) {
    auto* pending = static_cast<PendingAnswer*>(data);
    // Closing the question any other way than "Avsluta ändå" keeps the app.
    const bool quit = response == GTK_RESPONSE_ACCEPT;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    pending->done(quit);
    delete pending;
}

}  // namespace

// Only the exact lowercase words count, so "Quit", "" or null all give nothing and the dialog is
// shown.
std::optional<bool> preset_unsaved_answer(const char* value) {
    if (value == nullptr) return std::nullopt;
    if (std::strcmp(value, "quit") == 0) return true;
    if (std::strcmp(value, "stay") == 0) return false;
    return std::nullopt;
}

void ask_quit_with_unsaved_changes(GtkWindow* parent, const std::string& reason,
                                   std::function<void(bool quit)> done) {
    const auto& unsaved = test_answers().unsaved;
    // A preset calls `done` before this function returns, unlike the dialog path, so callers must
    // expect either order.
    if (const auto preset = preset_unsaved_answer(unsaved ? unsaved->c_str() : nullptr)) {
        done(*preset);
        return;
    }
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE,
                               "Ändringar kunde inte sparas: %s", reason.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             "Avslutar du nu går de förlorade.");
    gtk_window_set_title(GTK_WINDOW(dialog), kProductName);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Avbryt", GTK_RESPONSE_CANCEL, "Avsluta ändå",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    // The PendingAnswer owns `done` from here until on_response deletes it.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                     new PendingAnswer{std::move(done)});
    gtk_widget_show(dialog);
}

}  // namespace slantfors
