/*
 * Reports a second start that found the data folder in use: it names the folder in English on
 * stderr, then in a modal Swedish dialog without a parent window, and blocks in gtk_dialog_run
 * until the user closes it, destroying the dialog afterwards.
 */
#include "shell/already_running.hh"

#include <gtk/gtk.h>

#include "app/app_identity.hh"

namespace slantfors {

void tell_already_running(const std::filesystem::path& data_folder) {
    const std::string folder = data_folder.string();
    g_printerr(
        "slantfors: another Slantfors is already running with the data folder %s "
        "(perhaps from another login); this copy stops so that neither overwrites the "
        "other's saves.\n",
        folder.c_str());
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", "Slantfors är redan igång.");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "En annan Slantfors använder datamappen %s, kanske från en annan inloggning. "
        "Avsluta den först, så att ingen av dem skriver över den andras sparningar.",
        folder.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), kProductName);
    // Blocks here until the dialog is answered; the caller continues only after.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace slantfors
