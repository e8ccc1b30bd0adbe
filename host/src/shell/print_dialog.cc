#include "shell/print_dialog.hh"

#include <glib/gi18n.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/atomic_write.hh"
#include "app/stale_temporaries.hh"
#include "app/test_answers.hh"
#include "shell/gobject_ptr.hh"

namespace slantfors {
namespace {

// The same margin all round: on landscape paper the engine draws a page as
// wide as the paper less the top and bottom margins, so only equal side
// margins keep the printout centred between them.
constexpr double kMarginMm = 12;

struct PrintRun {
    PrintHooks hooks;
    WebKitPrintOperation* operation = nullptr;  // owns the run
    GtkWidget* whole_year_choice = nullptr;     // owned by the dialog
    // Printing to a file: written under a temporary name of ours, put in place
    // when whole, so a print cut off leaves no half file (and nothing of the
    // print backend's) in the user's folder.
    std::optional<PreparedFile> file;
    bool failed = false;
    bool finished = false;

    void finish(bool printed, std::optional<std::string> error) {
        if (finished) return;
        finished = true;
        if (file) error = put_file_in_place(printed && !error, std::move(error));
        hooks.done(printed && !error, std::move(error));
    }

    std::optional<std::string> put_file_in_place(bool whole, std::optional<std::string> error) {
        if (!whole) {
            discard_prepared(*file);
            return error;
        }
        const Status placed = commit_prepared(*file);
        return placed.ok() ? std::nullopt : std::optional<std::string>(placed.error());
    }
};

// A print to a file goes to a temporary name beside it first. Our temporary
// files there that a print cut off long ago are cleared on the way.
void print_file_through_temporary(GtkPrintSettings* settings, PrintRun& run) {
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (!uri) return;
    GCharPtr path(g_filename_from_uri(uri, nullptr, nullptr));
    if (!path) return;
    const std::filesystem::path target(path.get());
    remove_stale_temporaries(target.parent_path(), kBackupTemporaryMinAge,
                             std::chrono::system_clock::now());
    PreparedFile file = unwritten_file_beside(target);
    GCharPtr temporary_uri(g_filename_to_uri(file.temporary.c_str(), nullptr, nullptr));
    if (!temporary_uri) return;
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, temporary_uri.get());
    run.file = std::move(file);
}

GtkPageSetup* a4_landscape() {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_LANDSCAPE);
    gtk_page_setup_set_top_margin(setup, kMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, kMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, kMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, kMarginMm, GTK_UNIT_MM);
    return setup;
}

GtkPrintSettings* landscape_settings() {
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_LANDSCAPE);
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_print_settings_set_paper_size(settings, a4);
    gtk_paper_size_free(a4);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, "Slantfors");
    return settings;
}

// The dialog has closed with "Print" and its settings are the operation's;
// printing starts right after this.
void on_apply(WebKitPrintCustomWidget*, gpointer data) {
    auto* run = static_cast<PrintRun*>(data);
    if (GtkPrintSettings* settings = webkit_print_operation_get_print_settings(run->operation))
        print_file_through_temporary(settings, *run);
    if (run->whole_year_choice &&
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(run->whole_year_choice)))
        run->hooks.whole_year();
}

// The dialog's own tab: what to print.
WebKitPrintCustomWidget* on_create_custom_widget(WebKitPrintOperation*, gpointer data) {
    auto* run = static_cast<PrintRun*>(data);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    GtkWidget* shown = gtk_radio_button_new_with_label(nullptr, "Det visade bladet");
    run->whole_year_choice =
        gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(shown), "Hela året");
    GtkWidget* explained = gtk_label_new(
        "Månaderna med poster, sparandet och översikten, var och en från en ny sida.");
    gtk_label_set_xalign(GTK_LABEL(explained), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(explained), "dim-label");
    gtk_widget_set_margin_start(explained, 24);
    gtk_box_pack_start(GTK_BOX(box), shown, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), run->whole_year_choice, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), explained, FALSE, FALSE, 0);
    gtk_widget_show_all(box);
    // Deprecated for the GTK 4 API, where the portal's dialog takes no tabs; with
    // GTK 3 it is the one way to put a choice of our own into the print dialog.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitPrintCustomWidget* custom = webkit_print_custom_widget_new(box, "Utskrift");
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(custom, "apply", G_CALLBACK(on_apply), run);
    return custom;
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    auto* run = static_cast<PrintRun*>(data);
    run->failed = true;
    run->finish(false, std::string(error && error->message ? error->message : "unknown error"));
}

void on_finished(WebKitPrintOperation*, gpointer data) {
    static_cast<PrintRun*>(data)->finish(true, std::nullopt);
}

// The file backend's printer, named in the desktop's language as GTK names it.
const char* file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

// False when printing could not start; the run is then finished.
bool print_to_pdf(WebKitPrintOperation* operation, PrintRun& run, const char* path) {
    GObjectPtr<GtkPrintSettings> settings(landscape_settings());
    GError* error = nullptr;
    GCharPtr uri(g_filename_to_uri(path, nullptr, &error));
    if (!uri) {
        run.finish(false, std::string(error->message));
        g_error_free(error);
        return false;
    }
    gtk_print_settings_set_printer(settings.get(), file_printer_name());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    print_file_through_temporary(settings.get(), run);
    webkit_print_operation_set_print_settings(operation, settings.get());
    if (test_answers().print_whole_year) run.hooks.whole_year();
    webkit_print_operation_print(operation);
    return true;
}

}  // namespace

void print_view(WebKitWebView* view, GtkWindow* parent, PrintHooks hooks) {
    auto* operation = webkit_print_operation_new(view);
    // The run lives as long as the operation, which lives until printing ends.
    auto* run = new PrintRun{std::move(hooks), operation};
    g_object_set_data_full(G_OBJECT(operation), "slantfors-print-run", run,
                           [](gpointer data) { delete static_cast<PrintRun*>(data); });
    GObjectPtr<GtkPageSetup> setup(a4_landscape());
    webkit_print_operation_set_page_setup(operation, setup.get());
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), run);
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), run);
    // Let go of the operation once it has finished (or was never started).
    g_signal_connect_after(operation, "finished",
                           G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) {
                               g_idle_add_full(
                                   G_PRIORITY_DEFAULT_IDLE,
                                   +[](gpointer o) -> gboolean {
                                       g_object_unref(o);
                                       return G_SOURCE_REMOVE;
                                   },
                                   op, nullptr);
                           }),
                           nullptr);

    if (const auto& pdf = test_answers().print_to_pdf) {
        if (!print_to_pdf(operation, *run, pdf->c_str())) g_object_unref(operation);
        return;
    }
    GObjectPtr<GtkPrintSettings> settings(landscape_settings());
    webkit_print_operation_set_print_settings(operation, settings.get());
    g_signal_connect(operation, "create-custom-widget", G_CALLBACK(on_create_custom_widget), run);
    if (webkit_print_operation_run_dialog(operation, parent) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
        run->finish(false, std::nullopt);
        g_object_unref(operation);
    }
}

}  // namespace slantfors
