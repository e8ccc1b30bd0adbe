/*
 * Opens a native save dialog for one year's export and hands the outcome to a callback.
 * choose_export_file either answers at once from a preset test answer or builds the dialog and
 * allocates a PendingExport carrying the callback and the CSV filter. on_response reads the chosen
 * file and the filter in view, calls the callback once, then frees the PendingExport and drops the
 * dialog.
 */
#include "shell/export_dialog.hh"

#include <string>

#include "app/test_answers.hh"
#include "shell/gobject_ptr.hh"

namespace slantfors {
namespace {

// Lives from the dialog's show to its response; on_response deletes it right after calling done.
struct PendingExport {
    ExportChosen done;
    GtkFileFilter* csv_filter;  // owned by the dialog
};

GtkFileFilter* add_filter(GtkFileChooser* chooser, const char* name, const char* pattern) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    return filter;
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* pending = static_cast<PendingExport*>(data);
    std::optional<ExportTarget> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        GCharPtr path(gtk_file_chooser_get_filename(chooser));
        // The format comes from the filter in view, not from the file's suffix: only the CSV
        // filter gives csv, and any other filter gives no format.
        const bool csv = gtk_file_chooser_get_filter(chooser) == pending->csv_filter;
        if (path)
            chosen =
                export_target(path.get(), csv ? std::optional(ExportFormat::csv) : std::nullopt);
    }
    pending->done(std::move(chosen));
    delete pending;
    // The dialog was created with a reference the caller owns; this releases it once the response
    // is handled.
    g_object_unref(dialog);
}

const char* start_folder() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return documents && g_file_test(documents, G_FILE_TEST_IS_DIR) ? documents : g_get_home_dir();
}

}  // namespace

void choose_export_file(GtkWindow* parent, std::uint32_t year, ExportChosen done) {
    if (const auto& answer = test_answers().export_path) {
        // An empty preset answer acts as a cancel.
        done(answer->empty() ? std::nullopt
                             : std::optional(export_target(answer->c_str(), std::nullopt)));
        return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Exportera år", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "Exportera", "Avbryt");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, start_folder());
    // For year 2024 the suggested name is slantfors-2024.xlsx, which matches the Excel filter
    // selected below.
    const std::string name = "slantfors-" + std::to_string(year) + ".xlsx";
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    GtkFileFilter* xlsx = add_filter(chooser, "Excel-arbetsbok (.xlsx)", "*.xlsx");
    GtkFileFilter* csv = add_filter(chooser, "CSV för svenska kalkylprogram (.csv)", "*.csv");
    gtk_file_chooser_set_filter(chooser, xlsx);
    auto* pending = new PendingExport{std::move(done), csv};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace slantfors
