/*
 * Opens a native folder chooser and hands the chosen path, or nothing, to a callback. pick_folder
 * answers at once from a preset test answer when there is one. Otherwise a heap-held PendingChoice
 * carries the callback to on_response, which calls it once and then frees both itself and the
 * dialog.
 */
#include "shell/folder_dialog.hh"

#include "app/test_answers.hh"
#include "shell/gobject_ptr.hh"

namespace slantfors {
namespace {

struct PendingChoice {
    FolderChosen done;
};

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* pending = static_cast<PendingChoice*>(data);
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        // A null filename, as for a folder with no local path, leaves the result empty, the same
        // as a cancel.
        if (path) chosen = path.get();
    }
    pending->done(std::move(chosen));
    delete pending;
    g_object_unref(dialog);
}

}  // namespace

void pick_folder(GtkWindow* parent, const std::string& title, FolderChosen done) {
    if (const auto& answer = test_answers().pick_folder) {
        // An empty preset answer acts as a cancel.
        done(answer->empty() ? std::nullopt : answer);
        return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Välj", "Avbryt");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Without a current folder the dialog opens on "Recent", where no folder can be picked.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
    g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                     new PendingChoice{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace slantfors
